#pragma once
// Moves its object along a closed track at a steady speed while switched on.
//
// - The track is a smooth closed curve through `points` (see TrackCurve), in
//   world space, or in the space of `track` when that object is set (so a
//   track object can be moved or turned as a whole; distances and speed are
//   then in its local units, which differ from world units if it is scaled).
// - Switched on, every frame the place on the track moves by `speed` world
//   units per second of scaled time (a negative speed runs the track
//   backwards), wrapping round the closed track, and the object is put there,
//   turned to face the way it travels when `faceAlongTrack` is set.
// - Switched off, the follower keeps its place on the track and leaves the
//   object alone: whatever else moves or turns it (a look-at swing, say) is
//   not overridden. Switched on again, it carries on from the kept place.
// - On its first frame the place starts at the track point nearest to where
//   the object stands (or at `startDistance` when `startAtNearestPoint` is
//   off); the object is put there only if the follower is on.

#include <vector>

#include "engine/anim/TrackCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class TrackFollower : public Component {
    ENGINE_OBJECT(TrackFollower)
public:
    void SetFollowing(bool on);
    bool IsFollowing() const { return following; }
    // Place on the track in world units from its first point, in [0, length).
    float Distance() const { return distance; }
    // Moves the place at once; the object follows now if the follower is on.
    void SetDistance(float d);
    float TrackLength();
    // World position and direction of travel at a place on the track.
    Vec3 TrackPoint(float d);
    Vec3 TrackDirection(float d);
    // Call after changing `points` at run time.
    void RebuildTrack();

    void OnFirstFrame() override;
    void OnFrame() override;

    std::vector<Vec3> points;        // the track, in `track`'s space or the world's
    Ref<SceneObject> track;          // optional frame of the points
    float speed = 1.0f;              // world units per second
    bool following = true;           // switched on
    bool faceAlongTrack = true;      // turn the object to face its travel
    bool startAtNearestPoint = true; // else start at `startDistance`
    float startDistance = 0.0f;

private:
    const TrackCurve& Curve();
    void Place();

    TrackCurve curve;
    bool built = false;
    float distance = 0.0f;
};

} // namespace engine
