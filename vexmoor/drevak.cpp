/*
 * Builds a ship from six hull polygons, which the constructor hands to build together with the
 * scale.
 */
#include "vexmoor/drevak.hpp"

namespace vexmoor {

namespace {

// The nose (density 0) collides but adds no mass.
const HullPolygon hull[] = {
    {0.0f, {{42, 49}, {42, -56}, {63, -56}, {70, -49}, {73.5f, -42}, {73.5f, 38.5f}, {70, 45.5f}, {63, 49}}},
    {5.0f, {{-70, -28}, {42, -31.5f}, {42, 24.5f}, {-70, 24.5f}}},
    {5.0f, {{0, 24.5f}, {0, 42}, {-28, 42}, {-28, 24.5f}}},
    {5.0f, {{-70, 42}, {28, 42}, {28, 63}, {-49, 63}}},
    {5.0f, {{0, -31.5f}, {-28, -31.5f}, {-28, -49}, {0, -49}}},
    {5.0f, {{-70, -49}, {-42, -70}, {28, -70}, {28, -49}}},
};

} // namespace

// build is called in the body because scale gets its value only after the Ship base is
// constructed. A hull coordinate of 42 becomes 42 * 0.025 = 1.05.
Drevak::Drevak(kinetra::ktWorld& world) : Ship(world, {500.0f, 0.0f}, {0.0f, 9000.0f}) {
    build({30.0f, 5.0f}, 0.0f, hull, scale);
}

} // namespace vexmoor
