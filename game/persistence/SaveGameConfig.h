#pragma once
// Settings of the save handler, found in "Configurations/".

#include "game/core/ConfigurationSO.h"

class SaveGameConfig : public ConfigurationSO {
    ENGINE_OBJECT(SaveGameConfig)
public:
    float autoSaveInterval = 10.0f;     // seconds of real time between periodic saves
    bool logAutoSave = false;           // log "AutoSaving.." before each periodic save
    bool enabled = true;                // authoring tools only
    bool autoStartGuidResolver = true;  // authoring tools only
    float resolveGuidsFrequency = 5.0f; // authoring tools only

    // Keeps the interval at one second or more, so a slip of the pen cannot
    // turn auto-saving into a disk write every frame.
    void OnValidate() override;
};
