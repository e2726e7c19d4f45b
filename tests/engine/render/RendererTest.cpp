/*
 * Sets, reads back and drops the property blocks that a MeshRenderer keeps for its material slots.
 * Each test starts from an object "Gem" with two shared materials, so slots 0 and 1 exist. Blocks
 * are read back by pointer through PropertyBlock, or into a caller's own block through
 * GetPropertyBlock.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

class RendererTest : public WorldTest {
protected:
    void SetUp() override
    {
        renderer = Make("Gem")->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterials({&first, &second});
    }

    Material first, second;
    MeshRenderer* renderer = nullptr;
};

} // namespace

TEST_F(RendererTest, KeepsACopyOfEachSlotsBlock)
{
    MaterialPropertyBlock block;
    block.SetColor("_BaseColor", Color(1, 0, 0));
    renderer->SetPropertyBlock(block, 1);
    block.SetColor("_BaseColor", Color(0, 1, 0)); // the renderer's copy is not touched

    EXPECT_FALSE(renderer->HasPropertyBlock(0));
    ASSERT_TRUE(renderer->HasPropertyBlock(1));
    EXPECT_EQ(renderer->PropertyBlock(1)->GetColor("_BaseColor"), Color(1, 0, 0));

    MaterialPropertyBlock read;
    read.SetFloat("_Stale", 1);
    // Slot 0 has no block, so reading it must empty the caller's block: `_Stale` may not survive.
    renderer->GetPropertyBlock(read, 0);
    EXPECT_TRUE(read.IsEmpty());
    renderer->GetPropertyBlock(read, 1);
    EXPECT_EQ(read.GetColor("_BaseColor"), Color(1, 0, 0));

    // Setting an empty block takes the slot's block away.
    renderer->SetPropertyBlock(MaterialPropertyBlock(), 1);
    EXPECT_FALSE(renderer->HasPropertyBlock(1));
}

TEST_F(RendererTest, RefusesABlockForASlotItDoesNotHave)
{
    MaterialPropertyBlock block;
    block.SetFloat("_X", 1);
    // Two materials give slots 0 and 1, so -1 and 2 lie just outside at either end. Each refusal
    // logs one error, which makes the 2 counted below.
    for (int slot : {-1, 2}) {
        renderer->SetPropertyBlock(block, slot);
        EXPECT_FALSE(renderer->HasPropertyBlock(slot));
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "Renderer \"Gem\": no material slot"), 2);
}

TEST_F(RendererTest, ABlockOfARemovedSlotDoesNotComeBackWithANewMaterial)
{
    MaterialPropertyBlock block;
    block.SetFloat("_X", 1);
    renderer->SetPropertyBlock(block, 1);
    renderer->SetSharedMaterials({&first});
    EXPECT_EQ(renderer->MaterialCount(), 1);
    EXPECT_EQ(renderer->PropertyBlock(1), nullptr);
    EXPECT_EQ(renderer->GetSharedMaterial(1), nullptr);
    EXPECT_EQ(renderer->GetSharedMaterial(0), &first);

    // Slot 1 exists again here, but the block set before it was removed must stay gone.
    renderer->SetSharedMaterials({&first, &second});
    EXPECT_FALSE(renderer->HasPropertyBlock(1));
}
