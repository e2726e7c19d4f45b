#pragma once
// Placement of a scene object: local position, rotation and scale under an
// optional parent, and the ordered children.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class SceneObject;

class alignas(32) Transform {
public:
    explicit Transform(SceneObject& owner) : owner(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& GetObject() const { return owner; }

    Vec3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(Vec3 p)
    {
        NoteWrite();
        localPosition = p;
    }
    Quat LocalRotation() const { return localRotation; }
    void SetLocalRotation(Quat q)
    {
        NoteWrite();
        localRotation = q.Normalized();
    }
    Vec3 LocalScale() const { return localScale; }
    void SetLocalScale(Vec3 s)
    {
        NoteWrite();
        localScale = s;
    }
    // Degrees, each in [0, 360).
    Vec3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees)
    {
        NoteWrite();
        localRotation = Quat::Euler(degrees);
    }

    Vec3 Position() const { return parent ? parent->TransformPoint(localPosition) : localPosition; }
    void SetPosition(Vec3 world)
    {
        NoteWrite();
        if (parent)
            SetPositionUnderParent(world);
        else
            localPosition = world;
    }
    Quat Rotation() const;
    void SetRotation(Quat world);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    // World scale, ignoring any skew a rotated parent with uneven scale gives.
    Vec3 LossyScale() const;
    void SetPositionAndRotation(Vec3 position, Quat rotation);

    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::Up());
    void Translate(Vec3 worldOffset) { SetPosition(Position() + worldOffset); }
    void Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation * Quat::Euler(eulerDegrees)); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }

    Transform* Parent() const { return parent; }
    // Where the position (with the parent link beside it) and the scale sit
    // in memory, for systems that ask for them ahead of a write.
    const void* PositionBytes() const { return &localPosition; }
    const void* ScaleBytes() const { return &localScale; }
    // Keeps the world placement when `worldPositionStays`, otherwise keeps the
    // local values. A parent in another scene moves the object into that scene.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(Tidy().size()); }
    Transform& Child(int i) const { return *Tidy()[static_cast<size_t>(i)]; }
    // Valid until the children change.
    const std::vector<Transform*>& Children() const { return Tidy(); }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform& Root();
    bool IsChildOf(const Transform& other) const; // itself included
    // Direct or nested child by name; "a/b" walks a path.
    Transform* Find(std::string_view path) const;

    // Watching, for code that keeps world positions between frames (a list
    // of thousands it would rather not read again each step): while a
    // transform is watched, every write to it or to any of its ancestors,
    // and every change of their parents, moves WatchedWrites() on. Writes to
    // transforms nobody watches leave it alone. Watches count; an ancestor
    // stays marked after its watched descendants are gone, which only costs
    // their watchers a read they did not need.
    void Watch();
    void Unwatch();
    static uint64_t WatchedWrites() { return watchedWrites.load(std::memory_order_relaxed); }

private:
    friend class World;
    void SetPositionUnderParent(Vec3 world);
    // On every write: one test of a word on the position's cache line.
    void NoteWrite() const
    {
        if (watch != 0) [[unlikely]]
            watchedWrites.fetch_add(1, std::memory_order_relaxed);
    }
    void MarkAncestorsWatched();

    // A child leaves in constant time: its place is emptied and the list
    // closed up at the next read of the children (or once it is more gaps
    // than children), so taking n children away one by one stays linear.
    void AddChild(Transform& child);
    void RemoveChild(Transform& child);
    const std::vector<Transform*>& Tidy() const
    {
        if (gaps != 0) [[unlikely]]
            CloseGaps();
        return children;
    }
    void CloseGaps() const;

    static constexpr uint32_t WATCHED_BELOW = 1; // a descendant is (or was) watched
    static constexpr uint32_t WATCHER = 2;       // one watch of this transform itself
    static inline std::atomic<uint64_t> watchedWrites{0};

    // The parent link and the position, read together by every position
    // write, come first: with the 32-byte alignment below they always share
    // one cache line.
    SceneObject& owner;
    Transform* parent = nullptr;
    Vec3 localPosition;
    uint32_t watch = 0; // WATCHED_BELOW, plus WATCHER per watch
    Quat localRotation;
    Vec3 localScale = Vec3::One();
    uint32_t siblingSlot = 0; // place in the parent's `children`, gaps counted
    // Null where a child left (see Tidy). Its storage comes from, and goes
    // back to, a bank of children lists (Transform.cpp).
    mutable std::vector<Transform*> children;
    mutable uint32_t gaps = 0;
};

} // namespace engine
