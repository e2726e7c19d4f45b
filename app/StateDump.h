#pragma once
// The game's state as a JSON document (--dump-state FILE), written at exit:
// the balance, the pickaxe kind and levels, the stack, what lies in each
// zone, the tutorial stage when there is a tutorial, the frame count and the
// stored progress. The format is described in docs/state-dump.md. Only
// values that follow from the seed and the input are written (no times of
// day, no paths), so two runs alike give the same bytes.

#include <string>

namespace engine {
class World;
}

// The document's text: indented JSON ending in a newline.
std::string DumpState(engine::World& world);
// False (and the reason logged) when the file cannot be written.
bool WriteStateDump(engine::World& world, const std::string& path);
