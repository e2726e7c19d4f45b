/*
 * Drives a UnifiedRenderer through its public calls and checks what reaches the MeshRenderer
 * beside it. Values travel from a call into an entry of the component's list, and from the list
 * into one property block per material slot, so the tests compare the list, the blocks and the
 * log. TrySetPropertyValue rebuilds the blocks at once, while AddProperty, the getters and direct
 * writes to materialProperties leave them as they are until a later rebuild, such as
 * ApplyPropertiesToBlock. Slot -1 stands for all slots. The shared materials supply the starting
 * value when an entry is created without one.
 */
#include <gtest/gtest.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/FieldCodec.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "game/rendering/UnifiedRenderer.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// The three colours differ from one another and from RED and BLUE, so a value read from the wrong
// slot, or from the material instead of the entry, fails the comparison.
const Color SLOT_COLORS[3] = {Color(0.1f, 0.2f, 0.3f, 1), Color(0.4f, 0.5f, 0.6f, 1), Color(0.7f, 0.8f, 0.9f, 1)};
const Color RED(1, 0, 0, 1);
const Color BLUE(0, 0, 1, 1);

// A gem with three material slots, each with its own "_BaseColor" and a
// texture on slot 0, and a Unified Renderer with no entries yet.
class UnifiedRendererTest : public WorldTest {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            materials[i].SetColor("_BaseColor", SLOT_COLORS[i]);
            materials[i].SetFloat("_Smoothness", 0.25f * static_cast<float>(i + 1));
        }
        materials[0].SetTexture("_BaseMap", &rock);
        object = Make("Gem");
        // The mesh renderer has to be there before the UnifiedRenderer is added, since the
        // component logs an error on an object without one.
        renderer = object->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterials({&materials[0], &materials[1], &materials[2]});
        unified = object->AddComponent<UnifiedRenderer>();
        // Tests compare absolute log counts and read log.entries[0], so whatever the setup logged
        // has to go first.
        log.Clear();
    }

    // The colour the renderer's block of `slot` gives "_BaseColor", if any.
    std::optional<Color> BlockColor(int slot, const char* name = "_BaseColor") const
    {
        const MaterialPropertyBlock* block = renderer->PropertyBlock(slot);
        // A missing block and a block without the colour both give nullopt. Use NoBlocks where the
        // difference matters.
        if (!block || !block->HasColor(name))
            return std::nullopt;
        return block->GetColor(name);
    }
    // Stricter than BlockColor giving nullopt for the three slots: a block that exists but lacks
    // the colour still makes this false.
    bool NoBlocks() const
    {
        return !renderer->HasPropertyBlock(0) && !renderer->HasPropertyBlock(1) && !renderer->HasPropertyBlock(2);
    }
    const std::vector<MaterialPropertyData>& Entries() const { return unified->GetMaterialProperties(); }

    Material materials[3];
    Texture2D rock;
    SceneObject* object = nullptr;
    MeshRenderer* renderer = nullptr;
    UnifiedRenderer* unified = nullptr;
};

// The crystals recolour slot 0 only; the tutorial arrow tints every slot (-1).
struct SlotCase {
    // Becomes the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores, as googletest demands.
    const char* user;
    int slot;
    bool coloured[3]; // which slots' blocks carry the colour
};

const SlotCase SLOT_CASES[] = {
    {"GemSlot0", 0, {true, false, false}},
    {"ArrowAllSlots", -1, {true, true, true}},
};

class BaseColor : public UnifiedRendererTest, public testing::WithParamInterface<SlotCase> {};

} // namespace

// The value takes the whole path in one call: no entry matches, a warning is logged, an entry is
// added for the requested slot, the value is stored and the blocks are rebuilt. With slot 0 the
// colour shows on the first block; with -1 the single entry colours all three.
TEST_P(BaseColor, SettingWithoutAnEntryAddsOneAndColoursItsSlots)
{
    const SlotCase& c = GetParam();
    EXPECT_TRUE(unified->TrySetPropertyValue("_BaseColor", RED, c.slot));

    // The total and the count for the exact text are both 1, so this warning is the only one.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Unified Renderer: Property with name '_BaseColor' was not found on "
                                           "object 'Gem'. <b>Adding it automatically</b>"),
              1);
    // The warning points at the component, whereas the errors of a failed set point at the scene
    // object.
    EXPECT_EQ(log.entries[0].context, unified->Handle());
    // An assertion that stops the test, because the next line indexes the list.
    ASSERT_EQ(Entries().size(), 1u);
    const MaterialPropertyData& entry = Entries()[0];
    EXPECT_EQ(entry.internalName, "_BaseColor");
    EXPECT_EQ(entry.displayName, "_BaseColor");
    EXPECT_EQ(entry.materialName, "unknown");
    EXPECT_EQ(entry.materialId, c.slot);
    EXPECT_EQ(entry.typeName, "Color");
    EXPECT_EQ(entry.colorValue, RED);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(BlockColor(slot), c.coloured[slot] ? std::optional<Color>(RED) : std::nullopt) << slot;
    // The shared materials are left alone.
    EXPECT_EQ(materials[0].GetColor("_BaseColor"), SLOT_COLORS[0]);

    Color read;
    // The read must come from the entry: the material still holds SLOT_COLORS[0], so RED could not
    // have come from there.
    EXPECT_TRUE(unified->TryGetPropertyValue("_BaseColor", read, c.slot));
    EXPECT_EQ(read, RED);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);

    // A second set finds the entry: no warning, no new entry.
    EXPECT_TRUE(unified->TrySetPropertyValue("_BaseColor", BLUE, c.slot));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(Entries().size(), 1u);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(BlockColor(slot), c.coloured[slot] ? std::optional<Color>(BLUE) : std::nullopt) << slot;
}

TEST_P(BaseColor, GettingWithoutAnEntryAddsOneHoldingTheMaterialsColour)
{
    const SlotCase& c = GetParam();
    Color read;
    EXPECT_TRUE(unified->TryGetPropertyValue("_BaseColor", read, c.slot));
    // Slot -1 reads the material of slot 0.
    EXPECT_EQ(read, SLOT_COLORS[0]);
    // A getter adds its entry silently, while a setter warns about it.
    EXPECT_EQ(log.entries.size(), 0u);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].materialId, c.slot);
    EXPECT_EQ(Entries()[0].materialName, "unknown");
    // Creating the entry stores the material's colour in the list without touching the renderer;
    // the explicit application below is what produces the blocks.
    EXPECT_TRUE(NoBlocks()) << "blocks wait for the next application";

    unified->ApplyPropertiesToBlock();
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(BlockColor(slot), c.coloured[slot] ? std::optional<Color>(SLOT_COLORS[0]) : std::nullopt) << slot;
}

INSTANTIATE_TEST_SUITE_P(Users, BaseColor, testing::ValuesIn(SLOT_CASES),
                         [](const testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.user); });

// The mesh filter is the object's mesh renderer, cached; an object drawn as a
// sprite has none until a mesh renderer joins it.
TEST_F(UnifiedRendererTest, TheMeshFilterIsTheObjectsMeshRenderer)
{
    EXPECT_EQ(unified->GetMeshFilter(), renderer);
    // Asked twice so that the answer kept from the first call is checked as well.
    EXPECT_EQ(unified->GetMeshFilter(), renderer);

    SceneObject* sprite = Make("Sprite");
    sprite->AddComponent<SpriteRenderer>();
    UnifiedRenderer* flat = sprite->AddComponent<UnifiedRenderer>();
    EXPECT_EQ(flat->GetMeshFilter(), nullptr);
    MeshRenderer* added = sprite->AddComponent<MeshRenderer>();
    EXPECT_EQ(flat->GetMeshFilter(), added) << "looked up again while absent";
}

// The integer 3 is converted on the way in: the entry's type is "float", its value 3.0, and the
// block gets a float. Reading it back as int therefore counts as a type mismatch, while reading it
// as float works.
TEST_F(UnifiedRendererTest, AnIntegerIsKeptAsAFloat)
{
    EXPECT_TRUE(unified->TrySetPropertyValue("_Layers", 3, 0));
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].typeName, "float");
    EXPECT_EQ(Entries()[0].floatValue, 3.0f);
    EXPECT_EQ(renderer->PropertyBlock(0)->GetFloat("_Layers"), 3.0f);

    log.Clear();
    // Starts at 7 so that the 0 expected below proves a failed read overwrites the caller's
    // variable with the type's default.
    int asInt = 7;
    EXPECT_FALSE(unified->TryGetPropertyValue("_Layers", asInt, 0));
    EXPECT_EQ(asInt, 0);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Unified Renderer: Property with name '_Layers and type int"), 1);
    float asFloat = 0;
    EXPECT_TRUE(unified->TryGetPropertyValue("_Layers", asFloat, 0));
    EXPECT_EQ(asFloat, 3.0f);
    EXPECT_EQ(unified->GetPropertyValue<float>("_Layers", 0), 3.0f);
}

TEST_F(UnifiedRendererTest, ABoolIsDrawnAsOneOrZero)
{
    EXPECT_TRUE(unified->TrySetPropertyValue("_Glow", true, 1));
    EXPECT_EQ(renderer->PropertyBlock(1)->GetFloat("_Glow"), 1.0f);
    EXPECT_TRUE(unified->GetPropertyValue<bool>("_Glow", 1));
    EXPECT_TRUE(unified->TrySetPropertyValue("_Glow", false, 1));
    // False must be written as an explicit 0.0. Leaving the float out would let the material's own
    // value show through.
    EXPECT_TRUE(renderer->PropertyBlock(1)->HasFloat("_Glow"));
    EXPECT_EQ(renderer->PropertyBlock(1)->GetFloat("_Glow"), 0.0f);
}

TEST_F(UnifiedRendererTest, AnHdrColourIsTheOneDrawn)
{
    unified->AddProperty("_EmissionColor", Color(0.5f, 0.5f, 0.5f), 0);
    unified->EnableColorHDR("_EmissionColor", 0);
    EXPECT_EQ(BlockColor(0, "_EmissionColor"), std::nullopt) << "switching HDR does not reapply";
    // With HDR on, the new value is stored apart from colorValue, which keeps its (0.5, 0.5, 0.5),
    // and the block receives the HDR one.
    EXPECT_TRUE(unified->TrySetPropertyValue("_EmissionColor", Color(3, 2, 1), 0));
    EXPECT_EQ(Entries()[0].colorValue, Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(BlockColor(0, "_EmissionColor"), Color(3, 2, 1));

    unified->EnableColorHDR("_EmissionColor", 0, false);
    unified->ApplyPropertiesToBlock();
    // Even after the call with false and a fresh application, the block is expected to give (3, 2,
    // 1) rather than the colour seen in colorValue.
    EXPECT_EQ(BlockColor(0, "_EmissionColor"), Color(3, 2, 1));
}

// Entries are applied in list order, and an empty texture wipes what its slot has gathered so far.
// Here RED goes to slot 0, BLUE to slot 1, the empty texture clears slot 0, then 0.9 lands on slot
// 0 and the rock texture on slot 1. Reordering the AddProperty calls changes the result.
TEST_F(UnifiedRendererTest, AnEmptyTextureClearsItsSlotForTheEntriesBeforeIt)
{
    unified->AddProperty("_BaseColor", RED, 0);
    unified->AddProperty("_BaseColor", BLUE, 1);
    MaterialPropertyData* empty = unified->AddProperty<Texture*>("_DetailMap", 0);
    ASSERT_NE(empty, nullptr);
    // The type is passed explicitly because a null texture carries none; TrySetPropertyValue
    // refuses such a value. The pointer to the entry is used before the next AddProperty, which
    // may move the vector's elements.
    ASSERT_TRUE(empty->UpdateValue(static_cast<Texture*>(nullptr), &PropertyType::Of<Texture*>()));
    unified->AddProperty("_Smoothness", 0.9f, 0);
    unified->AddProperty("_BaseMap", &rock, 1);
    unified->ApplyPropertiesToBlock();

    const MaterialPropertyBlock* slot0 = renderer->PropertyBlock(0);
    ASSERT_NE(slot0, nullptr);
    EXPECT_FALSE(slot0->HasColor("_BaseColor")) << "an earlier entry loses its effect";
    EXPECT_EQ(slot0->GetFloat("_Smoothness"), 0.9f) << "a later entry keeps its";
    EXPECT_EQ(BlockColor(1), BLUE) << "other slots are not touched";
    EXPECT_EQ(renderer->PropertyBlock(1)->GetTexture("_BaseMap"), &rock);
}

struct OverlapCase {
    const char* name;
    bool allSlotsFirst;
    // The colour expected on slot 2, the one slot both entries cover.
    Color slot2;
};

class OverlappingEntries : public UnifiedRendererTest, public testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlappingEntries, TheLaterEntryWinsOnTheSlotTheyShare)
{
    const OverlapCase& c = GetParam();
    if (c.allSlotsFirst) {
        unified->AddProperty("_BaseColor", RED, -1);
        unified->AddProperty("_BaseColor", BLUE, 2);
    } else {
        unified->AddProperty("_BaseColor", BLUE, 2);
        // Added last, the entry for all slots overwrites the BLUE already put on slot 2, so that
        // slot ends up RED; in the other order BLUE survives there.
        unified->AddProperty("_BaseColor", RED, -1);
    }
    unified->ApplyPropertiesToBlock();
    EXPECT_EQ(BlockColor(0), RED);
    EXPECT_EQ(BlockColor(1), RED);
    EXPECT_EQ(BlockColor(2), c.slot2);

    // The default slot -1 matches only the entry made for every slot.
    EXPECT_TRUE(unified->HasProperty("_BaseColor"));
    EXPECT_TRUE(unified->HasProperty("_BaseColor", 2));
    // Slot 1 is drawn RED through the -1 entry, yet no entry is made for slot 1 itself: lookups
    // compare the slot number exactly.
    EXPECT_FALSE(unified->HasProperty("_BaseColor", 1));
    EXPECT_EQ(unified->GetPropertyValue<Color>("_BaseColor"), RED);
    EXPECT_EQ(Entries().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Orders, OverlappingEntries,
                         testing::Values(OverlapCase{"AllSlotsFirst", true, BLUE},
                                         OverlapCase{"AllSlotsLast", false, RED}),
                         [](const testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

TEST_F(UnifiedRendererTest, RemovingAnEntryLeavesTheMaterialsValue)
{
    unified->TrySetPropertyValue("_BaseColor", RED, 0);
    unified->TrySetPropertyValue("_Smoothness", 0.1f, 0);

    unified->RemoveProperty("_BaseColor", -1); // another slot: nothing to remove
    EXPECT_EQ(BlockColor(0), RED);
    unified->RemoveProperty("_BaseColor", 0);
    EXPECT_EQ(BlockColor(0), std::nullopt);
    // Removing one entry rebuilds the slot from those that remain, so the smoothness on the same
    // slot survives.
    EXPECT_EQ(renderer->PropertyBlock(0)->GetFloat("_Smoothness"), 0.1f);

    // Only that very entry goes: an equal copy is not in the list.
    const MaterialPropertyData copy = Entries()[0];
    unified->RemoveProperty(copy);
    EXPECT_EQ(Entries().size(), 1u);
    // Passes a reference to the element inside the list, which is what identifies it; the copy
    // above had equal contents but another address.
    unified->RemoveProperty(Entries()[0]);
    EXPECT_TRUE(Entries().empty());
    // With the last entry gone the blocks themselves are removed, not just emptied.
    EXPECT_TRUE(NoBlocks());
}

TEST_F(UnifiedRendererTest, DiscardingOrDestroyingLeavesNoOverrideOnTheRenderer)
{
    unified->TrySetPropertyValue("_BaseColor", RED, -1);
    unified->DiscardAllProperties();
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(NoBlocks());

    unified->TrySetPropertyValue("_BaseColor", RED, -1);
    ASSERT_FALSE(NoBlocks());
    // The renderer outlives the component, so the component has to take its blocks off as it goes.
    // The unified pointer must not be used after this.
    DestroyImmediate(unified);
    EXPECT_TRUE(NoBlocks());
}

// Making room ahead (a crystal does it when it is laid) must leave the
// renderer drawing exactly what the list says, with or without entries.
TEST_F(UnifiedRendererTest, ReservingRoomChangesNothingDrawn)
{
    unified->Reserve(1);
    EXPECT_TRUE(NoBlocks()) << "the room is made with values that must not stay on the renderer";
    EXPECT_TRUE(Entries().empty());

    unified->TrySetPropertyValue("_BaseColor", RED, 1);
    unified->Reserve(2);
    EXPECT_EQ(BlockColor(0), std::nullopt);
    EXPECT_EQ(BlockColor(1), RED);
    EXPECT_EQ(BlockColor(2), std::nullopt);
    for (int slot = 0; slot < 3; ++slot) {
        const MaterialPropertyBlock* block = renderer->PropertyBlock(slot);
        if (!block)
            continue;
        // Looks for leftovers of any name: a block that exists may hold one colour and no floats
        // or vectors.
        EXPECT_TRUE(block->Floats().empty() && block->Vectors().empty()) << "slot " << slot;
        EXPECT_EQ(block->Colors().size(), 1u) << "slot " << slot;
    }
    unified->TrySetPropertyValue("_BaseColor", BLUE, 0);
    EXPECT_EQ(BlockColor(0), BLUE);
    EXPECT_EQ(BlockColor(1), RED);
}

TEST_F(UnifiedRendererTest, MovingAnEntryToAnotherSlotMovesItsOverride)
{
    unified->TrySetPropertyValue("_BaseColor", RED, 0);
    unified->UpdatePropertyMaterialIndex(unified->materialProperties[0], 2);
    // The move rebuilds the blocks by itself, clearing the old slot as well as filling the new
    // one; no separate application is needed.
    EXPECT_EQ(BlockColor(0), std::nullopt);
    EXPECT_EQ(BlockColor(2), RED);
    EXPECT_TRUE(unified->HasProperty("_BaseColor", 2));
}

TEST_F(UnifiedRendererTest, CountsIdenticalEntriesByNameMaterialAndSlot)
{
    unified->AddProperty("_BaseColor", RED, 0);
    // Differs from the stored entry in display name, value and value type, but shares internal
    // name, material name and slot, which are what the comparison uses.
    const MaterialPropertyData probe("Shown", "_BaseColor", "unknown", 0, 0.5f);
    // One match is not enough: the answer turns true once a second matching entry is in the list.
    EXPECT_FALSE(unified->ContainsIdenticalData(probe));
    // Authoring can produce a second one; the API never adds it itself.
    EXPECT_EQ(unified->AddProperty("_BaseColor", BLUE, 0), nullptr);
    unified->materialProperties.push_back(unified->materialProperties[0]);
    EXPECT_TRUE(unified->ContainsIdenticalData(probe));
}

// [SECTION] Failures

TEST_F(UnifiedRendererTest, SettingWithoutAnEntryAndWithoutAddingFails)
{
    // The last argument forbids adding an entry, which turns the automatic addition and its
    // warning into an error and a false result.
    EXPECT_FALSE(unified->TrySetPropertyValue("_BaseColor", RED, 0, false));
    EXPECT_EQ(log.Count(LogLevel::Error, "SceneObject \"Gem\": Unified Renderer: Cannot set property '_BaseColor'"), 1);
    EXPECT_EQ(log.entries.back().context, object->Handle());
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(NoBlocks());
}

TEST_F(UnifiedRendererTest, SettingAnEmptyTextureFailsAndKeepsTheAddedEntry)
{
    unified->TrySetPropertyValue("_BaseColor", RED, 1);
    // Written straight into the entry as a marker: the block shows BLUE if the failing call below
    // rebuilds the blocks and stays RED if it does not.
    unified->materialProperties[0].colorValue = BLUE; // not applied yet

    // Fails halfway: the entry is created first and takes the rock texture from material 0, then
    // the null value is refused.
    EXPECT_FALSE(unified->TrySetPropertyValue("_BaseMap", static_cast<Texture*>(nullptr), 0));
    EXPECT_EQ(log.Count(LogLevel::Error, "the value is empty and names no type"), 1);
    EXPECT_EQ(log.entries.back().context, object->Handle());
    ASSERT_EQ(Entries().size(), 2u);
    EXPECT_EQ(Entries()[1].textureValue, &rock) << "the added entry holds the material's texture";
    EXPECT_EQ(BlockColor(1), RED) << "the blocks are not reapplied";
}

TEST_F(UnifiedRendererTest, AnUnsupportedTypeIsRefusedButTheBlocksAreStillRebuilt)
{
    unified->TrySetPropertyValue("_BaseColor", RED, 1);
    // The same marker, with the opposite outcome: BLUE arrives on slot 1, so this failure does
    // rebuild the blocks.
    unified->materialProperties[0].colorValue = BLUE;

    EXPECT_FALSE(unified->TrySetPropertyValue("_Offset", Vec3(1, 2, 3), 0));
    EXPECT_EQ(log.Count(LogLevel::Error, "Unified Renderer: Unsupported type detected!"), 2)
        << "once when the entry is made, once for the value";
    EXPECT_EQ(Entries()[1].typeName, "Vec3");
    EXPECT_EQ(BlockColor(1), BLUE);
    // Slot 0 may have no block at all, hence the pointer test before the lookup.
    EXPECT_FALSE(renderer->PropertyBlock(0) && renderer->PropertyBlock(0)->HasProperty("_Offset"))
        << "a value of an unsupported type reached the block";
}

TEST_F(UnifiedRendererTest, GettingAsAnotherTypeGivesTheDefault)
{
    unified->TrySetPropertyValue("_BaseColor", RED, 0);
    log.Clear();
    float f = 5;
    EXPECT_FALSE(unified->TryGetPropertyValue("_BaseColor", f, 0));
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Unified Renderer: Property with name '_BaseColor and type float"), 1);
    EXPECT_EQ(log.entries.back().context, unified->Handle());

    // Starts as RED so that Color::Clear() afterwards shows the failed read has reset it.
    Color c = RED;
    EXPECT_FALSE(unified->TryGetPropertyValue("_Missing", c, 0, false));
    EXPECT_EQ(c, Color::Clear());
    EXPECT_EQ(log.Count(LogLevel::Warning, "Property with name '_Missing and type Color"), 1);
    // Neither failed read added an entry: the first found one of another type, the second was told
    // not to add.
    EXPECT_EQ(Entries().size(), 1u);
}

struct BadEntryCase {
    const char* name;
    const char* typeName;
    int slot;
    const char* error;
};

class BadEntry : public UnifiedRendererTest, public testing::WithParamInterface<BadEntryCase> {};

TEST_P(BadEntry, IsSkippedWithAnErrorAndTheOthersStillApply)
{
    const BadEntryCase& c = GetParam();
    MaterialPropertyData bad("Bad", "_Bad", "Gem", c.slot, PropertyValue());
    // Overwritten by hand to give the entry a type name of the case's choosing. The RED below
    // would show on a block if the entry were applied after all.
    bad.typeName = c.typeName;
    bad.colorValue = RED;
    // Goes into the list ahead of the good entry, so BLUE reaches the slots only if the
    // application carries on after the error.
    unified->materialProperties.push_back(bad);
    unified->AddProperty("_BaseColor", BLUE, -1);

    unified->ApplyPropertiesToBlock();
    EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1);
    // Counts by the common prefix, so a second error with other wording would be noticed too.
    EXPECT_EQ(log.Count(LogLevel::Error, "UnifiedRenderer \"Gem\": Unified Renderer: "), 1);
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        EXPECT_EQ(BlockColor(slot), BLUE);
        EXPECT_FALSE(renderer->PropertyBlock(slot)->HasProperty("_Bad")) << "the bad entry reached the block";
    }
    // The application goes on working.
    EXPECT_TRUE(unified->TrySetPropertyValue("_BaseColor", RED, -1));
    EXPECT_EQ(BlockColor(2), RED);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, BadEntry,
    testing::Values(BadEntryCase{"UnknownType", "Colour", -1, "The type 'Colour' of property"},
                    BadEntryCase{"NoType", "", 0, "The type '' of property"},
                    BadEntryCase{"SlotPastTheEnd", "Color", 3, "is for material slot 3, but the renderer has 3"},
                    BadEntryCase{"NegativeSlot", "Color", -2, "is for material slot -2"}),
    [](const testing::TestParamInfo<BadEntryCase>& info) { return std::string(info.param.name); });

// [SECTION] Life cycle

TEST_F(UnifiedRendererTest, AuthoredEntriesApplyWhenTheComponentIsEnabled)
{
    SceneObject* arrow = Make("Arrow");
    // Switched off before the components join, so they are not enabled until the fields have been
    // read.
    arrow->SetActive(false);
    auto* arrowRenderer = arrow->AddComponent<MeshRenderer>();
    arrowRenderer->SetSharedMaterials({&materials[0], &materials[1]});
    auto* arrowUnified = arrow->AddComponent<UnifiedRenderer>();

    // The first entry covers both of the arrow's slots, the second just slot 1, so slot 1 should
    // end with colour and smoothness and slot 0 with colour alone. The second also omits
    // displayName, which reading accepts.
    const nlohmann::json fields = nlohmann::json::parse(R"({
        "materialProperties": [
            {"displayName": "Base", "internalName": "_BaseColor", "materialName": "Arrow", "typeName": "Color",
             "materialId": -1, "colorValue": [1, 0, 0, 1]},
            {"internalName": "_Smoothness", "materialName": "Arrow", "typeName": "float", "materialId": 1,
             "floatValue": 0.75}
        ]})");
    FieldError error;
    ASSERT_TRUE(ReadFields(fields, *arrowUnified, FieldReadContext{}, "/fields", error)) << error.where << error.what;
    EXPECT_FALSE(arrowRenderer->HasPropertyBlock(0));

    // Activation alone applies the entries; reading the fields left the renderer without a block.
    arrow->SetActive(true);
    EXPECT_EQ(arrowRenderer->PropertyBlock(0)->GetColor("_BaseColor"), RED);
    EXPECT_EQ(arrowRenderer->PropertyBlock(1)->GetColor("_BaseColor"), RED);
    EXPECT_EQ(arrowRenderer->PropertyBlock(1)->GetFloat("_Smoothness"), 0.75f);
    EXPECT_FALSE(arrowRenderer->PropertyBlock(0)->HasFloat("_Smoothness"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(UnifiedRendererTest, ASecondOneOnTheSameObjectIsRemovedWithoutTouchingTheFirst)
{
    unified->TrySetPropertyValue("_BaseColor", RED, -1);
    auto* second = object->AddComponent<UnifiedRenderer>();
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "UnifiedRenderer \"Gem\": Unified Renderer: the object already has a Unified Renderer"),
              1);
    // The duplicate is still attached until the next step, so a set on it must not reach the
    // renderer it shares with the first.
    second->TrySetPropertyValue("_BaseColor", BLUE, -1);
    EXPECT_EQ(BlockColor(0), RED);

    // The removal is carried out during the step, and must not strip the blocks that belong to the
    // first component.
    Step();
    EXPECT_EQ(object->GetComponent<UnifiedRenderer>(), unified);
    std::vector<UnifiedRenderer*> all;
    object->GetComponents(all);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(BlockColor(0), RED);
}

TEST_F(UnifiedRendererTest, WithoutARendererItSaysSoOnceAndKeepsItsEntries)
{
    SceneObject* bare = Make("Bare");
    auto* lone = bare->AddComponent<UnifiedRenderer>();
    EXPECT_EQ(log.Count(LogLevel::Error, "UnifiedRenderer \"Bare\": Unified Renderer: the object has no renderer"), 1);
    Color read = RED;
    // With no material to read from, the getter still succeeds: it adds an entry holding the
    // type's default, replacing the RED the variable started with.
    EXPECT_TRUE(lone->TryGetPropertyValue("_BaseColor", read, 0));
    EXPECT_EQ(read, Color::Clear());
    EXPECT_TRUE(lone->TrySetPropertyValue("_BaseColor", BLUE, 0));
    EXPECT_EQ(lone->GetPropertyValue<Color>("_BaseColor", 0), BLUE);
    // Switching off and on again must not repeat the complaint, so the count stays at 1.
    lone->SetEnabled(false);
    lone->SetEnabled(true);
    EXPECT_EQ(log.Count(LogLevel::Error, "has no renderer"), 1);
}
