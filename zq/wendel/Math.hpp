#pragma once
// Rectangles: the clip rectangle type and its two operations.

#include <cfloat>
#include <cstring>

#include "zq/numra/core/LinearAlgebra.hpp"

namespace zq::wendel {

using vec2 = zq::numra::core::vec2;
using vec4 = zq::numra::core::vec4;

// Corners in window coordinates; the GUI's y axis points down. The default
// value is Rect::none(): no rectangle at all, and as a clip, no clipping.
struct Rect {
    vec2 min{FLT_MAX, FLT_MAX};
    vec2 max{-FLT_MAX, -FLT_MAX};

    static Rect none() { return Rect{}; }
    // True when all 16 bytes equal those of Rect::none().
    bool isNone() const {
        const Rect n;
        return std::memcmp(this, &n, sizeof(Rect)) == 0;
    }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
};

static_assert(sizeof(Rect) == 16);

// The rectangle with these corners, not normalised.
inline Rect makeRect(vec2 min, vec2 max) { return Rect{min, max}; }

// Larger minimum and smaller maximum per axis; the result may be empty
// (minimum >= maximum) and is not repaired.
inline Rect intersection(const Rect& a, const Rect& b) {
    Rect r;
    r.min.x = b.min.x > a.min.x ? b.min.x : a.min.x;
    r.min.y = b.min.y > a.min.y ? b.min.y : a.min.y;
    r.max.x = b.max.x < a.max.x ? b.max.x : a.max.x;
    r.max.y = b.max.y < a.max.y ? b.max.y : a.max.y;
    return r;
}

} // namespace zq::wendel
