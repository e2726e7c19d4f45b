#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/ShaderProperty.h"

using namespace engine;

TEST(ShaderProperty, IdsAreTheNameHashAndTurnBackIntoNames)
{
    // Content and the drawing code may compute ids at compile time; the run
    // time must agree with them.
    constexpr int baseColor = ShaderProperty::Hash("_BaseColor");
    static_assert(baseColor == static_cast<int>(2188714706u));
    EXPECT_EQ(ShaderProperty::PropertyToId("_BaseColor"), baseColor);
    EXPECT_EQ(ShaderProperty::NameOf(baseColor), "_BaseColor");
    EXPECT_NE(ShaderProperty::PropertyToId("_BaseColor"), ShaderProperty::PropertyToId("_basecolor"));
    EXPECT_EQ(ShaderProperty::NameOf(ShaderProperty::Hash("_NeverMadeIntoAnId")), "");
}

TEST(ShaderProperty, TwoNamesWithOneIdAreReportedOnce)
{
    MemoryLogSink log;
    // These two words share their 32-bit hash.
    const int first = ShaderProperty::PropertyToId("costarring");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(ShaderProperty::PropertyToId("liquid"), first);
    EXPECT_EQ(ShaderProperty::PropertyToId("liquid"), first);
    EXPECT_EQ(log.Count(LogLevel::Error, "'costarring' and 'liquid' share the id"), 1);
    EXPECT_EQ(ShaderProperty::NameOf(first), "costarring");
}
