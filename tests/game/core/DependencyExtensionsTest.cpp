/*
 * Hands a component first itself and then null as its dependency, expecting it to stay enabled
 * after the first call and to be disabled after the second, with an info entry whose context is
 * the owning object's name.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/core/DependencyExtensions.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
class Needy : public Component {
    ENGINE_OBJECT(Needy)
};
} // namespace
ENGINE_DEFINE_TYPE(Needy, Component) {}

TEST_F(WorldTest, AssignDependencyDisablesWhenMissing)
{
    auto* w = Make("needy")->AddComponent<Needy>();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    DependencyExtensions::AssignDependency(*w, w);
    EXPECT_TRUE(w->Enabled());
    DependencyExtensions::AssignDependency(*w, nullptr);
#pragma GCC diagnostic pop
    EXPECT_FALSE(w->Enabled());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Dependency could not be found"));
    EXPECT_EQ(log.entries.back().contextName, "needy");
}
