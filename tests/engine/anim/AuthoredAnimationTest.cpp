/*
 * Reads animators and particle effects from JSON, as content stores them, and then runs them to
 * show that the values arrived. ReadFields fills a live component by field name, and on failure it
 * reports the place and the reason through a FieldError. The component already exists when its
 * fields are read, so each test brings it up to date afterwards, by Rebind or by a fresh Play.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/SceneObject.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

class AuthoredAnimation : public WorldTest {};

TEST_F(AuthoredAnimation, MinerAnimatorReadFromContentRuns)
{
    // Enums are written by name, such as "Bool" or "IfNot". Fields left out, such as the crossfade
    // or the loop flag of idle and run, are simply not mentioned.
    const auto fields = nlohmann::json::parse(R"({
        "parameters": [
            {"name": "isMoving", "type": "Bool"},
            {"name": "Mine", "type": "Bool"},
            {"name": "MiningSpeedMultiplier", "type": "Float", "defaultFloat": 1}
        ],
        "states": [
            {"name": "Idle", "length": 2},
            {"name": "Run", "length": 0.8},
            {"name": "Swing", "length": 1, "speedParameter": "MiningSpeedMultiplier", "loop": false}
        ],
        "transitions": [
            {"from": "*", "to": "Swing", "conditions": [{"parameter": "Mine", "mode": "If"}]},
            {"from": "Swing", "to": "Idle", "conditions": [{"parameter": "Mine", "mode": "IfNot"}]},
            {"from": "Idle", "to": "Run", "conditions": [{"parameter": "isMoving", "mode": "If"}]},
            {"from": "Run", "to": "Idle", "conditions": [{"parameter": "isMoving", "mode": "IfNot"}]}
        ],
        "defaultState": "Idle"
    })");
    auto* anim = Make("Miner")->AddComponent<Animator>();
    FieldError error;
    // The path is only a prefix for error messages. The assertion ends the test on failure, since
    // the steps below need the tables.
    ASSERT_TRUE(ReadFields(fields, *anim, {}, "/objects/0/components/0/fields", error)) << error.where << ": " << error.what;
    // The tables arrived after the component was added, so the animator binds to them before
    // parameters are looked up by id.
    anim->Rebind();
    anim->SetFloat(Animator::StringToHash("MiningSpeedMultiplier"), 4.0f);
    anim->SetBool(Animator::StringToHash("Mine"), true);
    Step();
    EXPECT_EQ(anim->CurrentStateName(), "Swing");
    EXPECT_FLOAT_EQ(anim->CurrentSpeed(), 4.0f);
    // An empty log shows that the tables bound without a complaint, which the state name alone
    // wouldn't prove.
    EXPECT_EQ(log.entries.size(), 0u);
}

TEST_F(AuthoredAnimation, BadEnumNameIsRefusedWithItsPlace)
{
    const auto fields = nlohmann::json::parse(R"({"parameters": [{"name": "isMoving", "type": "Boolean"}]})");
    auto* anim = Make("Miner")->AddComponent<Animator>();
    FieldError error;
    EXPECT_FALSE(ReadFields(fields, *anim, {}, "/fields", error));
    // The place is the caller's prefix followed by the keys and indexes down to the bad value:
    // "/fields", then "parameters", entry 0, "type". "Boolean" is refused because the enum's name
    // is "Bool".
    EXPECT_EQ(error.where, "/fields/parameters/0/type");
}

TEST_F(AuthoredAnimation, ParticleEffectReadFromContent)
{
    const auto fields = nlohmann::json::parse(R"({
        "duration": 0.5, "looping": false, "rateOverTime": 0, "startLifetime": 0.4,
        "bursts": [{"time": 0, "count": 12}], "startRotation": [0, 1.5, 0], "startColor": "#FFCC00"
    })");
    auto* effect = Make("Burst")->AddComponent<ParticleSystem>();
    // A new effect starts playing by itself. Stopping and clearing it first means the run below
    // begins with the values from the content and no earlier particles.
    effect->Stop(true);
    FieldError error;
    ASSERT_TRUE(ReadFields(fields, *effect, {}, "/fields", error)) << error.where << ": " << error.what;
    effect->Play();
    // No frame has run yet: the burst at time 0 is released by Play itself. With a rate of 0,
    // these 12 are the only particles.
    EXPECT_EQ(effect->ParticleCount(), 12);
    EXPECT_EQ(effect->Particles()[0].rotation, Vec3(0, 1.5f, 0));
    // Emission ends at 0.5 s and the particles live 0.4 s, so the effect is over by 0.9 s, inside
    // this one second.
    Step(60);
    EXPECT_FALSE(effect->IsPlaying());
}

} // namespace
