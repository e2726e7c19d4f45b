/*
 * Registers the panel's fields and methods by name and carries out its two buttons. Showing and
 * hiding both go through ToggleControlPanel, with or without a forced state, while deletion goes
 * straight to the shared preference store.
 */
#include "game/debug/ControlPanel.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/persist/PreferenceStore.h"

using namespace engine;

ENGINE_DEFINE_TYPE(ControlPanel, DependencyBehaviour)
{
    t.Field<&ControlPanel::controlPanelHolderTran>("controlPanelHolderTran");
    t.Field<&ControlPanel::controlPanelToggleDuration>("controlPanelToggleDuration").FieldMark("HeaderAttribute:Properties");
    t.Method<&ControlPanel::ToggleControlPanelButton>("ToggleControlPanelButton");
    t.Method<&ControlPanel::DeleteAllPreferencesButton>("DeleteAllPreferencesButton");
    t.Method<&ControlPanel::InitializeControlPanel>("InitializeControlPanel", Access::Private);
}

// Destroys the whole scene object, not just this component.
void ControlPanel::OnFirstFrame() { Destroy(&GetObject()); }

void ControlPanel::ToggleControlPanelButton() { ToggleControlPanel(); }

void ControlPanel::DeleteAllPreferencesButton()
{
    // A refusal is only logged; the button has no other way to report it.
    if (!PreferenceStore::Shared().DeleteAll())
        Log::Error(this, "the preference store refused to delete its keys");
}

void ControlPanel::ToggleControlPanel(std::optional<bool> activeOverride, std::optional<float> durationOverride)
{
    SceneObject* panel = controlPanelHolderTran.Get();
    if (!panel)
        return;
    // Without an override the panel's own flag is inverted. An override wins whatever the current
    // state, so `false` on a hidden panel leaves it hidden.
    const bool target = activeOverride.value_or(!panel->ActiveSelf());
    // The duration is worked out for an animated toggle; the toggle is instant.
    [[maybe_unused]] const float duration = durationOverride.value_or(controlPanelToggleDuration);
    panel->SetActive(target);
}

// `false` here is a given value, not a missing one, so this hides the panel and never flips it.
void ControlPanel::InitializeControlPanel() { ToggleControlPanel(false, 0.0f); }
