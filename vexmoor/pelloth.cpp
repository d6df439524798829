/*
 * Builds a ship from three hull polygons, scaled in the constructor body once scale has its value.
 */
#include "vexmoor/pelloth.hpp"

namespace vexmoor {

namespace {

// The second and third pieces each share an edge with the first.
const HullPolygon hull[] = {
    {5.0f, {{42, 14}, {-28, 21}, {-28, -28}, {42, -21}}},
    {5.0f, {{42, 14}, {70, 14}, {-49, 63}, {-70, 63}, {-28, 21}}},
    {5.0f, {{-28, -28}, {-70, -63}, {-49, -63}, {70, -21}, {42, -21}}},
};

} // namespace

Pelloth::Pelloth(kinetra::ktWorld& world) : Ship(world, {500.0f, 0.0f}, {0.0f, 5000.0f}) {
    build({20.0f, 15.0f}, 1.5707964f, hull, scale);
}

} // namespace vexmoor
