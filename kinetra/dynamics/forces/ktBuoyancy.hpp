#pragma once
// Lift and drag of a fluid that fills the half-plane below the horizontal
// line y = offset. The submerged area and its centroid come from the body's
// shapes: whole shapes below the surface, circular caps cut off for circles,
// and the polygons' cached triangles clipped against the surface.

#include "kinetra/common/ktMath.hpp"
#include "kinetra/dynamics/forces/ktForceGenerator.hpp"

namespace kinetra {

class ktBuoyancy : public ktForceGenerator {
public:
    ktBuoyancy(ktBody* body, float density, float linearDrag, float angularDrag, const ktVec2& velocity,
               const ktVec2& normal, float offset);

    void update() override;

    // Clips a triangle of world points against the surface into
    // clippedTriangles; returns how many triangles are wet (below 1: none).
    int clipTriangle(const ktTri2& triangle);

    float density = unset;
    float linearDrag = unset;
    float angularDrag = unset;
    ktVec2 velocity; // of the fluid
    ktVec2 normal;
    float offset = 0.0f; // height of the surface
    // Scratch storage of update.
    ktTri2 clippedTriangles[2];
    ktVec2 crossingPoints[2];

private:
    ktVec2 crossing(const ktVec2& a, const ktVec2& b) const;
};

} // namespace kinetra
