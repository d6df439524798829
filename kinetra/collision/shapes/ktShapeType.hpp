#pragma once
// The kinds of collision shape. The value indexes the contact factory's table.

#include <cstdint>

namespace kinetra {

enum ktShapeType : int32_t {
    undefinedShape = -1,    // a base definition until a subclass sets its type
    circleShape = 0,        // ktCircle
    polygonShape = 1,       // ktPolygon
    edgeShape = 2,          // ktEdge
    fluidParticleShape = 3, // ktFluidParticle
};

// Number of concrete shape types (0 .. shapeTypeCount - 1).
inline constexpr int32_t shapeTypeCount = 4;

} // namespace kinetra
