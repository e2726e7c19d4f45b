/*
 * Hands creation over to AnalyticsClient::Initialize, whose own flag absorbs any repeat.
 */
#include "game/core/AnalyticsManager.h"

#include "game/core/AnalyticsClient.h"

ENGINE_DEFINE_TYPE(AnalyticsManager, PersistentBehaviour<AnalyticsManager>) {}

void AnalyticsManager::OnCreate() { AnalyticsClient::Initialize(); }
