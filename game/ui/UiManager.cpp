#include "game/ui/UiManager.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "game/economy/UpgradePub.h"
#include "game/mining/MovementButton.h"
#include "game/util/GeneralExtensions.h"

using namespace engine;

ENGINE_DEFINE_TYPE(UiManager, ServiceDependencyBehaviour<UiManager>)
{
    t.Field<&UiManager::dUpgradePub>("dUpgradePub").Dependency();
    t.Field<&UiManager::upgradePanel>("upgradePanel");
    t.Field<&UiManager::coinPanel>("coinPanel");
    t.Field<&UiManager::coinsUI>("coinsUI");
    t.Field<&UiManager::crystalUI>("crystalUI");
    t.Field<&UiManager::mainMovementButton>("mainMovementButton");
    t.Method<&UiManager::OpenPanel>("OpenPanel");
}

void UiManager::OnCoinsUpdate(float newVal)
{
    if (TextLabel* label = coinsUI.Get())
        label->text = GeneralExtensions::ToShorthandMoney(newVal, "", "");
}

void UiManager::OnCrystalUpdate(int newVal)
{
    if (TextLabel* label = crystalUI.Get())
        label->text = std::to_string(newVal);
}

void UiManager::OpenPanel()
{
    if (UpgradePub* pub = dUpgradePub.Get())
        pub->ClosePanel(upgradePanel.Get());
}
