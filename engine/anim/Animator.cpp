/*
 * Plays authored states on scene parts: tracks move or turn the parts as offsets from a captured
 * rest pose, and transitions driven by parameters cross-fade from one state to the next.
 * EnsureBuilt turns the authored lists into tables of indices on first use, so later edits to
 * parameters, transitions or track targets need a Rebind. Advance does one step: it moves the
 * state's clock, takes at most one transition and writes the pose. The setters change the live
 * values that the transition checks read. Disabling puts the parts back at rest.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

// The defaults are copied into the live values at each build. defaultBool counts for Bool
// parameters alone; a Trigger starts unset whatever it says.
ENGINE_DEFINE_TYPE(AnimatorParameter, void)
{
    t.Field<&AnimatorParameter::name>("name");
    t.Field<&AnimatorParameter::type>("type");
    t.Field<&AnimatorParameter::defaultBool>("defaultBool");
    t.Field<&AnimatorParameter::defaultFloat>("defaultFloat");
}

// time is a fraction of the state's length, from 0 to 1, not seconds. value is an offset from the
// rest pose: Euler angles for a rotation track, a local position otherwise.
ENGINE_DEFINE_TYPE(AnimatorKey, void)
{
    t.Field<&AnimatorKey::time>("time");
    t.Field<&AnimatorKey::value>("value");
}

// A target and a property together make one channel, so tracks in different states that share both
// blend into each other.
ENGINE_DEFINE_TYPE(AnimatorTrack, void)
{
    t.Field<&AnimatorTrack::target>("target");
    t.Field<&AnimatorTrack::property>("property");
    t.Field<&AnimatorTrack::keys>("keys");
}

// length and the clock run in the same unit; a length of zero or less counts as already played
// through. speedParameter may be empty, which leaves the state at its own speed.
ENGINE_DEFINE_TYPE(AnimatorState, void)
{
    t.Field<&AnimatorState::name>("name");
    t.Field<&AnimatorState::length>("length");
    t.Field<&AnimatorState::speed>("speed");
    t.Field<&AnimatorState::speedParameter>("speedParameter");
    t.Field<&AnimatorState::loop>("loop");
    t.Field<&AnimatorState::tracks>("tracks");
}

// threshold is read by the Greater and Less modes alone.
ENGINE_DEFINE_TYPE(AnimatorCondition, void)
{
    t.Field<&AnimatorCondition::parameter>("parameter");
    t.Field<&AnimatorCondition::mode>("mode");
    t.Field<&AnimatorCondition::threshold>("threshold");
}

// A from of "*" means any state. exitTime counts in lengths of the state being left, and a
// negative one means there is no wait.
ENGINE_DEFINE_TYPE(AnimatorTransition, void)
{
    t.Field<&AnimatorTransition::from>("from");
    t.Field<&AnimatorTransition::to>("to");
    t.Field<&AnimatorTransition::conditions>("conditions");
    t.Field<&AnimatorTransition::exitTime>("exitTime");
}

// crossFade is the length of the blend into a new state; zero or less switches at once.
ENGINE_DEFINE_TYPE(Animator, Component)
{
    t.Field<&Animator::parameters>("parameters");
    t.Field<&Animator::states>("states");
    t.Field<&Animator::transitions>("transitions");
    t.Field<&Animator::defaultState>("defaultState");
    t.Field<&Animator::speed>("speed");
    t.Field<&Animator::crossFade>("crossFade");
}

namespace {
const char* KindName(AnimatorParameterType type)
{
    switch (type) {
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Trigger: return "trigger";
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return "?";
}
} // namespace

// 32-bit FNV-1a, so callers can keep the id and use the int overloads. Ids may be negative (the
// empty name gives -2128831035), so no id can serve as a "none" mark.
int Animator::StringToHash(std::string_view name)
{
    uint32_t h = 2166136261u;
    // Bytes are taken unsigned: a sign-extended char would flip the upper bits and give non-ASCII
    // names another id where char is signed.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// ---------------------------------------------------------------- building

void Animator::Rebind()
{
    built = false;
    EnsureBuilt();
}

int Animator::StateIndex(std::string_view name) const
{
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Compiles the authored lists once. The order matters: values come first, because speed parameters
// and conditions are stored as indices into them, and the channels are built only after the parts
// are back at rest.
void Animator::EnsureBuilt()
{
    if (built)
        return;
    built = true;
    // BuildChannels reads the rest poses from the transforms. Without this call a rebind in
    // mid-animation would capture the animated pose as the new rest pose and the parts would
    // drift.
    Rest(); // a rebind starts the parts from their rest poses
    values.clear();
    compiled.clear();
    speedParameters.clear();
    warned.clear();

    for (const AnimatorParameter& p : parameters) {
        // Names are matched by id alone from here on, so two different names with one hash would
        // share a value; the first listed keeps it.
        const int id = StringToHash(p.name);
        auto same = std::find_if(values.begin(), values.end(), [id](const Value& v) { return v.id == id; });
        if (same != values.end()) {
            Log::Error(this,
                       "parameter \"{}\" is listed twice or its id clashes with another name; the later one is "
                       "ignored",
                       p.name);
            continue;
        }
        values.push_back({id, p.type, p.type == AnimatorParameterType::Bool && p.defaultBool, p.defaultFloat});
    }
    auto valueIndex = [&](const std::string& name) {
        const int id = StringToHash(name);
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i].id == id)
                return static_cast<int>(i);
        return -1;
    };

    // One entry is pushed for each state, -1 included, so that speedParameters can be indexed by
    // state.
    for (size_t s = 0; s < states.size(); ++s) {
        int index = -1;
        if (!states[s].speedParameter.empty()) {
            index = valueIndex(states[s].speedParameter);
            if (index < 0 || values[static_cast<size_t>(index)].type != AnimatorParameterType::Float) {
                Log::Warning(this,
                             "state \"{}\" names speed parameter \"{}\", which is not a float parameter; it plays at "
                             "its own speed",
                             states[s].name, states[s].speedParameter);
                index = -1;
            }
        }
        speedParameters.push_back(index);
    }

    for (size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& t = transitions[i];
        const std::string where = "transition " + std::to_string(i) + " (\"" + t.from + "\" to \"" + t.to + "\")";
        Transition c;
        c.from = t.from == "*" ? -1 : StateIndex(t.from);
        c.to = StateIndex(t.to);
        c.exitTime = t.exitTime;
        // -1 stands both for "any state" and for a name not found, so the authored "*" has to be
        // checked again to tell them apart.
        if ((c.from < 0 && t.from != "*") || c.to < 0) {
            Log::Error(this, "{}: no such state; the transition is ignored", where);
            continue;
        }
        bool ok = true;
        for (const AnimatorCondition& cond : t.conditions) {
            const int index = valueIndex(cond.parameter);
            if (index < 0) {
                Log::Error(this, "{}: no parameter \"{}\"; the transition is ignored", where, cond.parameter);
                ok = false;
                break;
            }
            const AnimatorParameterType type = values[static_cast<size_t>(index)].type;
            const bool boolMode = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
            // Bool and Trigger parameters need If or IfNot, Float needs Greater or Less. A Trigger
            // with Greater gives false != true and is refused.
            if (boolMode != (type != AnimatorParameterType::Float)) {
                Log::Error(this,
                           "{}: condition on {} parameter \"{}\" uses a mode for the other kind; the transition is "
                           "ignored",
                           where, KindName(type), cond.parameter);
                ok = false;
                break;
            }
            c.conditions.push_back({index, cond.mode, cond.threshold});
        }
        // One bad condition drops the whole transition; keeping it without that condition would
        // let it fire too easily.
        if (ok)
            compiled.push_back(std::move(c));
    }

    BuildChannels();

    // The live state restarts too: a rebind forgets the current state and its time. With no states
    // current stays -1, which Advance and Pose take as nothing to play.
    current = -1;
    stateTime = 0.0f;
    fadeTime = crossFade; // the first state starts at its pose, with nothing to blend from
    if (!states.empty()) {
        int start = defaultState.empty() ? 0 : StateIndex(defaultState);
        if (start < 0) {
            Log::Warning(this, "default state \"{}\" does not exist; starting in \"{}\"", defaultState, states[0].name);
            start = 0;
        }
        current = start;
    }
}

// Works in two passes, since the row width of trackOf is known only once every channel has been
// found. The first pass collects the distinct pairs of part and property over all states, the
// second notes which track of each state drives each channel.
void Animator::BuildChannels()
{
    channels.clear();
    trackOf.clear();
    for (size_t s = 0; s < states.size(); ++s)
        for (size_t k = 0; k < states[s].tracks.size(); ++k) {
            AnimatorTrack& track = states[s].tracks[k];
            SceneObject* part = track.target.Get();
            if (!part) {
                Log::Warning(this, "state \"{}\", track {}: no target; the track is ignored", states[s].name, k);
                continue;
            }
            if (!std::is_sorted(track.keys.begin(), track.keys.end(),
                                [](const AnimatorKey& a, const AnimatorKey& b) { return a.time < b.time; })) {
                Log::Warning(this, "state \"{}\", track {}: keys out of time order; they are sorted", states[s].name,
                             k);
                // Sorts the authored keys in place. The sort is stable, so keys with equal times
                // keep their authored order, which decides the values on either side of a jump.
                std::stable_sort(track.keys.begin(), track.keys.end(),
                                 [](const AnimatorKey& a, const AnimatorKey& b) { return a.time < b.time; });
            }
            auto same = std::find_if(channels.begin(), channels.end(), [&](const Channel& c) {
                return c.target.Get() == part && c.property == track.property;
            });
            if (same == channels.end()) {
                // The rest pose is taken from the transform as it stands now, so the part must not
                // be posed at this moment.
                const Transform& t = part->GetTransform();
                channels.push_back({part, track.property, t.LocalPosition(), t.LocalRotation(), {}, {}});
            }
        }
    const size_t n = channels.size();
    // A flat table of states by channels: with 3 channels, state 2 and channel 1 use slot 2 * 3 +
    // 1 = 7. -1 means the state does not key that channel.
    trackOf.assign(states.size() * n, -1);
    for (size_t s = 0; s < states.size(); ++s)
        for (size_t k = 0; k < states[s].tracks.size(); ++k) {
            const AnimatorTrack& track = states[s].tracks[k];
            for (size_t c = 0; c < n; ++c)
                if (track.target.Get() && channels[c].target.Get() == track.target.Get() &&
                    channels[c].property == track.property) {
                    int& slot = trackOf[s * n + c];
                    if (slot >= 0)
                        Log::Warning(this,
                                     "state \"{}\", track {}: keys a part the state's track {} keys already; the "
                                     "earlier one plays",
                                     states[s].name, k, slot);
                    else
                        slot = static_cast<int>(k);
                }
        }
}

// Needs keys sorted by time. Times outside the keys hold the first or last value, and no keys give
// a zero offset. Two keys at the same time make a jump: the first value applies at that time, the
// second just after it.
Vec3 Animator::Sample(const AnimatorTrack& track, float time)
{
    const std::vector<AnimatorKey>& keys = track.keys;
    if (keys.empty())
        return {};
    if (time <= keys.front().time)
        return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (time > keys[i].time)
            continue;
        const float span = keys[i].time - keys[i - 1].time;
        float u = span > 0.0f ? (time - keys[i - 1].time) / span : 1.0f;
        // The curve is flat at both keys. With keys at 0.2 and 0.6, time 0.3 gives u = 0.25, eased
        // to 0.0625 * 2.5 = 0.15625.
        u = u * u * (3.0f - 2.0f * u); // ease in and out
        return Vec3::LerpUnclamped(keys[i - 1].value, keys[i].value, u);
    }
    return keys.back().value;
}

// Writes each channel as rest pose plus offset, never adding to the last frame's transform, so
// errors do not build up. deltaTime moves only the fade; the state's clock has been moved by
// Advance.
void Animator::Pose(float deltaTime)
{
    if (channels.empty() || current < 0)
        return;
    fadeTime += deltaTime;
    // With a crossFade of 0.2, a fadeTime of 0.05 gives a blend of 0.25; past 0.2 it stays at 1.
    const float blend = crossFade > 0.0f ? std::min(fadeTime / crossFade, 1.0f) : 1.0f;
    const AnimatorState& state = states[static_cast<size_t>(current)];
    float time = state.length > 0.0f ? stateTime / state.length : 1.0f;
    // A loop keeps the fraction, 2.25 becoming 0.25 and exactly 1 becoming 0; other states hold
    // their end pose.
    time = state.loop ? time - std::floor(time) : std::min(time, 1.0f);
    const size_t n = channels.size();
    for (size_t c = 0; c < n; ++c) {
        Channel& ch = channels[c];
        SceneObject* part = ch.target.Get();
        // The part may have gone since the build; its channel keeps its place because trackOf
        // depends on the numbering.
        if (!part)
            continue;
        const int track = trackOf[static_cast<size_t>(current) * n + c];
        // A channel this state does not key heads for a zero offset, so the part fades back to
        // rest instead of staying where the last state left it.
        const Vec3 target = track >= 0 ? Sample(state.tracks[static_cast<size_t>(track)], time) : Vec3{};
        ch.current = Vec3::LerpUnclamped(ch.from, target, blend);
        Transform& t = part->GetTransform();
        if (ch.property == AnimatorTrackProperty::Rotation)
            t.SetLocalRotation(ch.restRotation * Quat::Euler(ch.current));
        else
            t.SetLocalPosition(ch.restPosition + ch.current);
    }
}

// Clears the offsets as well as the transforms, so that a later blend does not start from a pose
// the parts no longer have. The current state and its time are kept.
void Animator::Rest()
{
    for (Channel& ch : channels) {
        ch.from = ch.current = {};
        if (SceneObject* part = ch.target.Get()) {
            Transform& t = part->GetTransform();
            if (ch.property == AnimatorTrackProperty::Rotation)
                t.SetLocalRotation(ch.restRotation);
            else
                t.SetLocalPosition(ch.restPosition);
        }
    }
}

// ---------------------------------------------------------------- parameters

void Animator::Warn(int id, std::string_view name, std::string_view problem)
{
    // One warning for each id until the next rebuild, as a bad name is often used every frame. A
    // second, different problem with the same id stays silent.
    if (std::find(warned.begin(), warned.end(), id) != warned.end())
        return;
    warned.push_back(id);
    const std::string label = name.empty() ? "with id " + std::to_string(id) : "\"" + std::string(name) + "\"";
    Log::Warning(this, "parameter {} {}", label, problem);
}

// Builds on demand, then searches by id and requires the exact type. On a miss it warns and
// returns null, which setters ignore and getters turn into false or 0. The pointer points into
// values, so it must not be kept across a Rebind.
Animator::Value* Animator::Find(int id, AnimatorParameterType type, std::string_view name)
{
    EnsureBuilt();
    for (Value& v : values) {
        if (v.id != id)
            continue;
        if (v.type != type) {
            Warn(id, name, std::string("is a ") + KindName(v.type) + " parameter, not a " + KindName(type));
            return nullptr;
        }
        return &v;
    }
    Warn(id, name, "does not exist");
    return nullptr;
}

void Animator::SetBool(std::string_view name, bool value)
{
    if (Value* v = Find(StringToHash(name), AnimatorParameterType::Bool, name))
        v->b = value;
}
// The id overloads have no name to pass, so a warning shows the number instead.
void Animator::SetBool(int id, bool value)
{
    if (Value* v = Find(id, AnimatorParameterType::Bool, {}))
        v->b = value;
}
bool Animator::GetBool(std::string_view name)
{
    const Value* v = Find(StringToHash(name), AnimatorParameterType::Bool, name);
    return v && v->b;
}
bool Animator::GetBool(int id)
{
    const Value* v = Find(id, AnimatorParameterType::Bool, {});
    return v && v->b;
}
void Animator::SetFloat(std::string_view name, float value)
{
    if (Value* v = Find(StringToHash(name), AnimatorParameterType::Float, name))
        v->f = value;
}
void Animator::SetFloat(int id, float value)
{
    if (Value* v = Find(id, AnimatorParameterType::Float, {}))
        v->f = value;
}
float Animator::GetFloat(std::string_view name)
{
    const Value* v = Find(StringToHash(name), AnimatorParameterType::Float, name);
    return v ? v->f : 0.0f;
}
float Animator::GetFloat(int id)
{
    const Value* v = Find(id, AnimatorParameterType::Float, {});
    return v ? v->f : 0.0f;
}
// The trigger stays set over any number of steps, until a transition with a condition on it is
// taken or ResetTrigger clears it.
void Animator::SetTrigger(std::string_view name)
{
    if (Value* v = Find(StringToHash(name), AnimatorParameterType::Trigger, name))
        v->b = true;
}
void Animator::SetTrigger(int id)
{
    if (Value* v = Find(id, AnimatorParameterType::Trigger, {}))
        v->b = true;
}
void Animator::ResetTrigger(std::string_view name)
{
    if (Value* v = Find(StringToHash(name), AnimatorParameterType::Trigger, name))
        v->b = false;
}
void Animator::ResetTrigger(int id)
{
    if (Value* v = Find(id, AnimatorParameterType::Trigger, {}))
        v->b = false;
}

// Looks at the id alone, whatever the type, and does not warn, so it suits a test before a set.
bool Animator::HasParameter(int id)
{
    EnsureBuilt();
    return std::any_of(values.begin(), values.end(), [id](const Value& v) { return v.id == id; });
}

// ---------------------------------------------------------------- states

const std::string& Animator::CurrentStateName()
{
    // Static, because the function returns a reference that must outlive the call.
    static const std::string NONE;
    EnsureBuilt();
    return current < 0 ? NONE : states[static_cast<size_t>(current)].name;
}

// The current >= 0 test keeps an empty name from matching when there is no state. It comes second
// because CurrentStateName may run the build that sets current.
bool Animator::IsInState(std::string_view stateName) { return CurrentStateName() == stateName && current >= 0; }

// Loops count on past 1: a length of 2 at time 5 gives 2.5, the whole part being the loops done.
// Other states stop at 1.
float Animator::NormalizedTime()
{
    EnsureBuilt();
    if (current < 0)
        return 0.0f;
    const AnimatorState& s = states[static_cast<size_t>(current)];
    const float t = s.length > 0.0f ? stateTime / s.length : 1.0f;
    return s.loop ? t : std::min(t, 1.0f);
}

float Animator::CurrentSpeed()
{
    EnsureBuilt();
    if (current < 0)
        return 0.0f;
    const size_t s = static_cast<size_t>(current);
    const int p = speedParameters[s];
    // Three factors multiply: an animator speed of 2, a state speed of 1.5 and a parameter at 0.5
    // give 1.5.
    return speed * states[s].speed * (p >= 0 ? values[static_cast<size_t>(p)].f : 1.0f);
}

// Tells whether a transition may be taken now, changing nothing. All conditions must hold, and an
// empty list always does. The caller must have built the tables and have a current state.
bool Animator::Holds(const Transition& t) const
{
    if (t.from >= 0 && t.from != current)
        return false;
    // An any-state transition does not re-enter its own target, or it would restart that state at
    // each step while its conditions hold. One that names its state in from may do so.
    if (t.from < 0 && t.to == current)
        return false;
    if (t.exitTime >= 0.0f) {
        const AnimatorState& s = states[static_cast<size_t>(current)];
        // Not wrapped for loops: an exitTime of 1.5 waits until halfway through the second round.
        const float normalized = s.length > 0.0f ? stateTime / s.length : 1.0f;
        if (normalized < t.exitTime)
            return false;
    }
    for (const Condition& c : t.conditions) {
        const Value& v = values[static_cast<size_t>(c.parameter)];
        switch (c.mode) {
        case AnimatorConditionMode::If: if (!v.b) return false; break;
        case AnimatorConditionMode::IfNot: if (v.b) return false; break;
        case AnimatorConditionMode::Greater: if (!(v.f > c.threshold)) return false; break;
        case AnimatorConditionMode::Less: if (!(v.f < c.threshold)) return false; break;
        }
    }
    return true;
}

// Freezes the offsets now shown as the start of the blend, so a fade that is interrupted continues
// from where it was without a jump. Listeners are called last and already see the new state at
// time 0.
void Animator::Enter(int state)
{
    current = state;
    stateTime = 0.0f;
    fadeTime = 0.0f;
    for (Channel& ch : channels)
        ch.from = ch.current;
    OnStateEntered.Invoke(states[static_cast<size_t>(state)].name);
}

// The clock moves before the checks, so an exit time reached in this step counts at once. The
// first transition that holds ends the step, and the new state starts at 0 without the time left
// over.
void Animator::Advance(float deltaTime)
{
    EnsureBuilt();
    if (current < 0)
        return;
    stateTime += deltaTime * CurrentSpeed();
    // Any-state transitions first, then the current state's, each in authored order.
    for (int pass = 0; pass < 2; ++pass)
        for (const Transition& t : compiled) {
            if ((pass == 0) != (t.from < 0) || !Holds(t))
                continue;
            // Only the triggers this transition asks about are used up; others wait. Clearing them
            // before Enter lets a listener set the same trigger again without losing it.
            for (const Condition& c : t.conditions)
                if (values[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
                    values[static_cast<size_t>(c.parameter)].b = false;
            Enter(t.to);
            // No time passes in this pose: with a cross-fade the parts stay where they were,
            // without one they jump to the new state's start.
            Pose(0.0f);
            return;
        }
    // The fade follows the animator's speed but not the state's or its parameter's, so a state
    // standing still at speed 0 still fades in.
    Pose(deltaTime * speed);
}

void Animator::OnEnable() { GetObject().GetWorld().System<AnimatorSystem>().Add(*this); }

void Animator::OnDisable()
{
    // Parts go back to rest even where the world has no AnimatorSystem to leave.
    Rest();
    if (AnimatorSystem* s = GetObject().GetWorld().FindSystem<AnimatorSystem>())
        s->Remove(*this);
}

} // namespace engine
