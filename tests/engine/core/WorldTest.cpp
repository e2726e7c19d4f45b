#include "support/WorldFixture.h"

TEST_F(WorldTest, Builds) { Step(); }
