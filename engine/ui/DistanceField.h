#pragma once
// A signed distance field from an anti-aliased coverage image, in time
// linear in its pixels. Each pixel the edge crosses gets a point of the edge
// from its coverage and the coverage's gradient (a straight edge through the
// pixel that covers that much of it); an exact Euclidean distance transform
// finds each pixel's nearest such point, and the distance is measured to it
// and to its neighbours' nearest points. Within a tenth of a pixel of the
// true distance along straight edges, a third on curves, half a pixel
// beside sharp corners.

#include <cstdint>

namespace engine {

// `coverage` is w x h bytes, rows `pitch` apart (0 outside, 255 inside);
// `out` gets w x h bytes, rows w apart: 128 on the edge, 128 / spread more
// for each pixel inside, as much less outside, clamped to 0..255.
void CoverageToDistanceField(const uint8_t* coverage, int w, int h, int pitch, int spread, uint8_t* out);

} // namespace engine
