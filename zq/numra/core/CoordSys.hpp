#pragma once
// A coordinate system: an origin in 16.16 fixed point and a rotation. Its
// users add toFixed results to the origin component by component.

#include "zq/numra/core/LinearAlgebra.hpp"

#include <cstdint>

namespace zq::numra::core {

struct CoordSys {
    Vector<std::int32_t, 3> origin; // x, y, z in 16.16 fixed point
    quat rotation;

    static const CoordSys identity;
};

inline constinit const CoordSys CoordSys::identity{{0, 0, 0}, {0, 0, 0, 1}};

} // namespace zq::numra::core
