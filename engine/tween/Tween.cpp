// The Tween handle's settings, callbacks, controls and queries.
//
// Each call resolves the handle in the active tween engine (RecordOf,
// ExtraOf; ReadRecordOf for queries, which leaves the tween in the lane) and
// does nothing for an empty, dead or recycled handle.
// Flow: Tween::SetEase -> RecordOf -> TweenSystem::Find (TweenPool.cpp);
// Tween::Kill / Complete -> TweenSystem::KillTween / CompleteTween (TweenStage.cpp).

#include "engine/tween/Tween.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenInternal.h"

namespace engine {

namespace {

// Null for an empty, killed or recycled handle, or when the world is gone.
TweenRecord* RecordOf(const Tween& t)
{
    TweenSystem* s = TweenSystem::Active();
    return s ? s->Find(t) : nullptr;
}

// For the queries: a lookup that changes nothing (the tween stays in its lane).
const TweenRecord* ReadRecordOf(const Tween& t)
{
    const TweenSystem* s = TweenSystem::Active();
    return s ? s->Find(t) : nullptr;
}

TweenExtra* ExtraOf(const Tween& t)
{
    TweenSystem* s = TweenSystem::Active();
    return s && s->Find(t) ? &s->Extra(t) : nullptr;
}

} // namespace

Tween Tween::SetEase(Ease ease, float overshoot) const
{
    if (TweenRecord* r = RecordOf(*this)) {
        r->ease = static_cast<uint8_t>(ease);
        TweenSystem::Active()->Links(*this).overshoot = overshoot;
    }
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const
{
    if (TweenRecord* r = RecordOf(*this)) {
        r->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        r->loopType = static_cast<uint8_t>(type);
    }
    return *this;
}

Tween Tween::SetSpeedBased(bool speedBased) const
{
    TweenRecord* r = RecordOf(*this);
    if (!r || r->Has(TweenRecord::STARTED))
        return *this;
    if (r->kind == TweenKind::Sequence || r->kind == TweenKind::ShakeRotation) {
        Log::Warning(Object::Resolve(r->target), "Sequences and shakes have no distance to be speed-based on");
        return *this;
    }
    r->Set(TweenRecord::SPEED_BASED, speedBased);
    return *this;
}

Tween Tween::SetRealTime(bool realTime) const
{
    if (TweenSystem* s = TweenSystem::Active())
        s->SetRealTime(*this, realTime);
    return *this;
}

Tween Tween::SetAutoKill(bool autoKill) const
{
    if (TweenRecord* r = RecordOf(*this))
        r->Set(TweenRecord::AUTO_KILL, autoKill);
    return *this;
}

Tween Tween::SetOwner(const Object* owner) const
{
    if (TweenRecord* r = RecordOf(*this)) {
        TweenSystem::Active()->Links(*this).owner = owner ? owner->Handle() : ObjectHandle{};
        r->Set(TweenRecord::HAS_OWNER, owner != nullptr);
    }
    return *this;
}

Tween Tween::SetTarget(const Object* target) const
{
    TweenRecord* r = RecordOf(*this);
    if (!r)
        return *this;
    // The transform and colour tweens write through their target; changing
    // it would point them at an object of another kind.
    if (r->kind != TweenKind::Value && r->kind != TweenKind::Sequence) {
        Log::Warning(target, "Only value tweens and sequences take a target of their own");
        return *this;
    }
    r->target = target ? target->Handle() : ObjectHandle{};
    return *this;
}

Tween Tween::SetOrientToPath(float lookAhead) const
{
    TweenRecord* r = RecordOf(*this);
    if (r && r->kind == TweenKind::Path) {
        r->Set(TweenRecord::ORIENT, true);
        TweenSystem::Active()->Links(*this).param = Mathf::Clamp(lookAhead, 0.0001f, 1.0f);
    }
    return *this;
}

Tween Tween::OnStart(std::function<void()> fn) const
{
    if (TweenExtra* x = ExtraOf(*this))
        x->onStart = std::move(fn);
    return *this;
}

Tween Tween::OnUpdate(std::function<void()> fn) const
{
    if (TweenExtra* x = ExtraOf(*this)) {
        RecordOf(*this)->Set(TweenRecord::HAS_UPDATE, static_cast<bool>(fn));
        x->onUpdate = std::move(fn);
    }
    return *this;
}

Tween Tween::OnComplete(std::function<void()> fn) const
{
    if (TweenExtra* x = ExtraOf(*this))
        x->onComplete = std::move(fn);
    return *this;
}

Tween Tween::OnWaypoint(std::function<void(int)> fn) const
{
    if (TweenExtra* x = ExtraOf(*this))
        x->onWaypoint = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) const
{
    if (TweenSystem* s = TweenSystem::Active())
        s->KillTween(*this, complete);
}

void Tween::Complete(bool withCallbacks) const
{
    if (TweenSystem* s = TweenSystem::Active())
        s->CompleteTween(*this, withCallbacks);
}

bool Tween::IsActive() const { return ReadRecordOf(*this) != nullptr; }

bool Tween::IsComplete() const
{
    const TweenRecord* r = ReadRecordOf(*this);
    return r && (r->state == TweenState::Done || (r->Has(TweenRecord::NESTED) && r->Has(TweenRecord::COMPLETED)));
}

float Tween::Duration() const
{
    const TweenRecord* r = ReadRecordOf(*this);
    if (!r || (r->Has(TweenRecord::SPEED_BASED) && !r->Has(TweenRecord::STARTED)))
        return 0.0f;
    return r->duration;
}

float Tween::Elapsed() const
{
    TweenSystem* s = TweenSystem::Active();
    return s ? static_cast<float>(s->ElapsedOf(*this)) : 0.0f;
}

} // namespace engine
