#pragma once
// The game object: the arena controller plus the immediate-mode OpenGL
// drawing of the physics world (outlines and half-transparent fills, the
// world box and, on request, the broad phase's boxes and pairs), seen
// through the camera given by viewCenter and zoom.

#include <span>

#include "kinetra/common/ktMath.hpp"
#include "vexmoor/kestrum.hpp"
#include "zq/brenn/Common.hpp"
#include "zq/numra/core/LinearAlgebra.hpp"

namespace kinetra {
class ktShape;
}

namespace vexmoor {

using zq::numra::core::vec2;
using zq::numra::core::vec2i;

struct DrawColor {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

class Render : public Kestrum {
public:
    using GL = zq::brenn::GL;

    explicit Render(GameSettings& settings);

    // A circle in the current colour; filled adds a fan under the rim, and a
    // start angle that is not NaN adds a radius line at that angle.
    virtual void drawCircle(GL gl, vec2 center, float radius, bool filled, float startAngle);
    // Half-transparent disc, outline and a radius line along axis.
    virtual void drawFilledCircle(GL gl, vec2 center, float radius, vec2 axis, DrawColor color);
    virtual void drawPolygon(GL gl, std::span<const vec2> vertices, DrawColor color);
    // Half-transparent fill and opaque outline.
    virtual void drawFilledPolygon(GL gl, std::span<const vec2> vertices, DrawColor color);
    virtual void drawPoint(GL gl, vec2 point, float size, DrawColor color);
    // Leaves color current.
    virtual void drawSegment(GL gl, vec2 p1, vec2 p2, DrawColor color);
    // The segment p1-p2 in the current colour, cut back by r1 at p1 and by
    // r2 at p2; nothing for coincident points.
    virtual void drawSegmentBetweenCircles(GL gl, vec2 p1, float r1, vec2 p2, float r2);
    // The transform's x axis in red and y axis in green, 0.4 units long.
    virtual void drawTransform(GL gl, const kinetra::ktTransform& transform);
    // A zigzag from a to b in the current colour.
    virtual void drawSpring(GL gl, vec2 a, vec2 b, int coils);
    // One shape by its type, optionally with its core outline.
    virtual void drawShape(GL gl, const kinetra::ktShape& shape, const kinetra::ktTransform& transform, DrawColor color,
                           bool core);
    // The viewport's rendering callback: the whole world for a viewport of
    // size pixels.
    virtual void drawFrame(vec2i size, GL gl);

private:
    void drawBodies(GL gl);
    // Returns the joint colour the joints leave for the force generators.
    DrawColor drawJoints(GL gl);
    void drawForceGenerators(GL gl, DrawColor jointColor);
    // A spring's or bungee's link from its body's origin to its other end:
    // a bungee as two joint circles and a segment, a spring as a zigzag.
    void drawElastic(GL gl, vec2 body, vec2 end, bool bungee);
    void drawPairs(GL gl);
    void drawWorldBox(GL gl);
    void drawProxyBoxes(GL gl);
    void drawJointCircle(GL gl, vec2 center);
};

} // namespace vexmoor
