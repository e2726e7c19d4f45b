/*
 * Takes each crystal from its placement to its holder and keeps the slot counters in step with the
 * list. AddToStack saves the counters, lets StackRules::Place change them and sends the crystal
 * flying; the flight then ends in Landed or CancelPlacement. One saved set of counters and one
 * in-flight reference serve all placements, so a flight has to end before the next AddToStack. The
 * unload goes the other way through GiveBackSlot, which moves counters and list together.
 */
#include "game/economy/Stacking.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/anim/DampedTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "game/economy/StackingPoint.h"
#include "game/mining/Gem.h"
#include "game/mining/Mineral.h"
#include "game/ui/UiManager.h"

using namespace engine;

ENGINE_DEFINE_TYPE(Stacking, ServiceDependencyBehaviour<Stacking>)
{
    t.Field<&Stacking::dUiManager>("dUiManager").Dependency();
    t.Field<&Stacking::stackingPoint>("stackingPoint");
    t.Field<&Stacking::stackingPointSc>("stackingPointSc");
    t.Field<&Stacking::rig>("rig");
    t.Field<&Stacking::offsetX>("offsetX");
    t.Field<&Stacking::offsetZ>("offsetZ");
    t.Field<&Stacking::maxPerRaw>("maxPerRaw");
    t.Field<&Stacking::gemLimit>("gemLimit");
    t.Field<&Stacking::dampedTransform>("dampedTransform");
    t.Field<&Stacking::leftPos>("leftPos").Private().RunTime();
    t.Field<&Stacking::rightPos>("rightPos").Private().RunTime();
    t.Field<&Stacking::stackPosition>("stackPosition").Private().RunTime();
    t.Field<&Stacking::stackCount>("stackCount").RunTime();
    t.Field<&Stacking::zCount>("zCount").RunTime();
    t.Field<&Stacking::addToCountAfterStack>("addToCountAfterStack").Private().RunTime();
    t.Field<&Stacking::wobbleLines>("wobbleLines");
    t.Field<&Stacking::dampedTransforms>("dampedTransforms");
    t.Field<&Stacking::gemList>("gemList").RunTime();
    t.Method<&Stacking::WobbleObject>("WobbleObject");
    t.Method<&Stacking::GetSides>("GetSides");
}

namespace {
// Without a live stacking point the component's own transform becomes the stack's origin, so
// callers get a usable transform in either case.
Transform& PointOf(const Ref<SceneObject>& point, Component& self)
{
    SceneObject* o = point.Get();
    return o ? o->GetTransform() : self.GetTransform();
}
} // namespace

std::span<const StackRules::Entry> Stacking::Entries()
{
    // Clearing keeps the capacity, so the buffer is refilled without a new allocation while it is
    // large enough. The returned span views this buffer and holds only until the next call.
    entryScratch.clear();
    for (const Ref<Gem>& ref : gemList) {
        StackRules::Entry e;
        if (const Gem* g = ref.Get()) {
            e.isLarge = g->mineral && g->mineral->isLarge;
            e.stackHeight = g->mineral ? g->mineral->stackHeight : 0.0f;
            e.height = g->GetTransform().Position().y;
        }
        // An entry is added even for a dead reference, with default values, so index i here is
        // index i in gemList. AddToStack relies on that when it uses fillAfter as a list position.
        entryScratch.push_back(e);
    }
    return entryScratch;
}

void Stacking::GetSides()
{
    Transform& point = PointOf(stackingPoint, *this);
    const Vec3 p = point.Position();
    const Vec3 r = point.Right();
    leftPos = p - r * offsetX;
    rightPos = p + r * offsetX;
}

void Stacking::OnCreate() { ReserveForLimit(); }

void Stacking::ReserveForLimit()
{
    // A negative limit counts as 0. The extra entry leaves room for a large crystal that crosses
    // the limit: with gemLimit 20 the room is 21, enough for 19 entries plus its two.
    const size_t room = static_cast<size_t>(std::max(gemLimit, 0)) + 1;
    if (gemList.capacity() >= room && entryScratch.capacity() >= room && rowSlots.capacity() >= room)
        return;
    gemList.reserve(room);
    entryScratch.reserve(room);
    rowSlots.reserve(room);
}

void Stacking::AddToStack(Gem* gem)
{
    if (!gem)
        return;
    ReserveForLimit();
    Transform& point = PointOf(stackingPoint, *this);
    gem->GetTransform().SetParent(&point, true);
    GetSides();

    inFlight = gem;
    // Saved before Place runs, because Counters() hands out references and Place changes these
    // very members. Of rowSlots only the length is kept, so a cancel can drop added rows but not
    // restore altered ones.
    beforeInFlight = {stackCount, zCount, addToCountAfterStack, rowSlots.size()};
    const bool large = gem->mineral && gem->mineral->isLarge;
    const float height = gem->mineral ? gem->mineral->stackHeight : 0.0f;
    const StackRules::Placement placement =
        StackRules::Place(Counters(), maxPerRaw, Entries(), large, height, point.Position().y);
    // Only a hole filler is listed now; fillAfter 3 puts it at index 4 and moves later entries up.
    // With fillAfter at -1 the crystal is left off the list until it lands.
    if (placement.fillAfter >= 0)
        gemList.insert(gemList.begin() + placement.fillAfter + 1, gem);

    Vec3 base = point.Position();
    bool isRight = true;
    switch (placement.side) {
    case StackRules::Side::Centre:
        isRight = true;
        break;
    case StackRules::Side::Left:
        base = leftPos;
        isRight = false;
        break;
    case StackRules::Side::Right:
        base = rightPos;
        isRight = true;
        break;
    }
    // The placement's height is already a world height (the stack point's, or
    // a landed crystal's plus stack heights): the column base gives the side
    // and the row, not a second height.
    stackPosition = base + Vec3{0, placement.height - base.y, 0} - point.Forward() * (offsetZ * zCount);
    // With base.y 1.0 and placement.height 1.6 the sum adds 0.6 and ends at 1.6. zCount is read
    // after Place, so a crystal that opens a row already flies to that row: with offsetZ 0.3 and
    // zCount 2 it goes 0.6 back.
    gem->MoveToPoint(stackPosition, isRight);
    stackPosition = Vec3::Zero();
    UpdateGemCountOnUI();
}

int Stacking::CrystalCount() const
{
    int n = 0;
    const Gem* previous = nullptr;
    for (const Ref<Gem>& ref : gemList) {
        const Gem* g = ref.Get();
        // A large crystal's two entries stand one after the other.
        if (g && g != previous)
            ++n;
        previous = g;
    }
    // A hole filler is in flight and in the list at once, so it is added here only when the loop
    // has not counted it. A list of A, A, B with C flying gives 3.
    if (const Gem* flying = inFlight.Get(); flying && !CheckIfStacked(flying))
        ++n;
    return n;
}

void Stacking::UpdateGemCountOnUI()
{
    if (UiManager* ui = dUiManager.Get())
        ui->OnCrystalUpdate(CrystalCount());
}

void Stacking::Landed(Gem* gem)
{
    // Another crystal's landing leaves the current flight alone, and a null one merely refreshes
    // the counter.
    if (gem && inFlight == gem)
        inFlight = nullptr;
    UpdateGemCountOnUI();
}

bool Stacking::HasLanded(const Gem* gem) const { return CheckIfStacked(gem) && inFlight != gem; }

bool Stacking::CancelPlacement(Gem* gem)
{
    if (!gem || inFlight != gem)
        return false;
    inFlight = nullptr;
    // Removes every entry of the crystal; one that was not listed yet changes nothing here.
    std::erase(gemList, Ref<Gem>(gem));
    // The counters are put back by hand, on purpose, and not through
    // GiveBackSlot: a cancelled flight never touches the rows, where the
    // unload's give-back would step back a row at the start of one.
    stackCount = beforeInFlight.stackCount;
    zCount = beforeInFlight.zCount;
    addToCountAfterStack = beforeInFlight.addToCountAfterStack;
    if (rowSlots.size() > beforeInFlight.rowSlots)
        rowSlots.resize(beforeInFlight.rowSlots);
    UpdateGemCountOnUI();
    return true;
}

bool Stacking::CheckIfStacked(const Gem* gemToCheck) const
{
    return std::any_of(gemList.begin(), gemList.end(), [gemToCheck](const Ref<Gem>& g) { return g == gemToCheck; });
}

void Stacking::WobbleObject()
{
    if (gemList.empty())
        return;
    // Two entries share a level, counted over the whole list: 5 entries give (5 + 1) / 2 - 1 = 2,
    // and 6 give 2 as well.
    const int level = StackRules::HolderIndex(static_cast<int>(gemList.size()));
    Gem* top = gemList.back().Get();
    if (!top)
        return;
    // Done before the parent changes, so that no tween begun under the old parent carries on under
    // the holder.
    Tweens::Complete(top->GetTransform(), false);
    StackingPoint* point = stackingPointSc.Get();
    SceneObject* holder = nullptr;
    // Ten holders cover levels 0 to 9, thus 20 entries. A 21st gives level 10, finds no holder and
    // ends in the warning.
    if (point && level >= 0 && static_cast<size_t>(level) < point->holders.size())
        holder = point->holders[static_cast<size_t>(level)].Get();
    if (!holder) {
        Log::Warning(this, "no holder for stack level {}; the crystal stays on the stack point", level);
        return;
    }
    top->GetTransform().SetParent(&holder->GetTransform(), true);
}

void Stacking::StepBackRow() { StackRules::StepBackRow(Counters(), maxPerRaw); }

void Stacking::GiveBackSlot(Gem* gem)
{
    StackRules::GiveBackSlot(Counters(), maxPerRaw);
    // Only the first matching entry goes, so a large crystal needs two calls to leave the list,
    // one for each of its slots.
    auto it = std::find(gemList.begin(), gemList.end(), Ref<Gem>(gem));
    if (it != gemList.end())
        gemList.erase(it);
}
