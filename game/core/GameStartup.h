#pragma once
// The start-up order of the whole program:
//  1. before the splash screen, the configuration cache is emptied;
//  2. before the first scene loads, the persistent singletons are created;
//  3. the first scene's components are created and enabled (services
//     register, dependencies are injected);
//  4. on the first frame the persistent components run their first-frame
//     steps (the save handler's timer, the scene handler's boot, the input
//     reader).

namespace engine {
class World;
}

class GameStartup {
public:
    // Steps 1 to 3; step 4 comes with the world's first frame.
    static void Boot(engine::World& world);
};
