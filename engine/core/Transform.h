#pragma once
// Placement of a scene object: local position, rotation and scale under an
// optional parent, and the ordered children.

#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class SceneObject;

class alignas(32) Transform {
public:
    explicit Transform(SceneObject& owner) : owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& GetObject() const { return owner; }

    Vec3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(Vec3 p) { localPosition = p; }
    Quat LocalRotation() const { return localRotation; }
    void SetLocalRotation(Quat q) { localRotation = q.Normalized(); }
    Vec3 LocalScale() const { return localScale; }
    void SetLocalScale(Vec3 s) { localScale = s; }
    // Degrees, each in [0, 360).
    Vec3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation = Quat::Euler(degrees); }

    Vec3 Position() const { return parent ? parent->TransformPoint(localPosition) : localPosition; }
    void SetPosition(Vec3 world)
    {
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
    int ChildCount() const { return static_cast<int>(children.size()); }
    Transform& Child(int i) const { return *children[static_cast<size_t>(i)]; }
    const std::vector<Transform*>& Children() const { return children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform& Root();
    bool IsChildOf(const Transform& other) const; // itself included
    // Direct or nested child by name; "a/b" walks a path.
    Transform* Find(std::string_view path) const;

private:
    friend class World;
    void SetPositionUnderParent(Vec3 world);

    // The parent link and the position, read together by every position
    // write, come first: with the 32-byte alignment below they always share
    // one cache line.
    SceneObject& owner;
    Transform* parent = nullptr;
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale = Vec3::One();
    std::vector<Transform*> children;
};

} // namespace engine
