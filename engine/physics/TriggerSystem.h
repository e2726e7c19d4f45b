#pragma once
// Trigger detection: once per physics step, after every component's physics
// step, the enter, stay and leave hooks for each pair of overlapping
// colliders of which at least one is a trigger.
//
// What a player can rely on:
// - A pair is two colliders on different objects (colliders on one object
//   never pair), at least one of them a trigger, whose world boxes overlap
//   (see BoxCollider; boxes that only touch count as overlapping).
// - Enter comes in the first step in which the pair overlaps; stay in every
//   following step in which it still overlaps (not in the enter step); leave
//   in the first step in which it no longer does.
// - Each hook goes to every live component (enabled, on an active object,
//   first frame run, not being destroyed) of both objects, the collider's own
//   included. `other` is the collider on the other object: read its tag from
//   `other.GetObject()`. The object of the collider created first hears first.
// - Within a step every leave comes first, then the enters and stays of the
//   current pairs, ordered by the creation order of their colliders, so the
//   same input replays the same calls.
// - A collider that is disabled, or whose object is deactivated, leaves its
//   pairs at the next step: the live components of both objects get the
//   leave, which on a deactivated object means only the other side hears it.
//   Switched back on before that step, nothing is reported.
// - A collider that is destroyed, or whose object is, leaves its pairs at
//   once, inside the destruction: the other object gets the leave while
//   `other` can still be read (it reports IsDestroying(); do not keep it);
//   the destroyed side gets nothing. A pair whose enter was never delivered
//   ends without a word.
//
// Broad phase: a uniform grid over world X and Z whose cells are twice the
// median box, so that a step costs the same per collider however wide the
// field. Each box sits in the cell of its low corner; a box that spans at
// most two cells each way can only meet boxes of its own cell and the eight
// around it, and the ones that span more look up the cells they cover. The
// boxes are kept sorted by cell from step to step (most stay in their cell,
// so the usual step repairs a nearly sorted list), which lays every cell's
// boxes, and the next row's, side by side in memory. Narrow phase: oriented
// boxes. Buffers are kept, so a steady step allocates nothing.

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/OrientedBox.h"

namespace engine {

class BoxCollider;
class Component;
class SceneObject;

class TriggerSystem : public WorldSystem {
public:
    explicit TriggerSystem(World& world);

    // Called by a collider when it is created.
    void Add(BoxCollider& collider);
    // One detection pass with its hooks (what each physics step runs).
    void Detect();

    // The two colliders are inside each other as of the last step.
    bool AreInside(const BoxCollider& a, const BoxCollider& b) const;
    size_t ColliderCount() const;
    size_t PairCount() const;

    void OnAfterPhysicsStep(World&) override { Detect(); }
    void OnComponentDestroyed(Component& component) override;

private:
    enum class Hook { Enter, Stay, Leave };

    // One per collider, in no order; the collider knows its place.
    struct Proxy {
        BoxCollider* collider = nullptr; // null once destroyed, until the next step
        // The collider's object and creation index, kept here so that a
        // candidate pair is told apart without reading the colliders.
        const SceneObject* object = nullptr;
        uint64_t creation = 0;
    };
    // A box as the broad phase sees it: its world bounds and its cell. The
    // bounds' fourth lane tells triggers from solid boxes (see Meet).
    struct alignas(16) Entry {
        float min[4];
        float max[4];
        uint64_t cell; // of its low corner, row after row
        uint32_t proxy;
        uint32_t turned; // its place in `turned`, or NOT_TURNED
    };
    static constexpr uint32_t NOT_TURNED = UINT32_MAX;
    // The centre and half extents of a box along the world's axes.
    struct Placement {
        Vec3 center, halfExtents;
    };
    struct Pair {
        BoxCollider* a = nullptr; // the collider created first
        BoxCollider* b = nullptr;
        uint64_t keyA = 0, keyB = 0;
        uint32_t proxyA = 0, proxyB = 0; // places in `proxies` as of the last step
        // Which objects have been told of the enter: 1 = a's, 2 = b's.
        uint8_t told = 0;
        bool Alive() const { return a != nullptr; }
        bool operator<(const Pair& o) const { return keyA != o.keyA ? keyA < o.keyA : keyB < o.keyB; }
    };

    void RemoveDestroyed();
    void Refresh();
    void Place();
    void Sweep();
    void SweepLarge();
    static bool Meet(const Entry& a, const Entry& b);
    // Adds the pair of these two boxes, whose bounds meet, to `found` if it is one.
    void Narrow(const Entry& a, const Entry& b);
    OrientedBox BoxOf(const Entry& e) const;
    void Merge();
    void Dispatch();
    // Calls `hook` on the live components of `receiver` with `other`, as long
    // as `pair` stays alive.
    void Notify(SceneObject& receiver, BoxCollider& other, Hook hook, const Pair& pair);
    void Compact();
    // Fills `pairsOfProxy` for the pairs as they are now, unless it is still current.
    void IndexPairs();

    std::vector<Proxy> proxies;
    std::vector<uint32_t> remap; // a compaction's new place of each proxy
    // This step's boxes, by proxy: the bounds (minX infinite for a collider
    // taking no part) and, for the narrow phase, the box itself: its centre
    // and extents if it lies along the world's axes (most do), else whole.
    std::vector<Entry> fresh;
    std::vector<Placement> placements;
    std::vector<OrientedBox> turned;
    float cellSize = 0;         // 0 until the first step with boxes
    float inverseCell = 1;
    std::vector<float> extents; // a sample of the boxes' sizes
    // Every proxy, in the order of the step before: by cell, then the large
    // ones and those taking no part.
    std::vector<uint32_t> order;
    std::vector<Entry> sorted; // the boxes that span at most two cells each way, by cell
    std::vector<Entry> large;  // the others
    std::vector<uint32_t> idle; // proxies taking no part in this step
    std::vector<Pair> pairs;    // current pairs, sorted by key
    std::vector<Pair> found;    // this step's overlaps
    std::vector<Pair> next;
    std::vector<Pair> ended;    // pairs whose leave is due this step
    std::vector<uint32_t> pairCount; // per proxy, its pairs as of the last step (at most)
    // Each proxy's places in `pairs`, then in `ended` (marked by ENDED), in
    // list order: a destroyed collider reaches its own pairs only. Built at
    // the first destruction after the lists change; places hold until then,
    // as ended pairs are only marked (the lists are compacted once a step).
    static constexpr uint32_t ENDED = 1u << 31;
    std::vector<uint32_t> pairsOfProxyStart; // one per proxy, and one more
    std::vector<uint32_t> pairsOfProxy;
    std::vector<uint32_t> pairsOfProxyFill;
    bool pairsIndexed = false;
    std::vector<std::vector<ObjectHandle>> receivers; // one buffer per nesting depth
    int depth = 0;
    int busy = 0;               // dispatching, or inside a destruction
    bool anyRemoved = false;
};

} // namespace engine
