#pragma once
// A widget's outline for drawing and hit tests. The size is always passed
// in, never stored.

#include <functional>
#include <memory>
#include <span>

#include "zq/wendel/Math.hpp"

namespace zq::wendel {

class Shape {
public:
    virtual ~Shape() = default;

    // Calls out once with the outline's points.
    virtual void polygon(vec2 size, const std::function<void(std::span<const vec2>)>& out) const = 0;
    // Calls out once per edge of the outline.
    virtual void edges(vec2 size, const std::function<void(vec2 from, vec2 to)>& out) const = 0;
    // Whether point, relative to the top-left corner, lies inside.
    virtual bool contains(vec2 size, vec2 point) const = 0;
    virtual std::unique_ptr<Shape> dup() const = 0;
};

// The axis-aligned box from (0, 0) to the size; left and top edges are
// inside, right and bottom edges outside.
class Rectangle : public Shape {
public:
    void polygon(vec2 size, const std::function<void(std::span<const vec2>)>& out) const override;
    void edges(vec2 size, const std::function<void(vec2 from, vec2 to)>& out) const override;
    bool contains(vec2 size, vec2 point) const override;
    std::unique_ptr<Shape> dup() const override;
};

} // namespace zq::wendel
