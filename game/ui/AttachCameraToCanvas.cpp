/*
 * Hands the main camera to the canvas beside it each time a game manager announces the start of
 * the game.
 */
#include "game/ui/AttachCameraToCanvas.h"

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "game/flow/GameManager.h"

using namespace engine;

ENGINE_DEFINE_TYPE(AttachCameraToCanvas, DependencyBehaviour)
{
    t.Method<&AttachCameraToCanvas::AttachCamera>("AttachCamera");
}

void AttachCameraToCanvas::OnReassignedGameManager()
{
    if (GameManager* gm = gameManager.Get())
        gm->OnGameStarted.Subscribe([this] { AttachCamera(); }, this);
}

void AttachCameraToCanvas::AttachCamera()
{
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas) {
        Log::Warning(this, "has no canvas on its object");
        return;
    }
    // Looked up when the event fires rather than at subscription, so the canvas gets whichever
    // camera is the main one by then.
    canvas->worldCamera = Camera::Main();
}
