#pragma once
// Settings of the authoring tools only; the game never reads them in play.

#include <string>

#include "engine/core/Event.h"
#include "game/core/ConfigurationSO.h"

class EditorSettingsConfig : public ConfigurationSO {
    ENGINE_OBJECT(EditorSettingsConfig)
public:
    static EditorSettingsConfig* FetchMe();

    bool enableQuickDeployBtn = true;
    bool enableOpenConfigBrowserBtn = true;
    bool enableOpenBuildValidatorBtn = true;
    engine::Event<> onPropertyUpdated;

    void OnValidate() override { onPropertyUpdated.Invoke(); }
};

// Marks a method as a button of the authoring tools' toolbar.
struct ToolbarButtonAttribute {
    ToolbarButtonAttribute(int priority, std::string icon, std::string tooltip, std::string guiStyle,
                           std::string condition, bool isLeftSide)
        : priority(priority), icon(std::move(icon)), tooltip(std::move(tooltip)), guiStyle(std::move(guiStyle)),
          condition(std::move(condition)), isLeftSide(isLeftSide)
    {
    }
    int priority;
    std::string icon;
    std::string tooltip;
    std::string guiStyle;
    std::string condition;
    bool isLeftSide;
};
