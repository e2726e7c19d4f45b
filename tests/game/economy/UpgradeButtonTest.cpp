// A shop button drawn as a raised slab: the pointer's press and release reach
// the slab (it sinks while the finger is down), and only a release that is
// not the app going away buys. On the loop's fixture scene.

#include "support/LoopFixture.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/UpgradeButton.h"
#include "game/mining/Pickaxe.h"
#include "game/ui/UI3D_Button.h"

using namespace engine;

namespace {

class UpgradeButtonTest : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        Load();
        std::vector<UpgradeButton*> buttons;
        world.FindComponents(buttons, true);
        for (UpgradeButton* b : buttons)
            if (b->isTopUpgradeButton)
                head = b;
        ASSERT_TRUE(head);
        SceneObject* slabObject = world.CreateObject("Slab");
        slabObject->GetTransform().SetParent(&head->GetTransform(), false);
        body = slabObject->AddComponent<RectTransform>();
        slab = slabObject->AddComponent<UI3D_Button>();
        slab->ButtonData.buttonDepth = 6;
        slab->ButtonData.bodyImage = slabObject->AddComponent<Image>();
        head->look = slab;
        area->moneyCount = 1000;
        // The panel shown, as in the shop: the slab comes to life raised.
        for (Transform* t = &head->GetTransform(); t; t = t->Parent())
            t->GetObject().SetActive(true);
        Step();
        ASSERT_EQ(body->anchoredPosition.y, 6.0f) << "raised at rest";
    }

    int HeadLevel() const { return shop->pickaxes[static_cast<size_t>(shop->currentPickId)]->GetTopIndex(); }

    UpgradeButton* head = nullptr;
    UI3D_Button* slab = nullptr;
    RectTransform* body = nullptr;
};

} // namespace

TEST_F(UpgradeButtonTest, ThePressSinksTheSlabAndTheReleaseRaisesItAndBuys)
{
    const int level = HeadLevel();
    head->OnPointerDown(PointerEventData{});
    EXPECT_EQ(body->anchoredPosition.y, 0.0f);
    EXPECT_EQ(HeadLevel(), level) << "nothing is bought on the press";
    head->OnPointerUp(PointerEventData{});
    EXPECT_EQ(body->anchoredPosition.y, 6.0f);
    EXPECT_EQ(HeadLevel(), level + 1);
}

TEST_F(UpgradeButtonTest, AReleaseByTheAppGoingAwayRaisesTheSlabAndBuysNothing)
{
    const int level = HeadLevel();
    head->OnPointerDown(PointerEventData{});
    PointerEventData gone;
    gone.cancelled = true;
    head->OnPointerUp(gone);
    EXPECT_EQ(body->anchoredPosition.y, 6.0f);
    EXPECT_EQ(HeadLevel(), level);
}

TEST_F(UpgradeButtonTest, WithoutALookTheButtonStillBuys)
{
    head->look = nullptr;
    const int level = HeadLevel();
    head->OnPointerDown(PointerEventData{});
    head->OnPointerUp(PointerEventData{});
    EXPECT_EQ(HeadLevel(), level + 1);
    EXPECT_EQ(body->anchoredPosition.y, 6.0f) << "a slab not named as the look is left alone";
}
