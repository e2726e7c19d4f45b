/*
 * Hashes each animator parameter name on the first call of its accessor and keeps the id in a
 * function-local static, so later calls skip the hashing and nothing runs at program start. The
 * hash depends on the exact spelling, so a name here must match the animator's parameter.
 */
#include "game/persistence/InternalConstants.h"

#include "engine/anim/Animator.h"

namespace InternalConstants {

namespace {
int Id(const char* name) { return engine::Animator::StringToHash(name); }
} // namespace

int Animation::GameStarted() { static const int id = Id("GameStarted"); return id; }
int Animation::DestroyCastle() { static const int id = Id("DestroyCastle"); return id; }
int Animation::Cheer() { static const int id = Id("Cheer"); return id; }
int Animation::Shoot() { static const int id = Id("Shoot"); return id; }
int Animation::IsShielding() { static const int id = Id("IsShielding"); return id; }
int Animation::IsWalking() { static const int id = Id("IsWalking"); return id; }
int Animation::IsBrokenDown() { static const int id = Id("IsBrokenDown"); return id; }
int Animation::CheerCycle() { static const int id = Id("CheerCycle"); return id; }
int Animation::IdleCycle() { static const int id = Id("IdleCycle"); return id; }

} // namespace InternalConstants
