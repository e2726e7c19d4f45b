#pragma once
// Options of one load request: the defaults, then whatever the caller's
// `loadOptions` callback changes.

#include <functional>

#include "engine/scene/SceneLoader.h"

struct SceneLoadSettings {
    bool markActive = false;       // make it the active scene when its load completes
    bool allowDuplicates = false;  // load even if a scene of that exact name is fully loaded
    bool manualActivation = false; // hold the load before activation until its handle is activated
    std::function<void()> onLoadComplete; // after markActive has been applied
    engine::LoadSceneMode loadMode = engine::LoadSceneMode::Additive;
};
