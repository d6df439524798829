#pragma once
// Narrow phase of two convex polygons: reference face by greatest
// separation, incident edge clipped to the reference face's side planes.

#include <cstdint>

#include "kinetra/dynamics/ktWorldCallbacks.hpp"

namespace kinetra {

class ktPolygon;

// A working vertex of the clipping: world position and its features.
struct ktClipVertex {
    ktVec2 v;
    ktContactId id;
};

// Each polygon is placed by its body's current transform; the normal points
// from polyA to polyB. All points get the reference face as their id's
// referenceEdge; their impulses stay as they were.
void collidePolygons(ktManifold& manifold, const ktPolygon* polyA, const ktPolygon* polyB);

// Separation of poly2 from face edge1 of poly1.
float edgeSeparation(const ktPolygon* poly1, const ktTransform& T1, int32_t edge1, const ktPolygon* poly2,
                     const ktTransform& T2);
// Greatest separation of poly2 from a face of poly1; edgeIndex is written
// only when the polygons overlap along every face tried.
float findMaxSeparation(int32_t& edgeIndex, const ktPolygon* poly1, const ktTransform& T1, const ktPolygon* poly2,
                        const ktTransform& T2);
// The edge of poly2 most anti-parallel to face edge1 of poly1, as two clip vertices.
void findIncidentEdge(ktClipVertex c[2], const ktPolygon* poly1, const ktTransform& T1, int32_t edge1,
                      const ktPolygon* poly2, const ktTransform& T2);
// Keeps the part of the segment vIn with dot(normal, v) <= offset; returns
// the number of vertices written to vOut (at most 2).
int32_t clipSegmentToLine(ktClipVertex vOut[2], const ktClipVertex vIn[2], const ktVec2& normal, float offset);

} // namespace kinetra
