#pragma once
// Starts the analytics client once per run.

#include "game/core/PersistentBehaviour.h"

class AnalyticsManager : public PersistentBehaviour<AnalyticsManager> {
    ENGINE_OBJECT(AnalyticsManager)
public:
    void OnCreate() override;
};
