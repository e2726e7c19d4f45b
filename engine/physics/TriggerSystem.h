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
// Broad phase: the bounds are kept sorted along world X between steps (the
// usual step sorts nearly sorted data). A few hundred colliders are swept
// along X; more go into a uniform grid over world X and Z, its cells thrice
// the median box, hashed, so that a step costs the same per collider however
// wide the field (boxes that would cover many cells are checked against every
// box). Narrow phase: oriented boxes. Buffers are kept, so a steady step
// allocates nothing.

#include <cstdint>
#include <unordered_map>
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
    // From this many live colliders on, the grid takes over from the sweep.
    static constexpr size_t GRID_FROM = 512;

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

    struct Proxy {
        BoxCollider* collider = nullptr;
        // The collider's object and creation index, kept here so that a
        // candidate pair is told apart without reading the colliders.
        const SceneObject* object = nullptr;
        uint64_t creation = 0;
        OrientedBox box;
        uint32_t pairs = 0; // in `pairs` as of the last step, at most
        bool live = false;
    };
    // A proxy's bounds, in one compact array, so rejecting a candidate never
    // touches the proxies.
    struct SortKey {
        float minX, maxX, minY, maxY, minZ, maxZ;
        uint32_t proxy;
        uint32_t trigger;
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
        bool SameKey(const Pair& o) const { return keyA == o.keyA && keyB == o.keyB; }
    };

    // A live box's cells along X and Z, first and last.
    struct Box {
        int32_t x0 = 0, x1 = 0, z0 = 0, z1 = 0;
        bool large = false;
    };
    // A box in one of its cells, with its bounds and first cell at hand.
    struct CellEntry {
        float minX, maxX, minY, maxY, minZ, maxZ;
        int32_t x, z;   // the cell
        int32_t x0, z0; // the box's first cell
        uint32_t key;   // into `bounds`
        uint32_t trigger;
        uint32_t bucket;
    };

    void Refresh();
    void Sweep();
    void SortAlongX();
    void SweepAlongX();
    void SweepGrid();
    // Adds the pair of these two boxes to `found` if it is one.
    void TestPair(const SortKey& a, const SortKey& b);
    void Merge();
    void Dispatch();
    // Calls `hook` on the live components of `receiver` with `other`, as long
    // as `pair` stays alive.
    void Notify(SceneObject& receiver, BoxCollider& other, Hook hook, const Pair& pair);
    void Compact();
    // Fills `pairsOfProxy` for the pairs as they are now, unless it is still current.
    void IndexPairs();

    std::vector<Proxy> proxies; // one per collider, in no order
    std::unordered_map<const BoxCollider*, uint32_t> proxyOf; // place in `proxies`
    std::vector<SortKey> bounds; // one per proxy, in the same order
    size_t liveCount = 0;        // proxies taking part in this step
    std::vector<SortKey> order;  // the sweep's: by minX, the proxies not taking part last
    // The grid's buffers, kept from step to step.
    std::vector<float> extents;
    std::vector<Box> boxes;
    std::vector<CellEntry> cells;
    std::vector<CellEntry> bucketed;
    std::vector<uint32_t> bucketStart;
    std::vector<uint32_t> bucketFill;
    std::vector<uint32_t> large;
    std::vector<uint32_t> spatial; // every proxy, in the order of the buckets of the step before
    std::vector<uint32_t> idle;    // proxies taking no part in this step
    std::vector<Pair> pairs;    // current pairs, sorted by key
    std::vector<Pair> found;    // this step's overlaps
    std::vector<Pair> next;
    std::vector<Pair> ended;    // pairs whose leave is due this step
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
