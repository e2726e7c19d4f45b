/*
 * Checks how a material property entry stores a value, remembers its type and hands the value
 * back. An entry has one field per kind of value; UpdateValue() picks the field from the value it
 * is given, while the recorded type name decides which field GetValue() reads. The store cases run
 * against entries prefilled with known values and compare them with an untouched copy, so a write
 * to the wrong field shows. Further tests cover the HDR switch, equality, display names and the
 * lookup of types by name.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "game/rendering/MaterialPropertyData.h"
#include "game/rendering/UnifiedRenderer.h"

using namespace engine;

namespace {

// Built on first use, because BEFORE needs it while the globals of this file are being
// initialised. All prefilled entries share this one address, so comparing pointers is enough to
// see whether the texture was replaced.
Texture2D& Stone()
{
    static Texture2D texture;
    return texture;
}

// An entry whose every value field holds something recognisable, so a case can
// see which field a store wrote and which it left alone.
MaterialPropertyData Filled(bool hdr = false)
{
    MaterialPropertyData e("Base", "_Base", "Gem", 0, PropertyValue());
    e.floatValue = -1;
    e.boolValue = false;
    e.colorValue = Color(0.1f, 0.1f, 0.1f, 1);
    e.hdrColorValue = Color(0.2f, 0.2f, 0.2f, 1);
    e.vectorValue = Vec4(9, 9, 9, 9);
    e.textureValue = &Stone();
    e.isHdr = hdr;
    return e;
}

struct StoreCase {
    const char* name;
    bool hdr;
    std::function<bool(MaterialPropertyData&)> store;
    bool ok;
    const char* typeName;
    // Looks at the entry after the store, at the value fields and often also at what GetValue()
    // returns for the recorded type.
    std::function<bool(const MaterialPropertyData&)> fieldsAsExpected;
    const char* error; // logged error, or null for none
};

// Made without HDR, yet it also serves the HDR cases, since both kinds of entry are filled with
// the same values and only those are compared.
const MaterialPropertyData BEFORE = Filled();

// Compares value fields only. The type name is left out on purpose: a refused Vec3 leaves the
// fields alone but is still recorded as the entry's type name.
bool Unchanged(const MaterialPropertyData& e)
{
    return e.floatValue == BEFORE.floatValue && e.boolValue == BEFORE.boolValue &&
           e.colorValue == BEFORE.colorValue && e.hdrColorValue == BEFORE.hdrColorValue &&
           e.vectorValue == BEFORE.vectorValue && e.textureValue == BEFORE.textureValue;
}

// Type and field can part ways here. In "ColourNamedFloat" the colour lands in `colorValue` while
// GetValue() follows the name and returns the old float, -1. An integer is stored as a float even
// when the override says Color. An empty texture carries no type of its own, so it is accepted
// only when one is passed along.
const StoreCase STORE_CASES[] = {
    {"IntegerBecomesFloat", false, [](auto& e) { return e.UpdateValue(3); }, true, "float",
     [](auto& e) { return e.floatValue == 3.0f && e.GetValue().template As<float>() == 3.0f; }, nullptr},
    {"Float", false, [](auto& e) { return e.UpdateValue(0.5f); }, true, "float",
     [](auto& e) { return e.floatValue == 0.5f; }, nullptr},
    {"Colour", false, [](auto& e) { return e.UpdateValue(Color(1, 0, 0)); }, true, "Color",
     [](auto& e) { return e.colorValue == Color(1, 0, 0) && e.hdrColorValue == BEFORE.hdrColorValue; }, nullptr},
    {"HdrColour", true, [](auto& e) { return e.UpdateValue(Color(4, 0, 0)); }, true, "Color",
     [](auto& e) {
         // The entry's HDR flag chooses between the two colour fields; the plain one must keep its
         // old value, and reading back must follow the same flag.
         return e.hdrColorValue == Color(4, 0, 0) && e.colorValue == BEFORE.colorValue &&
                e.GetValue().template As<Color>() == Color(4, 0, 0);
     },
     nullptr},
    {"Vector", false, [](auto& e) { return e.UpdateValue(Vec4(1, 2, 3, 4)); }, true, "Vec4",
     [](auto& e) { return e.vectorValue == Vec4(1, 2, 3, 4); }, nullptr},
    {"Bool", false, [](auto& e) { return e.UpdateValue(true); }, true, "bool",
     [](auto& e) { return e.boolValue && e.GetValue().template As<bool>(); }, nullptr},
    {"TextureSubclass", false,
     [](auto& e) {
         // Static, so the stored pointer still refers to a living texture when the entry is
         // checked after this lambda has returned.
         static Texture2D other;
         return e.UpdateValue(&other);
     },
     true, "Texture2D",
     [](auto& e) { return e.textureValue != &Stone() && e.GetValue().template As<Texture2D*>() == e.textureValue; },
     nullptr},
    {"EmptyTextureOfAGivenType", false,
     [](auto& e) { return e.UpdateValue(static_cast<Texture*>(nullptr), &PropertyType::Of<Texture*>()); }, true,
     "Texture", [](auto& e) { return e.textureValue == nullptr && !e.GetValue().HasValue(); }, nullptr},
    // The override names the type; the value still goes to its own field.
    {"ColourNamedFloat", false, [](auto& e) { return e.UpdateValue(Color(0, 1, 0), &PropertyType::Of<float>()); },
     true, "float", [](auto& e) { return e.colorValue == Color(0, 1, 0) && e.GetValue().template As<float>() == -1; },
     nullptr},
    {"IntegerIsFloatWhateverTheOverride", false,
     [](auto& e) { return e.UpdateValue(2, &PropertyType::Of<Color>()); }, true, "float",
     [](auto& e) { return e.floatValue == 2.0f; }, nullptr},
    {"UnsupportedType", false, [](auto& e) { return e.UpdateValue(Vec3(1, 2, 3)); }, false, "Vec3", Unchanged,
     "Unified Renderer: Unsupported type detected!"},
    {"EmptyValueWithoutType", false, [](auto& e) { return e.UpdateValue(static_cast<Texture*>(nullptr)); }, false,
     "", Unchanged, "names no type"},
};

class StoringAValue : public testing::TestWithParam<StoreCase> {};

} // namespace

TEST_P(StoringAValue, WritesTheFieldOfItsTypeOnly)
{
    const StoreCase& c = GetParam();
    // Has to exist before the store runs, so that the errors counted at the end are caught. Cases
    // without an expected error require that none is logged.
    MemoryLogSink log;
    MaterialPropertyData entry = Filled(c.hdr);
    EXPECT_EQ(c.store(entry), c.ok);
    EXPECT_EQ(entry.GetTypeName(), c.typeName);
    EXPECT_TRUE(c.fieldsAsExpected(entry));
    if (c.error)
        EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1);
    else
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// GoogleTest allows only letters, digits and underscores in these names and wants them unique,
// which limits how a case in the table may be called.
INSTANTIATE_TEST_SUITE_P(Values, StoringAValue, testing::ValuesIn(STORE_CASES),
                         [](const testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

TEST(MaterialPropertyData, AnEmptyValueLeavesTheTypeUnset)
{
    // The cast produces a null texture, from which no type can be told. The colour further down
    // shows the opposite: its type is taken from the value.
    const MaterialPropertyData entry("Map", "_BaseMap", "unknown", -1, static_cast<Texture*>(nullptr));
    EXPECT_EQ(entry.GetTypeName(), "");
    EXPECT_EQ(entry.GetValueType(), nullptr);
    EXPECT_FALSE(entry.GetValue().HasValue());

    const MaterialPropertyData colour("Base", "_BaseColor", "unknown", 2, Color(0, 0, 1));
    EXPECT_EQ(colour.GetValueType(), &PropertyType::Of<Color>());
    EXPECT_EQ(colour.GetMaterialID(), 2);
    EXPECT_EQ(colour.colorValue, Color(0, 0, 1));
}

struct HdrCase {
    bool startHdr;
    bool enable;
};

class SwitchingHdr : public testing::TestWithParam<HdrCase> {};

// The direction depends on the requested state alone, not on the state before. Asking for HDR on
// an entry that already has it still copies the plain colour, so an HDR colour of 0.2 is replaced
// by 0.1.
TEST_P(SwitchingHdr, CarriesTheColourOverEvenWithoutAChange)
{
    const auto [startHdr, enable] = GetParam();
    MaterialPropertyData entry = Filled(startHdr);
    entry.EnableHDR(enable);
    EXPECT_EQ(entry.GetIsColorHDR(), enable);
    const Color carried = enable ? BEFORE.colorValue : BEFORE.hdrColorValue;
    EXPECT_EQ(entry.colorValue, carried);
    EXPECT_EQ(entry.hdrColorValue, carried);
}

INSTANTIATE_TEST_SUITE_P(Each, SwitchingHdr,
                         testing::Values(HdrCase{false, true}, HdrCase{true, true}, HdrCase{true, false},
                                         HdrCase{false, false}));

TEST(MaterialPropertyData, IdentityIsNameMaterialAndSlot)
{
    const MaterialPropertyData a("A", "_BaseColor", "Gem", 0, Color(1, 0, 0));
    struct Case {
        MaterialPropertyData other;
        bool equal;
    };
    // The first case differs in display name and even in the type of its value and still counts as
    // equal. The others change one identifying part each: the letter case of the property name,
    // the material name, and the slot.
    const Case cases[] = {
        {MaterialPropertyData("Other name", "_BaseColor", "Gem", 0, 0.5f), true},
        {MaterialPropertyData("A", "_basecolor", "Gem", 0, Color(1, 0, 0)), false},
        {MaterialPropertyData("A", "_BaseColor", "unknown", 0, Color(1, 0, 0)), false},
        {MaterialPropertyData("A", "_BaseColor", "Gem", -1, Color(1, 0, 0)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a == c.other, c.equal) << c.other.internalName << "/" << c.other.materialName << "/"
                                         << c.other.materialId;
        EXPECT_EQ(a.Equals(c.other), c.equal);
    }
}

TEST(MaterialPropertyData, DisplayNameIsShownOnlyWhenAsked)
{
    const MaterialPropertyData entry("Base colour", "_BaseColor", "Gem", 0, Color());
    EXPECT_EQ(entry.GetNameForDisplay(), "_BaseColor");
    // A static switch shared by all entries, so the test turns it off again at the end; otherwise
    // tests that run later would see display names.
    UnifiedRenderer::UseDisplayPropertyName = true;
    EXPECT_EQ(entry.GetNameForDisplay(), "Base colour");
    UnifiedRenderer::UseDisplayPropertyName = false;
}

TEST(MaterialPropertyData, ANewTypeNameIsResolvedAgain)
{
    MaterialPropertyData entry("X", "_X", "unknown", 0, 1.5f);
    // This call comes first on purpose: it gives the entry the chance to hold on to the resolved
    // float type before the colour replaces the name.
    ASSERT_EQ(entry.GetValueType(), &PropertyType::Of<float>());
    ASSERT_TRUE(entry.UpdateValue(Color(1, 1, 0)));
    // A kept float type would go on handing out floatValue for a colour entry.
    EXPECT_EQ(entry.GetValueType(), &PropertyType::Of<Color>());
    EXPECT_EQ(entry.GetValue().As<Color>(), Color(1, 1, 0));
}

TEST(PropertyType, ResolvesValueTypesAndTextureClassesByName)
{
    struct Case {
        const char* name;
        PropertyKind kind; // Unsupported with `known` false: no type at all
        bool known;
    };
    // Being known and being supported are separate: "Vec3" and "Material" resolve to a type whose
    // kind is Unsupported, while "Colour" and the empty name give null.
    const Case cases[] = {
        {"float", PropertyKind::Float, true},      {"int", PropertyKind::Int, true},
        {"bool", PropertyKind::Bool, true},        {"Color", PropertyKind::Color, true},
        {"Vec4", PropertyKind::Vector, true},      {"Texture", PropertyKind::Texture, true},
        {"Texture2D", PropertyKind::Texture, true}, {"Vec3", PropertyKind::Unsupported, true},
        {"Material", PropertyKind::Unsupported, true}, {"Colour", PropertyKind::Unsupported, false},
        {"", PropertyKind::Unsupported, false},
    };
    for (const Case& c : cases) {
        const PropertyType* type = PropertyType::Resolve(c.name);
        ASSERT_EQ(type != nullptr, c.known) << c.name;
        if (type) {
            EXPECT_EQ(type->Kind(), c.kind) << c.name;
            EXPECT_EQ(type->Name(), c.name);
        }
    }
    // Lookup by name and by C++ type must return the same object, since types are compared by
    // address in the tests above.
    EXPECT_EQ(PropertyType::Resolve("Texture2D"), &PropertyType::Of<Texture2D*>());
}
