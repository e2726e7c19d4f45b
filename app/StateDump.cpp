/*
 * Builds one JSON document from the played scenes and the preference store, then writes it to a
 * file in one go. DumpState looks up one component of each kind through FindFirst, turns their
 * fields into JSON with the small helpers above it, and adds keys in the order they should appear,
 * since ordered_json keeps insertion order. A missing game manager, balance, miner or stack
 * becomes null, whereas a missing zone is left out of "zones". WriteStateDump only adds the file
 * handling around that text.
 */
#include "StateDump.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/camera/Screen.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/ChangingArea.h"
#include "game/economy/Money.h"
#include "game/economy/Stacking.h"
#include "game/economy/UpgradePub.h"
#include "game/flow/GameManager.h"
#include "game/mining/Gem.h"
#include "game/mining/MineManager.h"
#include "game/mining/Mineral.h"
#include "game/mining/MovementButton.h"
#include "game/mining/Pickaxe.h"
#include "game/mining/PlayerController.h"
#include "game/persistence/InternalConstants.h"

using nlohmann::ordered_json;

namespace {

// An object without a scene is rejected, as is one in a template store. Unlike app::IsPlayedScene,
// this does not ask whether the scene is loaded.
bool InPlay(const engine::SceneObject& o)
{
    const engine::Scene* s = o.GetScene();
    return s && s->IsValid() && !s->IsTemplateStore();
}

// Takes the first match in the order the world lists them; null tells DumpState to write null or
// leave the section out.
template <class T>
T* FindFirst(engine::World& world)
{
    std::vector<T*> found;
    world.FindComponents(found, true);
    for (T* c : found)
        if (InPlay(c->GetObject()))
            return c;
    return nullptr;
}

// Keeps the world's order, which decides which of two buttons with the same name Buttons reports.
template <class T>
std::vector<T*> FindAll(engine::World& world)
{
    std::vector<T*> found, live;
    world.FindComponents(found, true);
    for (T* c : found)
        if (InPlay(c->GetObject()))
            live.push_back(c);
    return live;
}

// A float as its shortest decimal form (6.9, not 6.900000095367432).
ordered_json Number(float f)
{
    char buf[32];
    // to_chars gives the shortest digits that read back as the same float, and parsing those
    // digits as a double drops the float's rounding tail that a plain cast would carry into the
    // JSON. The buffer is larger than any float needs in this form, so the error code is not
    // looked at.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, end, d);
    return d;
}

std::string MineralName(const Gem* gem)
{
    // "?" stands for both a null gem and a gem without a mineral, so either still counts as a
    // crystal.
    return gem && gem->mineral ? gem->mineral->Name() : std::string("?");
}

// Crystals by mineral, in name order.
ordered_json CountByMineral(const std::vector<const Gem*>& gems)
{
    // The map does the sorting, because ordered_json would keep the order of first appearance:
    // gems named B, A, B come out as A: 1, B: 2.
    std::map<std::string, int> counts;
    for (const Gem* g : gems)
        ++counts[MineralName(g)];
    ordered_json out = ordered_json::object();
    for (const auto& [name, n] : counts)
        out[name] = n;
    return out;
}

std::string KindName(PickaxeTypes::Pickaxe kind)
{
    // A value without an entry in the enum's table falls through to its number as text.
    for (const auto& e : engine::EnumInfo<PickaxeTypes::Pickaxe>::entries)
        if (e.value == static_cast<int>(kind))
            return e.name;
    return std::to_string(static_cast<int>(kind));
}

// A reflected field read by class and field name, so the dump does not
// depend on a class that a build may not have.
const engine::FieldInfo* FieldOf(const engine::TypeInfo& type, const char* name)
{
    return type.FindField(name);
}

ordered_json Tutorial(engine::World& world)
{
    // The class is looked up by name at run time; when it is not registered, the tutorial is
    // written as null.
    const engine::TypeInfo* type = engine::TypeRegistry::Get().FindType("TutorialManager");
    if (!type)
        return nullptr;
    for (const auto& o : world.Objects()) {
        if (!InPlay(*o))
            continue;
        for (const auto& c : o->Components()) {
            if (!c->IsA(*type))
                continue;
            ordered_json t = ordered_json::object();
            const engine::FieldInfo* stage = FieldOf(*type, "tutorialStage");
            const engine::FieldInfo* finished = FieldOf(*type, "tutorialFinished");
            // The kind is checked before Get<int> reads the field, so a field that is missing or
            // has another type only drops its key.
            if (stage && stage->type.kind == engine::ValueKind::Int)
                t["stage"] = stage->Get<int>(c.get());
            if (finished && finished->type.kind == engine::ValueKind::Bool)
                t["finished"] = finished->Get<bool>(c.get());
            return t;
        }
    }
    return nullptr;
}

// A laid-out rectangle as left, top, width, height in screen pixels from the
// top left corner (where a screen point presses it).
ordered_json ScreenRect(const engine::RectTransform& rect)
{
    engine::Vec2 corners[4];
    rect.GetScreenCorners(corners);
    // Taking the smallest and largest coordinates makes the result independent of the order of the
    // corners. They count up from the bottom, so the top edge is flipped: on a screen 1200 high,
    // corners from y 50 to 150 give top 1200 - 150 = 1050 and height 100.
    float left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
    for (const engine::Vec2& c : corners) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        bottom = std::min(bottom, c.y);
        top = std::max(top, c.y);
    }
    const float height = static_cast<float>(engine::Screen::Height());
    return {Number(left), Number(height - top), Number(right - left), Number(top - bottom)};
}

// The movement button as the player sees it: whether a pointer or the space
// bar holds it, and where it is, as last laid out.
ordered_json MoveButtonState(engine::World& world)
{
    MovementButton* button = FindFirst<MovementButton>(world);
    if (!button)
        return nullptr;
    ordered_json out = {{"held", button->IsHeld()}};
    // Without a RectTransform the "rect" key is left out, while "held" is still written.
    if (const auto* rect = button->GetObject().GetComponent<engine::RectTransform>())
        out["rect"] = ScreenRect(*rect);
    return out;
}

// The buttons on screen now, by their object's name (the first of a name).
ordered_json Buttons(engine::World& world)
{
    ordered_json out = ordered_json::object();
    for (engine::Button* b : FindAll<engine::Button>(world)) {
        const engine::SceneObject& o = b->GetObject();
        const auto* rect = o.GetComponent<engine::RectTransform>();
        // Buttons that are off are skipped before their name is taken, so an inactive one cannot
        // hide a later active one of the same name.
        if (!b->IsActiveAndEnabled() || !rect || out.contains(o.Name()))
            continue;
        out[o.Name()] = {{"interactable", b->IsInteractable()}, {"rect", ScreenRect(*rect)}};
    }
    return out;
}

} // namespace

std::string DumpState(engine::World& world)
{
    namespace Keys = InternalConstants::PreferenceKeys;
    engine::PreferenceStore& prefs = engine::PreferenceStore::Shared();
    ordered_json doc;
    doc["format"] = 1;
    doc["frame"] = world.time.frameCount;
    doc["screen"] = {{"width", engine::Screen::Width()}, {"height", engine::Screen::Height()}};

    GameManager* game = FindFirst<GameManager>(world);
    if (game) {
        const int state = static_cast<int>(game->CurrentGameState());
        // Starts as the number, which stays when no entry of the enum matches the state.
        std::string name = std::to_string(state);
        for (const auto& e : engine::EnumInfo<GameState>::entries)
            if (e.value == state)
                name = e.name;
        doc["gameState"] = name;
    } else {
        doc["gameState"] = nullptr;
    }

    ChangingArea* area = FindFirst<ChangingArea>(world);
    doc["money"] = area ? Number(area->moneyCount) : ordered_json(nullptr);

    PlayerController* miner = FindFirst<PlayerController>(world);
    UpgradePub* shop = FindFirst<UpgradePub>(world);
    ordered_json pickaxe = ordered_json::object();
    if (miner) {
        pickaxe["kind"] = KindName(miner->pickaxe);
        pickaxe["reach"] = {{"x", Number(miner->mineDistanceX)}, {"z", Number(miner->mineDistanceZ)}};
        // "top" and "bot" appear only while the miner has a pickaxe setter; "kind" and "reach"
        // need just the miner.
        if (miner->pickaxeSetter) {
            pickaxe["top"] = miner->pickaxeSetter->GetTopIndex();
            pickaxe["bot"] = miner->pickaxeSetter->GetBotIndex();
        }
    }
    doc["pickaxe"] = miner ? pickaxe : ordered_json(nullptr);
    if (miner) {
        const engine::Vec3 p = miner->GetTransform().Position();
        // The inner list holds plain numbers rather than key and value pairs, so it becomes a JSON
        // array of x, y, z.
        doc["miner"] = {{"position", {Number(p.x), Number(p.y), Number(p.z)}},
                        {"moving", miner->isMoving},
                        {"mining", miner->isMining}};
    } else {
        doc["miner"] = nullptr;
    }

    Stacking* stack = FindFirst<Stacking>(world);
    if (stack) {
        std::vector<const Gem*> gems;
        ordered_json order = ordered_json::array();
        // Empty references are kept here and show up as "?", so "crystals" has as many items as
        // "entries" says and keeps the order of gemList.
        for (const auto& ref : stack->gemList) {
            gems.push_back(ref.Get());
            order.push_back(MineralName(ref.Get()));
        }
        doc["stack"] = {{"entries", stack->gemList.size()}, {"limit", stack->gemLimit}, {"crystals", order}};
    } else {
        doc["stack"] = nullptr;
    }

    ordered_json zones = ordered_json::object();
    if (MineManager* mine = FindFirst<MineManager>(world)) {
        std::vector<const Gem*> gems;
        // Empty references are skipped here, unlike in the stack, so "crystals" equals the sum of
        // the counts in "byMineral".
        for (const auto& ref : mine->gems)
            if (ref)
                gems.push_back(ref.Get());
        zones["mine"] = {{"crystals", gems.size()}, {"byMineral", CountByMineral(gems)}};
    }
    if (area) {
        std::vector<const Gem*> inCart;
        // The cart's content is whatever gems sit under gemParent; without a parent the list stays
        // empty and the cart is written as 0.
        if (engine::SceneObject* parent = area->gemParent.Get()) {
            std::vector<Gem*> found;
            parent->GetComponentsInChildren(found, true);
            inCart.assign(found.begin(), found.end());
        }
        int bundles = 0, value = 0;
        for (Money* m : FindAll<Money>(world)) {
            // A bundle kept switched off for a later sale lies nowhere.
            if (!m->GetObject().ActiveInHierarchy())
                continue;
            ++bundles;
            // Sums values, not bundles: active bundles worth 5 and 10 give moneyBundles 2 and
            // moneyInBundles 15.
            value += m->value;
        }
        zones["sell"] = {{"cart", inCart.size()},
                         {"cartByMineral", CountByMineral(inCart)},
                         {"unloading", area->isUnloading},
                         {"moneyBundles", bundles},
                         {"moneyInBundles", value}};
    }
    if (shop)
        zones["shop"] = {{"panelOpen", shop->panelHasOpend}, {"currentPickId", shop->currentPickId}};
    doc["zones"] = zones;

    doc["tutorial"] = Tutorial(world);
    doc["moveButton"] = MoveButtonState(world);
    doc["buttons"] = Buttons(world);

    // What the next run starts from.
    ordered_json stored = ordered_json::object();
    // Read from the preference store rather than the live components, with 0 for a key that was
    // never stored; "money" further up is the live balance.
    stored["CurrentMoney"] = prefs.GetInt(Keys::CurrentMoneyInt, 0);
    stored["CurrentLevelIndex"] = prefs.GetInt(Keys::CurrentLevelIndexInt, 0);
    stored["PickaxeIndex"] = prefs.GetInt("PickaxeIndex", 0);
    ordered_json levels = ordered_json::object();
    if (shop) {
        // Unlike the three values above, the levels come from the shop's pickaxe objects, so
        // without a shop this stays an empty object. Null slots are skipped, and pickaxes sharing
        // a name share one key, where the last one wins.
        for (Pickaxe* p : shop->pickaxes) {
            if (!p)
                continue;
            levels[p->Name()] = {{"top", p->GetTopIndex()}, {"bot", p->GetBotIndex()}};
        }
    }
    stored["levels"] = levels;
    doc["stored"] = stored;
    return doc.dump(2) + "\n";
}

bool WriteStateDump(engine::World& world, const std::string& path)
{
    // The text is complete before the file is opened, because opening with trunc empties what was
    // there.
    const std::string text = DumpState(world);
    // Binary mode keeps each newline a single byte on every platform, so the bytes do not depend
    // on the system.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out << text;
    // Flushing here brings out a failure of the buffered write, such as a full disk, while it can
    // still be reported; the stream's destructor would swallow it.
    if (!out || !out.flush()) {
        engine::Log::Error("--dump-state: cannot write \"{}\"", path);
        return false;
    }
    return true;
}
