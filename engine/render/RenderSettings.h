#pragma once
// How a frame is lit and framed beyond its objects: the sky, the ambient
// light, the fog and the shadow map. Defaults give the game's look: a light
// blue sky, a cool-over-warm ambient, a soft fog towards the horizon.

#include "engine/core/Math.h"

namespace engine {

struct RenderSettings {
    Color skyTop{0.561f, 0.827f, 1.0f};        // straight up
    Color skyHorizon{0.902f, 0.965f, 1.0f};    // at and below the horizon
    Color ambientSky{0.749f, 0.851f, 1.0f};    // light from above
    Color ambientGround{0.851f, 0.761f, 0.627f}; // light from below
    float ambientIntensity = 0.45f;
    bool fog = true;
    Color fogColor{0.902f, 0.965f, 1.0f};      // usually the sky's horizon
    float fogStart = 40.0f;  // world units from the camera
    float fogEnd = 160.0f;
    float fogMax = 0.85f;    // fog never hides more than this
    bool shadows = true;
    int shadowMapSize = 1024;     // texels a side
    bool softShadows = true;      // four filtered taps a pixel instead of one
    float shadowDistance = 60.0f; // shadows are drawn this far from the camera
    // The sun when the scene has no Light.
    Vec3 defaultLightDirection{-0.45f, -0.8f, 0.4f};
    Color defaultLightColor{1.0f, 0.945f, 0.863f};
    float defaultLightIntensity = 0.85f;
    int msaaSamples = 4; // asked of contexts the renderer opens
    // Threads that draw bands of the frame side by side on a software
    // renderer (single-sample offscreen frames only); 0: as many as pay on
    // this machine, for frames of many triangles.
    int drawThreads = 0;
};

} // namespace engine
