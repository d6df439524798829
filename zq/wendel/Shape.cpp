/*
 * Describes an axis-aligned box for drawing and hit tests; polygon and edges both walk it from (0,
 * 0) down the left side, along the bottom and up the right.
 */
#include "zq/wendel/Shape.hpp"

namespace zq::wendel {

void Rectangle::polygon(vec2 size, const std::function<void(std::span<const vec2>)>& out) const {
    const vec2 points[4] = {vec2(0.0f, 0.0f), vec2(0.0f, size.y), vec2(size.x, size.y), vec2(size.x, 0.0f)};
    // The span refers to the local array, so out must use the points before it returns.
    out(points);
}

void Rectangle::edges(vec2 size, const std::function<void(vec2 from, vec2 to)>& out) const {
    const vec2 a(0.0f, 0.0f), b(0.0f, size.y), c(size.x, size.y), d(size.x, 0.0f);
    out(a, b);
    out(b, c);
    out(c, d);
    out(d, a);
}

bool Rectangle::contains(vec2 size, vec2 point) const {
    // Written so that a NaN coordinate fails every comparison and is outside.
    return point.x >= 0.0f && point.x < size.x && point.y >= 0.0f && point.y < size.y;
}

std::unique_ptr<Shape> Rectangle::dup() const { return std::make_unique<Rectangle>(); }

} // namespace zq::wendel
