/*
 * Tests for the item pools and two small value wrappers of the game's utilities. Counter puts
 * plain ints through BaseFactory, so cycling, taking, returning and running empty can be read off
 * as numbers, while ObjectPools runs ObjectFactory on a template loaded from the test data. A pool
 * needs its size before CreateFactory() or Create() fills it. The last tests cover stores
 * announced by ObservableValue and a getter read through MethodValue.
 */
#include "game/util/BaseFactory.h"

#include <filesystem>

#include "engine/core/SceneObject.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/ui/TextLabel.h"
#include "game/util/MethodValue.h"
#include "game/util/ObjectFactory.h"
#include "game/util/ObservableValue.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Hands out 1, 2, 3, ... as it makes them.
class Counter : public BaseFactory<int> {
public:
    // The size has to be in place before CreateFactory(), which makes that many items.
    explicit Counter(int size) { factorySize = size; }
    int made = 0;

protected:
    // Counting up before returning means that no item is 0, so a 0 from Next() or Take() can only
    // be the empty value.
    int CreateFactoryItem() override { return ++made; }
    void Recycle() override {}
};

class Pools : public WorldTest {};

TEST_F(Pools, NextCyclesThroughThePool)
{
    Counter pool(4);
    pool.CreateFactory();
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i)
        seen.push_back(pool.Next());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 1, 2}));
    EXPECT_EQ(pool.LastItem(), 2);
    EXPECT_EQ(pool.Items()->size(), 4u); // handed out, still in the pool
}

TEST_F(Pools, NextBeforeCreationSaysSoAndHandsOutNothing)
{
    Counter pool(4);
    EXPECT_EQ(pool.Next(), 0);
    EXPECT_EQ(log.Count(LogLevel::Info, "T not initialized and still trying to use it!"), 1);
    // Asking for an item does not fill the pool as a side effect.
    EXPECT_FALSE(pool.IsFactoryInitialized());
}

// After Take() has shrunk the pool below its size, Next() stays inside it.
TEST_F(Pools, TakeShrinksThePoolAndNextStaysInside)
{
    Counter pool(4);
    pool.CreateFactory();
    EXPECT_EQ(pool.Take(), 1);
    EXPECT_EQ(pool.Take(), 3); // the pool was 2, 3, 4: the step moves on past 2
    EXPECT_EQ(*pool.Items(), (std::vector<int>{2, 4}));
    // Only two items are left once 3 is gone, so the cycle starts over at 2 and repeats every two
    // calls, although the size is still 4.
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i)
        seen.push_back(pool.Next());
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 2, 4}));
    pool.Return(9);
    EXPECT_EQ(*pool.Items(), (std::vector<int>{2, 4, 9}));
}

TEST_F(Pools, AnEmptiedPoolMakesANewItem)
{
    Counter pool(1);
    pool.CreateFactory();
    EXPECT_EQ(pool.Take(), 1);
    // The one item made at creation, 1, has been taken, so the 2 shows that CreateFactoryItem()
    // ran again.
    EXPECT_EQ(pool.Next(), 2);
}

class NoSize : public WorldTest, public testing::WithParamInterface<int> {};

TEST_P(NoSize, HandsOutNothingAndWarnsOnce)
{
    Counter pool(GetParam());
    pool.CreateFactory();
    // Six calls in all, yet the warning with the size in it is expected exactly once.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pool.Next(), 0) << "call " << i;
        EXPECT_EQ(pool.Take(), 0) << "call " << i;
    }
    EXPECT_EQ(pool.made, 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, "factorySize is " + std::to_string(GetParam())), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, NoSize, testing::Values(0, -3));

class ObjectPools : public WorldTest {
protected:
    void SetUp() override { AssetPaths::SetRoot(std::filesystem::path(MINER_TEST_DATA_DIR) / "game/util/data"); }
    void TearDown() override
    {
        SceneTemplate::UnloadAll();
        // The asset root is static state shared by the whole test program, so it is put back for
        // the tests that run later.
        AssetPaths::SetRoot(MINER_ASSETS_DIR);
    }
    TemplateOf<TextLabel> Template()
    {
        std::string error;
        TemplateOf<TextLabel> ref;
        ref.asset = SceneTemplate::Load("templates/Item.json", error);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. On failure the caller goes on with an empty reference.
        EXPECT_TRUE(ref.asset) << error;
        return ref;
    }
};

TEST_F(ObjectPools, CopiesUnderTheParentAtTheTemplatesPlacement)
{
    SceneObject* holder = Make("Holder");
    // The offset tells the two placements apart: a copy that kept (1, 2, 3) as its local position
    // would stand at (11, 2, 3).
    holder->GetTransform().SetPosition({10, 0, 0});
    ObjectFactory<TextLabel> pool(Template(), 3);
    pool.Create(&holder->GetTransform());
    ASSERT_EQ(pool.Items()->size(), 3u);
    for (const Ref<TextLabel>& item : *pool.Items()) {
        ASSERT_TRUE(item) << "a pooled item is gone before the pool is recycled";
        EXPECT_EQ(item->GetTransform().Parent(), &holder->GetTransform());
        EXPECT_EQ(item->GetTransform().Position(), (Vec3{1, 2, 3})); // world placement kept
    }
    EXPECT_EQ(pool.Next(), (*pool.Items())[0]);

    // The references are copied because Recycle() empties the pool; the objects are checked as
    // gone only after Step() has run a frame.
    const std::vector<Ref<TextLabel>> items = *pool.Items();
    pool.Recycle();
    EXPECT_TRUE(pool.Items()->empty());
    Step();
    for (const Ref<TextLabel>& item : items)
        EXPECT_FALSE(item) << "a recycled item is still alive a frame later";
}

TEST_F(ObjectPools, WithoutATemplateTheReferencePoolStaysEmpty)
{
    ObjectFactory<TextLabel> pool;
    pool.Create(nullptr);
    EXPECT_FALSE(pool.Next());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "BaseFactory<TextLabel>: the pool is empty"));
}

// Global because Hear is passed as a plain function, which cannot capture. The test clears it
// before use.
std::vector<std::pair<int, int>> heard;
void Hear(const int& stored, const int& given) { heard.emplace_back(stored, given); }

TEST(ObservableValue, AnnouncesEveryStoreToItsSubscribers)
{
    heard.clear();
    // The operators are not arithmetic here: * stores a value, + adds a subscriber and - removes
    // one. Storing 5 and then 7 leaves 7, not 35.
    ObservableValue<int> coins;
    coins* 5; // no subscriber: stored quietly
    EXPECT_EQ(coins.value(), 5);
    EXPECT_TRUE(heard.empty());

    coins + &Hear;
    std::vector<int> lambda;
    const auto id = coins.Subscribe([&](const int& v, const int&) { lambda.push_back(v); });
    EXPECT_EQ(&(coins * 7), &coins);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{7, 7}}));
    EXPECT_EQ(lambda, std::vector<int>{7});

    coins - &Hear;
    coins.Unsubscribe(id);
    coins* 9;
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(lambda.size(), 1u);
    EXPECT_EQ(coins.value(), 9);
}

TEST_F(Pools, MethodValueReadsItsGetter)
{
    MethodValue<int> value;
    EXPECT_EQ(value.Get(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Info, MethodValue<int>::NOT_ASSIGNED));
    int source = 4;
    value.AssignMethod([&] { return source * 2; });
    // Changed after the getter was assigned: 12 rather than 8 shows that the getter runs when
    // Get() is called, not at assignment.
    source = 6;
    EXPECT_EQ(value.Get(), 12);
}

} // namespace
