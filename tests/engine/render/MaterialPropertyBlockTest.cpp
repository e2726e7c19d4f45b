/*
 * Runs one sequence of checks over a table of property kinds: a row sets a value by name, then
 * asks for it by integer id, so the two ways of addressing a property have to agree. Separate
 * tests cover reads of missing values, a refused null texture and equality. Each test builds its
 * own blocks, and what one block holds never reaches the next test.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

// The function-local static keeps one address for the whole run, so the texture row can set the
// pointer in one lambda and compare it in another.
Texture2D& SomeTexture()
{
    static Texture2D texture;
    return texture;
}

// One case per kind: set a value by name, then read it back by name and by id.
struct KindCase {
    // Doubles as the test's name suffix, so it must be unique and made of letters, digits or
    // underscores. The test also uses it to leave its own row out of the search through other
    // kinds.
    const char* kind;
    // These are plain function pointers, so a row's lambdas must capture nothing. The value is
    // therefore written out in both the setter and the check, and the two must be changed
    // together.
    void (*set)(MaterialPropertyBlock&, std::string_view);
    bool (*has)(const MaterialPropertyBlock&, int);
    bool (*holdsSetValue)(const MaterialPropertyBlock&, int);
};

const KindCase KIND_CASES[] = {
    {"float", [](MaterialPropertyBlock& b, std::string_view n) { b.SetFloat(n, 0.5f); },
     [](const MaterialPropertyBlock& b, int id) { return b.HasFloat(id); },
     [](const MaterialPropertyBlock& b, int id) { return b.GetFloat(id) == 0.5f; }},
    {"colour", [](MaterialPropertyBlock& b, std::string_view n) { b.SetColor(n, Color(1, 0.5f, 0, 1)); },
     [](const MaterialPropertyBlock& b, int id) { return b.HasColor(id); },
     [](const MaterialPropertyBlock& b, int id) { return b.GetColor(id) == Color(1, 0.5f, 0, 1); }},
    {"vector", [](MaterialPropertyBlock& b, std::string_view n) { b.SetVector(n, Vec4(1, 2, 3, 4)); },
     [](const MaterialPropertyBlock& b, int id) { return b.HasVector(id); },
     [](const MaterialPropertyBlock& b, int id) { return b.GetVector(id) == Vec4(1, 2, 3, 4); }},
    {"texture", [](MaterialPropertyBlock& b, std::string_view n) { b.SetTexture(n, &SomeTexture()); },
     [](const MaterialPropertyBlock& b, int id) { return b.HasTexture(id); },
     [](const MaterialPropertyBlock& b, int id) { return b.GetTexture(id) == &SomeTexture(); }},
};

class BlockKinds : public testing::TestWithParam<KindCase> {};

} // namespace

TEST_P(BlockKinds, HoldOneValuePerNameAndKindOnly)
{
    const KindCase& c = GetParam();
    MaterialPropertyBlock block;
    const int id = ShaderProperty::PropertyToId("_Prop");
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_FALSE(block.HasProperty(id));

    c.set(block, "_Prop");
    c.set(block, "_Prop"); // setting again replaces, it does not add
    EXPECT_TRUE(c.has(block, id));
    EXPECT_TRUE(c.holdsSetValue(block, id));
    EXPECT_TRUE(block.HasProperty("_Prop"));
    EXPECT_FALSE(c.has(block, ShaderProperty::Hash("_Other")));
    // Summing all four lists catches a second entry left by the repeated set as well as a copy
    // stored under another kind.
    EXPECT_EQ(block.Floats().size() + block.Colors().size() + block.Vectors().size() + block.Textures().size(), 1u);

    // The same name as another kind is another property.
    int otherKinds = 0;
    for (const KindCase& other : KIND_CASES)
        if (std::string_view(other.kind) != c.kind)
            otherKinds += other.has(block, id) ? 1 : 0;
    EXPECT_EQ(otherKinds, 0);

    block.Clear();
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_FALSE(c.has(block, id));
}

INSTANTIATE_TEST_SUITE_P(EachKind, BlockKinds, testing::ValuesIn(KIND_CASES),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.kind); });

TEST(MaterialPropertyBlock, MissingValuesReadAsZero)
{
    // Being const, the block can only be read here, through getters that work without adding the
    // missing name.
    const MaterialPropertyBlock block;
    EXPECT_EQ(block.GetFloat("_X"), 0.0f);
    EXPECT_EQ(block.GetColor("_X"), Color::Clear());
    EXPECT_EQ(block.GetVector("_X"), Vec4());
    EXPECT_EQ(block.GetTexture("_X"), nullptr);
}

TEST(MaterialPropertyBlock, RefusesAnEmptyTextureAndKeepsWhatItHad)
{
    MemoryLogSink log;
    MaterialPropertyBlock block;
    block.SetTexture("_BaseMap", &SomeTexture());
    block.SetTexture("_BaseMap", nullptr);
    EXPECT_EQ(block.GetTexture("_BaseMap"), &SomeTexture());
    EXPECT_EQ(log.Count(LogLevel::Error, "'_BaseMap' must not be empty"), 1);
}

TEST(MaterialPropertyBlock, EqualityIgnoresTheOrderValuesWereSetIn)
{
    MaterialPropertyBlock a, b;
    a.SetFloat("_A", 1);
    a.SetColor("_C", Color::White());
    a.SetFloat("_B", 2);
    b.SetFloat("_B", 2);
    b.SetColor("_C", Color::White());
    b.SetFloat("_A", 1);
    EXPECT_EQ(a, b);
    b.SetFloat("_A", 1.5f);
    EXPECT_FALSE(a == b);
    b.SetFloat("_A", 1);
    // A zero vector reads the same as a missing one, yet it must still make the blocks differ. The
    // float is set back to 1 first, so this entry is the only difference left.
    b.SetVector("_A", Vec4());
    EXPECT_FALSE(a == b);
}
