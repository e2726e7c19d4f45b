#pragma once
// Base of everything a handle can point at (scene objects, components, data
// assets), and the handle itself.

#include <compare>
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

struct TypeInfo;

// Index 0 is the empty handle. A slot's generation moves on when its object
// dies, so an old handle to a reused slot reads as empty.
struct ObjectHandle {
    uint32_t index = 0;
    uint32_t generation = 0;

    bool operator==(const ObjectHandle&) const = default;
    auto operator<=>(const ObjectHandle&) const = default;
};

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static const TypeInfo& StaticType();
    virtual const TypeInfo& Type() const;

    virtual const std::string& Name() const { return name; }
    virtual void SetName(std::string newName) { name = std::move(newName); }

    ObjectHandle Handle() const { return handle; }
    // Unique for the run; never reused.
    uint64_t InstanceId() const { return instanceId; }

    // Resolves a handle; null once the object is gone. Inline: every handle
    // read in a frame (references, tween targets) comes through here.
    static Object* Resolve(ObjectHandle h);
    static bool IsAlive(ObjectHandle h) { return Resolve(h) != nullptr; }
    // Objects destroyed so far: while it stands still, every handle that
    // resolved still does.
    static uint64_t DestroyedCount();

    // True for TypeInfo checks (class or any base, interfaces excluded).
    bool IsA(const TypeInfo& type) const;

protected:
    Object();

private:
    ObjectHandle handle;
    uint64_t instanceId;
    std::string name;
};

namespace detail {
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};
// The table behind every handle; slot 0 stays empty so that a zero handle
// never resolves. Owned by Object.cpp, which keeps these two up to date.
extern ObjectSlot* objectSlots;
extern uint32_t objectSlotCount;
extern uint64_t objectsDestroyed;
} // namespace detail

inline uint64_t Object::DestroyedCount() { return detail::objectsDestroyed; }

inline Object* Object::Resolve(ObjectHandle h)
{
    if (h.index == 0 || h.index >= detail::objectSlotCount)
        return nullptr;
    const detail::ObjectSlot& slot = detail::objectSlots[h.index];
    return slot.generation == h.generation ? slot.object : nullptr;
}

// The untyped part of a reference; reflection reads and writes it.
class RefBase {
public:
    ObjectHandle Handle() const { return handle; }
    // Used by reflection, which checks the type before it stores.
    void SetHandle(ObjectHandle h) { handle = h; }
    void Reset() { handle = {}; }
    Object* GetObject() const { return Object::Resolve(handle); }

protected:
    ObjectHandle handle;
};

// A reference that reads as empty once its target is destroyed.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { handle = target ? static_cast<const Object*>(target)->Handle() : ObjectHandle{}; }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.Get())
    {
    }

    T* Get() const { return static_cast<T*>(Object::Resolve(handle)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return handle == o.handle; }
    bool operator==(const T* o) const { return Get() == o; }

};

} // namespace engine
