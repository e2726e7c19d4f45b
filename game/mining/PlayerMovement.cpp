#include "game/mining/PlayerMovement.h"

#include "engine/anim/Animator.h"
#include "engine/anim/TrackFollower.h"
#include "game/mining/Constants.h"
#include "game/mining/PlayerController.h"

using namespace engine;

ENGINE_DEFINE_TYPE(PlayerMovement, ServiceDependencyBehaviour<PlayerMovement>)
{
    t.Field<&PlayerMovement::dPlayerController>("dPlayerController").Dependency();
    t.Field<&PlayerMovement::splineFollower>("splineFollower");
    t.Method<&PlayerMovement::Move>("Move");
    t.Method<&PlayerMovement::Stop>("Stop");
}

void PlayerMovement::OnFirstFrame()
{
    // A Move that came before this, while the scene was coming in (a button
    // held through a restart), reaches the controller and animator now that
    // they are assigned; otherwise the miner starts standing.
    if (moving)
        SetMoving(true);
    else if (TrackFollower* follower = splineFollower.Get())
        follower->SetFollowing(false);
}

void PlayerMovement::SetMoving(bool moving)
{
    this->moving = moving;
    if (TrackFollower* follower = splineFollower.Get())
        follower->SetFollowing(moving);
    PlayerController* miner = dPlayerController.Get();
    if (!miner)
        return;
    miner->isMoving = moving;
    if (Animator* a = miner->anim.Get())
        a->SetBool(Constants::Animation::Booleans::isMoving, moving);
}

void PlayerMovement::Move() { SetMoving(true); }
void PlayerMovement::Stop() { SetMoving(false); }
