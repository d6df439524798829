#pragma once
// Narrow phase of circles (and of the point-like fluid particle) against
// circles and polygons. Each shape is placed by its body's current
// transform; manifold normals point from the first shape to the second.

#include "kinetra/dynamics/ktWorldCallbacks.hpp"

namespace kinetra {

class ktCircle;
class ktPolygon;
class ktFluidParticle;

// Writes the point's position, separation and id; its impulses stay as they were.
void collideCircles(ktManifold& manifold, const ktCircle* circle1, const ktCircle* circle2);
// The same, with the point's reference side always 0.
void collidePolygonAndCircle(ktManifold& manifold, const ktPolygon* polygon, const ktCircle* circle);

// Whether the particle lies in the circle; when it does, penetration
// (pointing against normal) and normal are written.
bool collideCircleAndParticle(const ktCircle* circle, const ktFluidParticle* particle, ktVec2& penetration,
                              ktVec2& normal);
// Whether the particle lies in the polygon; when it does, the normal of the
// nearest face and the penetration below it are written.
bool collidePolygonAndParticle(const ktPolygon* polygon, const ktFluidParticle* particle, ktVec2& penetration,
                               ktVec2& normal);

} // namespace kinetra
