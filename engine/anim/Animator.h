#pragma once
// A small state machine that stands for an animated character: named
// parameters (bool, float and trigger), states with a playback speed, and
// transitions between them on conditions over the parameters. The drawing of
// poses is not here; what the game sees is which state plays and how fast.
//
// Parameters are reached by name or by a stable id, `StringToHash(name)`
// (32-bit FNV-1a of the name's bytes: the same on every machine and run), so
// gameplay code can compute ids once. Setting a parameter the animator does
// not have, or of the wrong kind, logs a warning once per id and does nothing.
//
// Every frame, after the routines have run, each enabled animator advances:
// its state's time grows by the frame time x `speed` x the state's `speed`
// x the value of its `speedParameter` (when it names a float parameter);
// then the first transition whose conditions all hold moves it to the next
// state, whose time starts at 0. Transitions from "*" (any state) are tried
// before those of the current state and never re-enter the current state. A
// transition fires at most once per frame; a trigger parameter is consumed by
// the transition that used it.
//
// A state may also move parts of the figure: each of its tracks keys one
// part's local rotation (Euler degrees) or local position at normalised
// times of the state (0 = its start, 1 = the end of one play). A key is an
// offset from the part's rest pose (its placement when the animator was
// first used): a rotation key turns the part from its rest rotation in its
// own frame, a position key moves it from its rest position. Between keys
// the offset eases in and out; before the first and after the last it holds.
// A part that the current state does not key rests. When the state changes,
// every part blends from where it was to the new state's pose over
// `crossFade` seconds. Disabling the animator puts every part back at rest.
//
// The authored lists are read the first time the animator is used; call
// Rebind() after changing them at run time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class SceneObject;

enum class AnimatorParameterType : int32_t { Bool = 0, Float = 1, Trigger = 2 };
enum class AnimatorConditionMode : int32_t { If = 0, IfNot = 1, Greater = 2, Less = 3 };
enum class AnimatorTrackProperty : int32_t { Rotation = 0, Position = 1 };

template <>
struct EnumInfo<AnimatorParameterType> {
    static constexpr EnumEntry entries[] = {{"Bool", 0}, {"Float", 1}, {"Trigger", 2}};
};
template <>
struct EnumInfo<AnimatorConditionMode> {
    static constexpr EnumEntry entries[] = {{"If", 0}, {"IfNot", 1}, {"Greater", 2}, {"Less", 3}};
};
template <>
struct EnumInfo<AnimatorTrackProperty> {
    static constexpr EnumEntry entries[] = {{"Rotation", 0}, {"Position", 1}};
};

struct AnimatorParameter {
    ENGINE_STRUCT(AnimatorParameter)
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool defaultBool = false;  // bool parameters
    float defaultFloat = 0.0f; // float parameters
};

struct AnimatorKey {
    ENGINE_STRUCT(AnimatorKey)
    float time = 0.0f; // normalised time of the state, 0..1
    Vec3 value;        // Euler degrees or a position offset
};

struct AnimatorTrack {
    ENGINE_STRUCT(AnimatorTrack)
    Ref<SceneObject> target; // the part that moves
    AnimatorTrackProperty property = AnimatorTrackProperty::Rotation;
    std::vector<AnimatorKey> keys; // in time order
};

struct AnimatorState {
    ENGINE_STRUCT(AnimatorState)
    std::string name;
    float length = 1.0f;        // seconds of one play at speed 1
    float speed = 1.0f;         // the state's own multiplier
    std::string speedParameter; // optional float parameter that multiplies the speed
    bool loop = true;           // else the normalised time stops at 1
    std::vector<AnimatorTrack> tracks; // the parts this state moves
};

struct AnimatorCondition {
    ENGINE_STRUCT(AnimatorCondition)
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If; // If/IfNot: bools and triggers; Greater/Less: floats
    float threshold = 0.0f;
};

struct AnimatorTransition {
    ENGINE_STRUCT(AnimatorTransition)
    std::string from; // a state's name, or "*" for any state
    std::string to;
    std::vector<AnimatorCondition> conditions; // all must hold; none: only the exit time counts
    float exitTime = -1.0f; // normalised time the state must have reached first; negative: none
};

class Animator : public Component {
    ENGINE_OBJECT(Animator)
public:
    static int StringToHash(std::string_view name);

    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name);
    bool GetBool(int id);
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name);
    float GetFloat(int id);
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    bool HasParameter(int id);

    // Empty when there are no states.
    const std::string& CurrentStateName();
    bool IsInState(std::string_view stateName);
    // Plays of the current state so far: 0.5 is half way through the first.
    float NormalizedTime();
    // Seconds of state time per second of frame time, all multipliers applied.
    float CurrentSpeed();

    // Advances by `deltaTime` seconds (the frame does this every frame).
    void Advance(float deltaTime);
    // Reads the authored lists again: parameters to their defaults, the
    // default state from its start.
    void Rebind();

    // The name of each state entered after the first.
    Event<const std::string&> OnStateEntered;

    void OnEnable() override;
    void OnDisable() override;

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState; // empty: the first state
    float speed = 1.0f;       // multiplies every state's speed
    float crossFade = 0.15f;  // seconds over which the parts blend into a new state's pose

private:
    struct Value {
        int id;
        AnimatorParameterType type;
        bool b;
        float f;
    };
    struct Condition {
        int parameter; // index into values
        AnimatorConditionMode mode;
        float threshold;
    };
    struct Transition {
        int from; // -1: any state
        int to;
        std::vector<Condition> conditions;
        float exitTime;
    };

    // One property of one part that some state keys.
    struct Channel {
        Ref<SceneObject> target;
        AnimatorTrackProperty property;
        Vec3 restPosition;
        Quat restRotation;
        Vec3 from;    // the offset when the current state began
        Vec3 current; // the offset last applied
    };

    void EnsureBuilt();
    void BuildChannels();
    void Pose(float deltaTime);
    void Rest();
    static Vec3 Sample(const AnimatorTrack& track, float time);
    Value* Find(int id, AnimatorParameterType type, std::string_view name);
    void Warn(int id, std::string_view name, std::string_view problem);
    bool Holds(const Transition& t) const;
    void Enter(int state);
    int StateIndex(std::string_view name) const;

    std::vector<Value> values;
    std::vector<Transition> compiled;
    std::vector<int> speedParameters; // per state, index into values or -1
    std::vector<int> warned;
    std::vector<Channel> channels;
    std::vector<int> trackOf; // [state * channels + channel]: index into the state's tracks, or -1
    float fadeTime = 0.0f;    // seconds since the current state began
    int current = -1;
    float stateTime = 0.0f;
    bool built = false;
};

} // namespace engine
