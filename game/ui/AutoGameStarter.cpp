/*
 * Invokes the authored event once created, passing itself along.
 */
#include "game/ui/AutoGameStarter.h"

ENGINE_DEFINE_TYPE(AutoGameStarter, engine::Component)
{
    t.Field<&AutoGameStarter::onLateStart>("onLateStart");
}

void AutoGameStarter::OnCreate() { onLateStart.Invoke(*this); }
