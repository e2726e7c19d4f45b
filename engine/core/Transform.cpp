/*
 * Composes world placement from the chain of local values on demand, and keeps the parent and
 * children links consistent. Points go to world space by climbing the parents, while the inverse,
 * rotation and scale run from the root down. Removing a child leaves a gap that the next read of
 * the list closes, so slots count as sibling indices only after Tidy. SetParent relinks first,
 * then restores the placement, and updates scene and active state last.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/RoomBank.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// The children lists of transforms that went, for the next parents: objects
// made in play (a template's tree, a parent taking its first child) reuse
// what the objects before them had. Per thread; once the thread's bank is
// gone (transforms of a world in a static, freed at exit), lists go back to
// the allocator.
struct ChildRoom {
    RoomBank<Transform*> bank{512};
    ChildRoom() { bank.Fill(256, 4); }
    ChildRoom(const ChildRoom&) = delete;
    ~ChildRoom();
};
// Kept outside the room, as a plain flag without a destructor, so it can still be read after the
// room is destroyed.
thread_local bool childRoomGone = false;
ChildRoom::~ChildRoom() { childRoomGone = true; }
// Null once this thread's room is gone; callers then fall back on the vector's own allocation.
RoomBank<Transform*>* ChildBank()
{
    if (childRoomGone)
        return nullptr;
    thread_local ChildRoom room;
    return &room.bank;
}

// An axis with a divisor near zero gives 0 instead of infinity, so a parent flattened on one axis
// still yields finite local values.
Vec3 SafeDivide(Vec3 a, Vec3 b)
{
    auto d = [](float x, float y) { return std::fabs(y) > Mathf::EPSILON ? x / y : 0.0f; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}

// Calls `step` for `t`'s ancestors from the root down, then for `t`: the
// order in which world values are composed. No recursion, so a hierarchy of
// any depth fits; only a very deep one needs the heap.
template <class Step>
void FromRootDown(const Transform* t, Step&& step)
{
    constexpr size_t INLINE = 64;
    const Transform* near[INLINE];
    size_t n = 0;
    std::vector<const Transform*> far;
    // Collected from `t` upwards: in a chain of 70 the 64 nearest go to `near` and the 6 topmost
    // to `far`, so `far` is replayed first, backwards.
    for (; t; t = t->Parent()) {
        if (n < INLINE)
            near[n++] = t;
        else
            far.push_back(t);
    }
    for (auto it = far.rbegin(); it != far.rend(); ++it)
        step(**it);
    while (n > 0)
        step(*near[--n]);
}
} // namespace

// Needs a parent; SetPosition checks for one and notes the write beforehand.
void Transform::SetPositionUnderParent(Vec3 world) { localPosition = parent->InverseTransformPoint(world); }

Quat Transform::Rotation() const
{
    if (!parent)
        return localRotation;
    Quat r;
    bool first = true;
    FromRootDown(this, [&](const Transform& t) {
        // The root's rotation is taken as it is, so the default value of `r` does not matter.
        r = first ? t.localRotation : r * t.localRotation;
        first = false;
    });
    return r;
}

void Transform::SetRotation(Quat world)
{
    NoteWrite();
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRotation = (parent ? parent->Rotation().Inverse() * world : world).Normalized();
}

Vec3 Transform::LossyScale() const
{
    if (!parent)
        return localScale;
    Vec3 s;
    bool first = true;
    FromRootDown(this, [&](const Transform& t) {
        s = first ? t.localScale : Vec3::Scale(s, t.localScale);
        first = false;
    });
    return s;
}

void Transform::SetPositionAndRotation(Vec3 position, Quat rotation)
{
    SetPosition(position);
    SetRotation(rotation);
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp)
{
    const Vec3 dir = worldTarget - Position();
    // A target at our own position gives no direction to face, so the rotation is kept.
    if (dir.SqrLength() < Mathf::EPSILON)
        return;
    SetRotation(Quat::LookRotation(dir, worldUp));
}

Vec3 Transform::TransformPoint(Vec3 local) const
{
    Vec3 p = local;
    // Scale, then rotate, then move: x = 1 under scale 2 at position 5, unrotated, becomes 7.
    for (const Transform* t = this; t; t = t->parent)
        p = t->localPosition + t->localRotation * Vec3::Scale(t->localScale, p);
    return p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const
{
    Vec3 p = world;
    FromRootDown(this, [&](const Transform& t) {
        // Undoes the same steps in reverse: 7 less 5, divided by 2, is 1 again.
        p = SafeDivide(t.localRotation.Inverse() * (p - t.localPosition), t.localScale);
    });
    return p;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays)
{
    if (newParent == parent)
        return;
    // A parent inside our own subtree would make a cycle. Without children
    // only we ourselves are in it, which keeps building a deep chain linear.
    if (newParent && (newParent == this || (!children.empty() && newParent->IsChildOf(*this))))
        return;
    NoteWrite();
    Vec3 worldPos, worldScale;
    Quat worldRot;
    // Read while the old parent is still linked; afterwards these would give values under the new
    // one.
    if (worldPositionStays) {
        worldPos = Position();
        worldRot = Rotation();
        worldScale = LossyScale();
    }

    if (parent)
        parent->RemoveChild(*this);
    parent = newParent;
    if (parent)
        parent->AddChild(*this);
    // The new ancestors must carry the mark too, or their writes would not move the counter.
    if (watch != 0)
        MarkAncestorsWatched();

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // A world scale of 6 under a parent scale of 3 gives a local 2.
        localScale = parent ? SafeDivide(worldScale, parent->LossyScale()) : worldScale;
    }
    // Detaching to no parent leaves the object in its current scene.
    if (parent && parent->owner.GetScene() != owner.GetScene())
        owner.SetSceneRecursive(parent->owner.GetScene());
    // Comes last because it can run hooks, which then see the finished links, placement and scene.
    owner.UpdateActiveInHierarchy(parent ? parent->owner.ActiveInHierarchy() : true);
}

void Transform::Watch()
{
    // Steps of 2 leave the low bit alone: two watches plus a watched descendant make 5.
    watch += WATCHER;
    MarkAncestorsWatched();
}

void Transform::Unwatch()
{
    if (watch >= WATCHER)
        watch -= WATCHER;
}

void Transform::MarkAncestorsWatched()
{
    // An ancestor marked already has its own ancestors marked.
    for (Transform* t = parent; t && (t->watch & WATCHED_BELOW) == 0; t = t->parent)
        t->watch |= WATCHED_BELOW;
}

Transform::~Transform()
{
    if (children.capacity() != 0)
        if (RoomBank<Transform*>* bank = ChildBank())
            bank->Give(children);
}

void Transform::AddChild(Transform& child)
{
    if (children.size() == children.capacity()) [[unlikely]] {
        if (RoomBank<Transform*>* bank = ChildBank())
            bank->GrowForOne(children);
    }
    child.siblingSlot = static_cast<uint32_t>(children.size());
    children.push_back(&child);
}

void Transform::RemoveChild(Transform& child)
{
    // Relies on the slot matching the child's place in the list, which each change of the list
    // maintains.
    children[child.siblingSlot] = nullptr;
    ++gaps;
    while (!children.empty() && !children.back()) {
        children.pop_back();
        --gaps;
    }
    // Three gaps in five slots close the list; two in four wait for a read.
    if (gaps > children.size() / 2)
        CloseGaps();
}

void Transform::CloseGaps() const
{
    uint32_t kept = 0;
    for (Transform* c : children)
        if (c) {
            c->siblingSlot = kept;
            children[kept++] = c;
        }
    children.resize(kept);
    gaps = 0;
}

int Transform::SiblingIndex() const
{
    if (!parent)
        return 0;
    // Without this the slot would still count the gaps before it.
    parent->Tidy();
    return static_cast<int>(siblingSlot);
}

void Transform::SetSiblingIndex(int index)
{
    if (!parent)
        return;
    auto& s = parent->children;
    parent->Tidy();
    const size_t from = siblingSlot;
    // Out-of-range indices go to the nearest end: 99 among four siblings means 3.
    const size_t to = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(s.size()) - 1));
    if (from < to)
        std::rotate(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                    s.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    else
        std::rotate(s.begin() + static_cast<std::ptrdiff_t>(to), s.begin() + static_cast<std::ptrdiff_t>(from),
                    s.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    // Moving B from 1 to 3 turns A B C D into A C D B; only slots in that range changed.
    for (size_t i = std::min(from, to); i <= std::max(from, to); ++i)
        s[i]->siblingSlot = static_cast<uint32_t>(i);
}

Transform& Transform::Root()
{
    Transform* t = this;
    while (t->parent)
        t = t->parent;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t; t = t->parent)
        if (t == &other)
            return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const
{
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* c : Tidy()) {
        if (c->owner.Name() != head)
            continue;
        if (slash == std::string_view::npos)
            return c;
        // Siblings may share a name, so when this one lacks the rest of the path the next is
        // tried.
        if (Transform* found = c->Find(path.substr(slash + 1)))
            return found;
    }
    return nullptr;
}

} // namespace engine
