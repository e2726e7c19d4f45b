#pragma once
// A world on a stepped clock (1/60 s a frame), for tests that step frames.

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

class WorldTest : public testing::Test {
protected:
    engine::SteppedClock clock;
    engine::World world{clock};
    engine::MemoryLogSink log;

    engine::SceneObject* Make(const char* name = "Object") { return world.CreateObject(name); }
    void Step(int frames = 1) { world.Frames(frames); }
};
