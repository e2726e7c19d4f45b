#include "engine/core/Object.h"

#include "engine/core/TypeInfo.h"

#include <cassert>
#include <vector>

namespace engine {

namespace {

using Slot = detail::ObjectSlot;

// Never destroyed: objects kept in other static tables (loaded data assets)
// are freed at exit in an order no one controls, and each one's destructor
// still needs its slot.
std::vector<Slot>& Slots()
{
    static std::vector<Slot>* const slots = new std::vector<Slot>(1);
    return *slots;
}
uint32_t freeHead = 0;
uint64_t nextInstanceId = 1;

void Publish(std::vector<Slot>& slots)
{
    detail::objectSlots = slots.data();
    detail::objectSlotCount = static_cast<uint32_t>(slots.size());
}

} // namespace

namespace detail {
ObjectSlot* objectSlots = nullptr;
uint32_t objectSlotCount = 0;
uint64_t objectsDestroyed = 0;
} // namespace detail

Object::Object() : instanceId(nextInstanceId++)
{
    auto& slots = Slots();
    uint32_t index;
    if (freeHead != 0) {
        index = freeHead;
        freeHead = slots[index].nextFree;
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back({});
        Publish(slots);
    }
    slots[index].object = this;
    handle = {index, slots[index].generation};
}

Object::~Object()
{
    auto& slots = Slots();
    Slot& slot = slots[handle.index];
    assert(slot.object == this);
    slot.object = nullptr;
    slot.generation++;
    ++detail::objectsDestroyed;
    slot.nextFree = freeHead;
    freeHead = handle.index;
}

bool Object::IsA(const TypeInfo& type) const { return Type().IsSubclassOf(type); }

const TypeInfo& Object::StaticType()
{
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = "Object";
        t.fullName = "Object";
        t.isAbstract = true;
        return t;
    }();
    return info;
}

const TypeInfo& Object::Type() const { return StaticType(); }

} // namespace engine
