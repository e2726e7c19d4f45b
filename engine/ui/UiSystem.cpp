/*
 * Lays out the canvases each frame and hands pointer presses to the elements under them. Layout
 * rebuilds the mesh and the hit list together by walking each root canvas's tree, so both hold the
 * same drawing order; the render pass draws the mesh, and Raycast searches the hits backwards for
 * the topmost. Dispatch matches the input's pointers with the presses it has already seen and
 * calls the handlers. Between layouts, pointers are tested against the last one.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/UiRenderer.h"

namespace engine {

UiSystem::UiSystem(World& w) : world(w)
{
    Input& input = Input::Of(world);
    // Dispatch may run several times a frame, from these events and from the platform's; the press
    // records keep a press from being handled twice.
    input.OnReleasedAll.Subscribe([this] { Dispatch(); });
    input.OnFed.Subscribe([this] { Dispatch(); });
    // Room for a busy screen (a panel of prices over the counters), so a
    // frame that shows one does not grow them.
    hits.reserve(64);
    mesh.vertices.reserve(4096);
    mesh.batches.reserve(64);
}

void UiSystem::AddCanvas(Canvas* canvas)
{
    for (const Ref<Canvas>& c : canvases)
        if (c.Get() == canvas)
            return;
    canvases.emplace_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas* canvas)
{
    std::erase_if(canvases, [canvas](const Ref<Canvas>& c) { return c.Get() == canvas || !c; });
}

void UiSystem::OnPlatformEvents(World&) { Dispatch(); }

// Defined here, where UiRenderer is a complete type and can be deleted.
UiSystem::~UiSystem() = default;

void UiSystem::OnAfterLateFrame(World&)
{
    Layout();
    // Tried each frame until a render system exists, then added just once. Layout above runs
    // either way, so pointers work without drawing.
    if (passAdded)
        return;
    // The UI goes on top of the 3D pass of whatever draws the world.
    if (RenderSystem* render = world.FindSystem<RenderSystem>()) {
        render->AddPass(
            [this](GraphicsContext& context) {
                // GL objects belong to one context, so another context needs a renderer of its
                // own. It is made inside the pass, when there is a context to make it with.
                if (!renderer || rendererContext != &context) {
                    renderer = std::make_unique<UiRenderer>(context);
                    rendererContext = &context;
                }
                renderer->Draw(mesh, context.Width(), context.Height());
            },
            100);
        passAdded = true;
    }
}

int UiSystem::DrawCalls() const { return renderer ? renderer->DrawCallsLastFrame() : 0; }

// --- layout

namespace {
// Flattens the 3D transform: the two columns are where the local x and y axes land, with z
// dropped. A quarter turn about z with scale (2, 1) gives (0, 2) and (-1, 0); a turn about y by 60
// degrees halves the width.
Affine2 LocalMap(const Transform& t)
{
    const Vec3 p = t.LocalPosition();
    const Vec3 s = t.LocalScale();
    const Quat q = t.LocalRotation();
    const Vec3 col0 = q * Vec3{s.x, 0, 0};
    const Vec3 col1 = q * Vec3{0, s.y, 0};
    return {col0.x, col0.y, col1.x, col1.y, p.x, p.y};
}

// Has a canvas above it: it is drawn as part of that one.
bool IsNested(const Canvas& canvas)
{
    // The search goes all the way up and passes over disabled canvases, so a canvas under only
    // disabled ones is a root of its own.
    for (const Transform* t = canvas.GetTransform().Parent(); t; t = t->Parent())
        if (const Canvas* c = t->GetObject().GetComponent<Canvas>(); c && c->IsActiveAndEnabled())
            return true;
    return false;
}
} // namespace

void UiSystem::Layout()
{
    mesh.Clear();
    hits.clear();
    order.clear();
    // Dead references go first, as the loop below uses each one without a check.
    std::erase_if(canvases, [](const Ref<Canvas>& c) { return !c; });
    for (const Ref<Canvas>& c : canvases)
        if (c->IsActiveAndEnabled() && !IsNested(*c))
            order.push_back(c.Get());
    // An insertion sort: stable, and unlike std::stable_sort it never
    // allocates (a steady frame allocates nothing); there are few canvases.
    for (size_t i = 1; i < order.size(); ++i)
        for (size_t j = i; j > 0 && order[j - 1]->sortingOrder > order[j]->sortingOrder; --j)
            std::swap(order[j - 1], order[j]);

    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    for (Canvas* canvas : order) {
        const float s = canvas->ScaleFactor();
        Transform& t = canvas->GetTransform();
        // The canvas covers the screen: its centre in the middle, one unit
        // `s` pixels, so its elements' world positions are screen pixels.
        if (!t.Parent()) {
            t.SetLocalPosition({w * 0.5f, h * 0.5f, t.LocalPosition().z});
            t.SetLocalScale({s, s, 1.0f});
            t.SetLocalRotation(Quat::Identity());
        }
        // In canvas units, centred on the origin. For 1920 x 1080 and s = 2 it is (-480, -270)
        // with size 960 x 540, and its corner maps to -480 * 2 + 960 = 0 and -270 * 2 + 540 = 0.
        const Rect rect{-w * 0.5f / s, -h * 0.5f / s, w / s, h / s};
        const Affine2 toScreen{s, 0, 0, s, w * 0.5f, h * 0.5f};
        if (auto* rt = canvas->GetComponent<RectTransform>()) {
            rt->rect = rect;
            rt->toScreen = toScreen;
            rt->laidOut = true;
            rt->writtenPosition = {w * 0.5f, h * 0.5f};
        }
        float alpha = 1.0f;
        bool blocks = true;
        if (const auto* g = canvas->GetComponent<CanvasGroup>(); g && g->Enabled()) {
            alpha = g->alpha;
            blocks = g->blocksRaycasts;
        }
        Graphic* graphic = canvas->GetComponent<Graphic>();
        // Drawn before the children and so behind them. It records no hit, as only Walk does that.
        if (graphic && graphic->IsActiveAndEnabled())
            graphic->Populate(mesh, rect, toScreen, GraphicPass{{}, false, {}, true, alpha});
        for (Transform* child : t.Children())
            Walk(*child, rect, toScreen, alpha, blocks);
    }
}

// Depth first, an object before its children, so children are drawn on top and found first by
// Raycast. alpha and blocks are passed by value: a group's effect reaches its own subtree and not
// its siblings. Nested groups multiply, so 0.5 within 0.5 draws at 0.25.
void UiSystem::Walk(Transform& t, const Rect& parent, const Affine2& parentToScreen, float alpha, bool blocks)
{
    SceneObject& object = t.GetObject();
    if (!object.ActiveInHierarchy())
        return;
    RectTransform* rt = nullptr;
    Graphic* graphic = nullptr;
    bool hasShadow = false;
    // One pass gathers everything, and it ends before anything is drawn, so a group counts
    // wherever it stands in the list. Graphic is matched with IsA because its subclasses count;
    // the first one found is used.
    for (const auto& c : object.Components()) {
        const TypeInfo& type = c->Type();
        if (&type == &RectTransform::StaticType()) {
            rt = static_cast<RectTransform*>(c.get());
        } else if (&type == &CanvasGroup::StaticType()) {
            const auto* g = static_cast<const CanvasGroup*>(c.get());
            if (g->Enabled()) {
                alpha *= g->alpha;
                blocks = blocks && g->blocksRaycasts;
            }
        } else if (&type == &Shadow::StaticType()) {
            hasShadow = hasShadow || c->Enabled();
        } else if (!graphic && c->IsA(Graphic::StaticType())) {
            graphic = static_cast<Graphic*>(c.get());
        }
    }

    // Without a RectTransform, the object takes its parent's rect as its own.
    Rect rect = parent;
    if (rt) {
        const Vec2 amin{parent.x + parent.width * rt->anchorMin.x, parent.y + parent.height * rt->anchorMin.y};
        const Vec2 amax{parent.x + parent.width * rt->anchorMax.x, parent.y + parent.height * rt->anchorMax.y};
        // Someone moved the transform since the last layout (a tween): the
        // anchored position follows.
        const Vec3 local = t.LocalPosition();
        // Before the first layout there is no written position to compare with. After it, a move
        // from 100 to 110 adds 10 to the anchored position, so the placement below arrives at 110
        // instead of undoing the move.
        if (rt->laidOut && (local.x != rt->writtenPosition.x || local.y != rt->writtenPosition.y))
            rt->anchoredPosition =
                rt->anchoredPosition + Vec2{local.x - rt->writtenPosition.x, local.y - rt->writtenPosition.y};
        // The size is the anchors' span plus sizeDelta. In a parent from -50 to 50 with anchors 0
        // and 1, sizeDelta -20 and pivot 0.5, the span is 100, the size 80 and the place 0, so the
        // rect runs from -40 to 40.
        const Vec2 span = amax - amin;
        const Vec2 size = span + rt->sizeDelta;
        const Vec2 place{amin.x + span.x * rt->pivot.x + rt->anchoredPosition.x,
                         amin.y + span.y * rt->pivot.y + rt->anchoredPosition.y};
        if (local.x != place.x || local.y != place.y)
            t.SetLocalPosition({place.x, place.y, local.z});
        // Kept so that the next layout can tell a move made elsewhere from its own.
        rt->writtenPosition = place;
        rect = {-size.x * rt->pivot.x, -size.y * rt->pivot.y, size.x, size.y};
        rt->rect = rect;
    }
    // Reads the transform, so it must follow the SetLocalPosition above.
    const Affine2 toScreen = parentToScreen * LocalMap(t);
    if (rt) {
        rt->toScreen = toScreen;
        rt->laidOut = true;
    }

    if (graphic && graphic->IsActiveAndEnabled()) {
        // Shadows go into the mesh first, so the graphic covers them.
        if (hasShadow) {
            for (const auto& c : object.Components()) {
                if (&c->Type() != &Shadow::StaticType() || !c->Enabled())
                    continue;
                const auto* s = static_cast<const Shadow*>(c.get());
                graphic->Populate(mesh, rect, toScreen,
                                  GraphicPass{s->effectDistance, true, s->effectColor, s->useGraphicAlpha, alpha});
            }
        }
        graphic->Populate(mesh, rect, toScreen, GraphicPass{{}, false, {}, true, alpha});
        if (graphic->raycastTarget && blocks) {
            Hit hit{object.Handle(), {}, rect};
            // A map with no inverse, such as one with zero scale, cannot take a screen point back
            // to the rect, so the element gets no hit.
            if (toScreen.Inverse(hit.fromScreen))
                hits.push_back(hit);
        }
    }
    for (Transform* child : t.Children())
        Walk(*child, rect, toScreen, alpha, blocks);
}

// --- pointers

SceneObject* UiSystem::Raycast(Vec2 screen) const
{
    // Last drawn is topmost, so the search runs from the end. Hits date from the last layout: the
    // handle is resolved anew because the object may have gone or been hidden since. The point is
    // taken into the element's own space, so turned and scaled elements are tested exactly.
    for (size_t i = hits.size(); i-- > 0;) {
        const Hit& h = hits[i];
        auto* object = static_cast<SceneObject*>(Object::Resolve(h.object));
        if (object && object->ActiveInHierarchy() && h.rect.Contains(h.fromScreen.Apply(screen)))
            return object;
    }
    return nullptr;
}

Component* UiSystem::FindHandler(SceneObject* hit)
{
    // Climbs from the hit object to the nearest active handler, so a press on a button's label
    // reaches the button. A null hit gives null.
    for (SceneObject* o = hit; o; o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->GetObject() : nullptr)
        for (const auto& c : o->Components())
            if (c->IsActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get()))
                return c.get();
    return nullptr;
}

void UiSystem::Dispatch()
{
    const Input& input = Input::Of(world);
    const std::vector<PointerState>& pointers = input.Pointers();
    // Presses whose pointer the input no longer lists are done with.
    std::erase_if(presses, [&](const Press& p) {
        return std::none_of(pointers.begin(), pointers.end(),
                            [&](const PointerState& s) { return s.pressSerial == p.serial; });
    });
    // By index: a handler may press or release things while it runs.
    for (size_t i = 0; i < pointers.size(); ++i) {
        // A copy, since a handler may change the list while this one is in use.
        const PointerState p = pointers[i];
        auto rec = std::find_if(presses.begin(), presses.end(), [&](const Press& r) { return r.serial == p.pressSerial; });
        PointerEventData data{p.id, p.position, p.pressPosition, p.cancelled};
        if (rec == presses.end()) {
            if (!p.pressed)
                continue;
            // Aimed where the press began, as the pointer may have moved since. A press already
            // cancelled gets no handler.
            Component* handler = p.cancelled ? nullptr : FindHandler(Raycast(p.pressPosition));
            // Recorded before the handler runs, and even without one, so that a later or nested
            // Dispatch does not take it for a new press.
            presses.push_back({p.id, p.pressSerial, Ref<Component>(handler), false});
            if (handler) {
                data.position = p.pressPosition;
                dynamic_cast<PointerHandler*>(handler)->OnPointerDown(data);
                data.position = p.position;
            }
            // The push, or a nested Dispatch inside the handler, may have moved or removed
            // records, so the old iterator cannot be used.
            rec = std::find_if(presses.begin(), presses.end(), [&](const Press& r) { return r.serial == p.pressSerial; });
            if (rec == presses.end())
                continue;
        }
        // A press and release that arrive together pass straight from down to up in this same
        // round.
        if (!p.released || rec->released)
            continue;
        // Set before the handler is called, so a nested Dispatch does not send the release again.
        rec->released = true;
        Component* handler = rec->handler.Get();
        if (!handler || handler->IsDestroying())
            continue;
        dynamic_cast<PointerHandler*>(handler)->OnPointerUp(data);
        // A click needs the release to lead to the same handler as the press. Sliding from a
        // button's label to its edge still clicks; releasing outside it gives only the up.
        if (!p.cancelled && Object::IsAlive(handler->Handle()) && FindHandler(Raycast(p.position)) == handler)
            dynamic_cast<PointerHandler*>(handler)->OnPointerClick(data);
    }
}

} // namespace engine
