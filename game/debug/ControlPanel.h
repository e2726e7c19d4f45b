#pragma once
// The developer control panel: a show/hide toggle and a button that deletes
// every stored preference. Placed in a scene, it removes its own object on
// its first frame, so it never appears in play; its buttons are bound in the
// authored UI.

#include <optional>

#include "engine/core/Object.h"
#include "game/core/DependencyBehaviour.h"

namespace engine {
class SceneObject;
}

class ControlPanel : public DependencyBehaviour {
    ENGINE_OBJECT(ControlPanel)
public:
    // Shows a hidden panel, hides a shown one.
    void ToggleControlPanelButton();
    // Deletes every key of the preference store: progress, settings and the
    // save document. The running game keeps what it holds in memory.
    void DeleteAllPreferencesButton();

    void OnFirstFrame() override;

    engine::Ref<engine::SceneObject> controlPanelHolderTran; // the panel shown and hidden
    float controlPanelToggleDuration = 0.5f;                 // seconds; the toggle is instant for now

private:
    // Sets the panel to `activeOverride`, or flips it without one.
    void ToggleControlPanel(std::optional<bool> activeOverride = std::nullopt,
                            std::optional<float> durationOverride = std::nullopt);
    void InitializeControlPanel();
};
