/*
 * Draws the physics world with immediate-mode OpenGL. drawFrame sets up the camera from zoom and
 * viewCenter and then runs the passes that the settings switch on, later ones on top. The passes
 * walk the world's lists and hand positions to small drawing helpers. Helpers that take a
 * DrawColor set the colour themselves; drawCircle, drawSegmentBetweenCircles and drawSpring use
 * the current one, so their callers must have set it.
 */
#include "vexmoor/render.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "kinetra/collision/nbody/ktBroadPhase.hpp"
#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktEdge.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "kinetra/dynamics/forces/ktBungee1.hpp"
#include "kinetra/dynamics/forces/ktBungee2.hpp"
#include "kinetra/dynamics/forces/ktBuoyancy.hpp"
#include "kinetra/dynamics/forces/ktSpring1.hpp"
#include "kinetra/dynamics/forces/ktSpring2.hpp"
#include "kinetra/dynamics/joints/ktDistanceJoint.hpp"
#include "kinetra/dynamics/joints/ktLineJoint.hpp"
#include "kinetra/dynamics/joints/ktPrismaticJoint.hpp"
#include "kinetra/dynamics/joints/ktPulleyJoint.hpp"
#include "kinetra/dynamics/joints/ktRevoluteJoint.hpp"
#include "zq/brenn/GLConsts.hpp"
#include "zq/brenn/GLWrap.hpp"

namespace vexmoor {

using namespace zq::brenn;
using kinetra::ktTransform;

namespace {

constexpr float pi = 3.14159265358979323846f;
// Passed to drawCircle as the start angle to ask for a circle without a radius line.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

constexpr DrawColor staticColor{0.5f, 0.9f, 0.5f};
constexpr DrawColor sleepingColor{0.5f, 0.5f, 0.9f};
constexpr DrawColor selectColor{0.0f, 0.5f, 1.0f};
constexpr DrawColor bodyColor{0.9f, 0.9f, 0.9f};
constexpr DrawColor coreColor{0.9f, 0.6f, 0.6f};
constexpr DrawColor jointColorStart{0.0f, 0.0f, 1.0f};
constexpr DrawColor bungeeColor{0.5f, 0.5f, 0.0f};
constexpr DrawColor pairColor{0.9f, 0.9f, 0.3f};
constexpr DrawColor worldBoxColor{0.3f, 0.9f, 0.9f};
constexpr DrawColor proxyColor{1.0f, 1.0f, 1.0f};

constexpr int filledCircleSegments = 25;
constexpr float jointCircleRadius = 0.05f;
constexpr int springCoils = 10;
// How far a circle's core outline lies inside its rim.
constexpr float coreInset = 0.04f;

vec2 toVec2(kinetra::ktVec2 v) { return vec2(v.x, v.y); }

// Segments of a circle outline: trunc(r) + 20, at most 32; none for a NaN
// or a hugely negative radius.
int circleSegments(float radius) {
    // The range is checked while the value is still a float, because converting NaN or a huge
    // value to int is undefined. A radius of 7.46 gives 7 + 20 = 27 segments, one of 0.05 gives
    // 20, and 12 or more gives 32.
    const float whole = std::trunc(radius);
    if (whole >= 12.0f) return 32;
    if (whole > -20.0f) return static_cast<int>(whole) + 20;
    return 0;
}

void vertex(const Render::GL& gl, vec2 p) { gl.Vertex2f(p.x, p.y); }

// A half-transparent fan of half the colour's intensity, then the opaque
// outline.
void fillAndOutline(const Render::GL& gl, std::span<const vec2> vertices, DrawColor k) {
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Color4f(0.5f * k.r, 0.5f * k.g, 0.5f * k.b, 0.5f);
    // The fan spreads from the first vertex, so the fill matches the outline for convex shapes.
    withBeginEnd(gl, GL_TRIANGLE_FAN, [&] {
        for (vec2 p : vertices) vertex(gl, p);
    });
    // Blending is on for the fill only; the outline and whatever is drawn next expect it to be
    // off.
    gl.Disable(GL_BLEND);
    gl.Color4f(k.r, k.g, k.b, 1.0f);
    withBeginEnd(gl, GL_LINE_LOOP, [&] {
        for (vec2 p : vertices) vertex(gl, p);
    });
}

// The box of a valid proxy, mapped back from its quantised bounds.
kinetra::ktAABB proxyBox(const kinetra::ktBroadPhase& bp, const kinetra::ktProxy& proxy) {
    kinetra::ktAABB box;
    const kinetra::ktVec2& lower = bp.worldAABB.lowerBound;
    const kinetra::ktVec2& q = bp.quantizationFactor;
    // A proxy stores indices into the bounds array of each axis, not coordinates. The value found
    // there is divided by the quantisation factor and added to the world's lower bound: with a
    // lower bound of -400 and a factor of 80, the value 40000 means -400 + 500 = 100.
    const auto value = [&](int axis, int32_t index) {
        return static_cast<float>(bp.bounds[axis][static_cast<std::size_t>(index)].value);
    };
    box.lowerBound.x = lower.x + value(0, proxy.lowerBounds[0]) / q.x;
    box.lowerBound.y = lower.y + value(1, proxy.lowerBounds[1]) / q.y;
    box.upperBound.x = lower.x + value(0, proxy.upperBounds[0]) / q.x;
    box.upperBound.y = lower.y + value(1, proxy.upperBounds[1]) / q.y;
    return box;
}

// The four corners, counter-clockwise from the lower left.
std::array<vec2, 4> corners(const kinetra::ktAABB& box) {
    const kinetra::ktVec2& l = box.lowerBound;
    const kinetra::ktVec2& u = box.upperBound;
    // The corners follow the edges, so a line loop draws the box and not its diagonals.
    return {vec2(l.x, l.y), vec2(u.x, l.y), vec2(u.x, u.y), vec2(l.x, u.y)};
}

vec2 center(const kinetra::ktAABB& box) {
    return vec2(0.5f * (box.lowerBound.x + box.upperBound.x), 0.5f * (box.lowerBound.y + box.upperBound.y));
}

} // namespace

// The base constructor leaves the world and the ships empty. They are created here, before
// anything can be drawn or steered.
Render::Render(GameSettings& s) : Kestrum(s) { createWorld(); }

void Render::drawCircle(GL gl, vec2 c, float r, bool filled, float startAngle) {
    const int n = circleSegments(r);
    // No segments means nothing to draw, and the step below would divide by zero.
    if (n <= 0) return;
    const float step = 2.0f * pi / static_cast<float>(n);
    const float a0 = std::isnan(startAngle) ? 0.0f : startAngle;
    const auto rim = [&](int i) {
        // For a radius of 0.05 there are 20 segments and the step is 18 degrees. The loops run to
        // n inclusive, so the last point falls on the first and closes the circle.
        const float a = a0 + static_cast<float>(i) * step;
        return vec2(c.x + r * std::cos(a), c.y + r * std::sin(a));
    };
    if (filled) {
        withBeginEnd(gl, GL_TRIANGLE_FAN, [&] {
            vertex(gl, c);
            for (int i = 0; i <= n; ++i) vertex(gl, rim(i));
        });
    }
    withBeginEnd(gl, GL_LINE_STRIP, [&] {
        for (int i = 0; i <= n; ++i) vertex(gl, rim(i));
        // The strip has just returned to the start angle, so one more vertex at the centre draws
        // the radius there.
        if (!std::isnan(startAngle)) vertex(gl, c);
    });
}

void Render::drawFilledCircle(GL gl, vec2 c, float r, vec2 axis, DrawColor k) {
    std::array<vec2, filledCircleSegments> rim;
    for (int j = 0; j < filledCircleSegments; ++j) {
        // 25 points, 14.4 degrees apart. The last one does not repeat the first, because the line
        // loop closes the outline itself.
        const float a = static_cast<float>(j) * 2.0f * pi / static_cast<float>(filledCircleSegments);
        rim[static_cast<std::size_t>(j)] = vec2(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    fillAndOutline(gl, rim, k);
    withBeginEnd(gl, GL_LINES, [&] {
        vertex(gl, c);
        // axis must have length 1 for the line to end on the rim; it makes the circle's rotation
        // visible.
        vertex(gl, c + axis * r);
    });
}

void Render::drawPolygon(GL gl, std::span<const vec2> vertices, DrawColor k) {
    gl.Color3f(k.r, k.g, k.b);
    withBeginEnd(gl, GL_LINE_LOOP, [&] {
        for (vec2 p : vertices) vertex(gl, p);
    });
}

void Render::drawFilledPolygon(GL gl, std::span<const vec2> vertices, DrawColor k) { fillAndOutline(gl, vertices, k); }

void Render::drawPoint(GL gl, vec2 p, float size, DrawColor k) {
    gl.Color3f(k.r, k.g, k.b);
    gl.PointSize(size);
    withBeginEnd(gl, GL_POINTS, [&] { vertex(gl, p); });
    // Point size is OpenGL state, so it goes back to 1 for later points.
    gl.PointSize(1.0f);
}

void Render::drawSegment(GL gl, vec2 p1, vec2 p2, DrawColor k) {
    gl.Color3f(k.r, k.g, k.b);
    withBeginEnd(gl, GL_LINES, [&] {
        vertex(gl, p1);
        vertex(gl, p2);
    });
}

void Render::drawSegmentBetweenCircles(GL gl, vec2 p1, float r1, vec2 p2, float r2) {
    // Coinciding centres give no direction, and normalising a zero vector would divide by zero.
    if (p1.x == p2.x && p1.y == p2.y) return;
    vec2 d = p2 - p1;
    d.normalize();
    withBeginEnd(gl, GL_LINES, [&] {
        // Each end is pulled in by its circle's radius, so the line touches the rims: for centres
        // 1 apart and radii of 0.05 it runs from 0.05 to 0.95.
        vertex(gl, p1 + d * r1);
        vertex(gl, p2 - d * r2);
    });
}

// Draws the body's x axis in red and its y axis in green from its origin, each 0.4 long when the
// columns are unit vectors. The current colour is green afterwards.
void Render::drawTransform(GL gl, const ktTransform& xf) {
    const vec2 p = toVec2(xf.position);
    withBeginEnd(gl, GL_LINES, [&] {
        gl.Color3f(1.0f, 0.0f, 0.0f);
        vertex(gl, p);
        vertex(gl, p + toVec2(xf.R.col1) * 0.4f);
        gl.Color3f(0.0f, 1.0f, 0.0f);
        vertex(gl, p);
        vertex(gl, p + toVec2(xf.R.col2) * 0.4f);
    });
}

// Draws a straight lead over the first and last tenth of the length and a zigzag over the 80
// percent between. For 10 coils the zigzag has 11 points, each one eleventh of that stretch after
// the last.
void Render::drawSpring(GL gl, vec2 a, vec2 b, int coils) {
    const int n = coils + 1;
    const vec2 d = b - a;
    const vec2 step = d * (1.0f / static_cast<float>(n));
    const vec2 along = step * 0.8f;
    const vec2 lead = d * 0.1f;
    // The perpendicular is cut to length 1, so the zigzag is one world unit wide however far the
    // spring is stretched.
    vec2 across(-d.y, d.x);
    across.normalize();
    withBeginEnd(gl, GL_LINE_STRIP, [&] {
        vertex(gl, a);
        vec2 p = a + lead;
        // Half a step along and half a width to the side. Full-width moves in alternating
        // directions then keep the points half a unit from the axis, on one side and the other in
        // turn.
        p = p + (across + along) * 0.5f;
        for (int i = 1; i <= n; ++i) {
            vertex(gl, p);
            p = p + along;
            p = (i % 2 == 1) ? p - across : p + across;
        }
        vertex(gl, b - lead);
        vertex(gl, b);
    });
}

// The type tag decides the static_cast, so each branch may only use the class that belongs to its
// tag. Shapes of other types are not drawn.
void Render::drawShape(GL gl, const kinetra::ktShape& shape, const ktTransform& xf, DrawColor k, bool core) {
    switch (shape.getType()) {
    case kinetra::circleShape: {
        const auto& circle = static_cast<const kinetra::ktCircle&>(shape);
        const vec2 c = toVec2(kinetra::mul(xf, circle.getLocalPosition()));
        const float r = circle.getRadius();
        // The first column of the rotation is the body's x axis, so the line in the circle turns
        // with the body.
        drawFilledCircle(gl, c, r, toVec2(xf.R.col1), k);
        if (core) {
            gl.Color3f(coreColor.r, coreColor.g, coreColor.b);
            drawCircle(gl, c, r - coreInset, false, nan);
        }
        break;
    }
    case kinetra::polygonShape: {
        const auto& polygon = static_cast<const kinetra::ktPolygon&>(shape);
        std::vector<vec2> vertices;
        // These vertices are already in world coordinates, while the core vertices below are local
        // and still need the transform.
        for (kinetra::ktVec2 v : polygon.computeWorldVertices()) vertices.push_back(toVec2(v));
        drawFilledPolygon(gl, vertices, k);
        if (core) {
            std::vector<vec2> coreVertices;
            for (kinetra::ktVec2 v : polygon.getCoreVertices()) coreVertices.push_back(toVec2(kinetra::mul(xf, v)));
            drawPolygon(gl, coreVertices, coreColor);
        }
        break;
    }
    case kinetra::edgeShape: {
        const auto& edge = static_cast<const kinetra::ktEdge&>(shape);
        drawSegment(gl, toVec2(kinetra::mul(xf, edge.getVertex1())), toVec2(kinetra::mul(xf, edge.getVertex2())), k);
        if (core)
            drawSegment(gl, toVec2(kinetra::mul(xf, edge.getCoreVertex1())),
                        toVec2(kinetra::mul(xf, edge.getCoreVertex2())), coreColor);
        break;
    }
    default: break;
    }
}

void Render::drawFrame(vec2i size, GL gl) {
    // An empty viewport (a collapsed widget, a minimised window) shows
    // nothing; its degenerate projection would be an OpenGL error.
    if (size.x <= 0 || size.y <= 0) return;
    const float w = static_cast<float>(size.x);
    const float h = static_cast<float>(size.y);
    const float z = zoom;
    const vec2 c = viewCenter;
    gl.LoadIdentity();
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    // The view reaches w / z to each side of the centre: 800 pixels at zoom 40 show 20 world units
    // either way, so one unit takes 20 pixels, half the zoom.
    gl.gluOrtho2D(-w / z, w / z, -h / z, h / z);
    // The camera shift is part of the projection matrix. That is why drawBodies can reset the
    // modelview matrix after each shape without losing the camera.
    gl.Translatef(-c.x, -c.y, 0.0f);
    gl.MatrixMode(GL_MODELVIEW);
    // Without the depth test, what is drawn later covers what came before.
    gl.Disable(GL_DEPTH_TEST);
    gl.LoadIdentity();
    gl.Clear(GL_COLOR_BUFFER_BIT);

    if (settings.drawShapes) drawBodies(gl);
    if (settings.drawJoints) {
        // Force generators are drawn only along with the joints, since they use the colour the
        // joint pass ends with.
        const DrawColor jointColor = drawJoints(gl);
        if (settings.drawForceGenerators) drawForceGenerators(gl, jointColor);
    }
    if (settings.drawPairs) drawPairs(gl);
    drawWorldBox(gl);
    if (settings.drawProxyBoxes) drawProxyBoxes(gl);
}

void Render::drawBodies(GL gl) {
    for (kinetra::ktBody* body = world->getBodyList(); body; body = body->next) {
        for (kinetra::ktShape* shape = body->getShapeList(); shape; shape = shape->getNext()) {
            bool draw = true;
            DrawColor color = bodyColor;
            // The first match decides: static, then sleeping, then user data. A sleeping body that
            // carries a Select therefore shows the sleeping colour.
            if (body->isStatic)
                color = staticColor;
            else if (body->isSleeping())
                color = sleepingColor;
            else if (body->userData) {
                // An awake, movable body whose user data is not a live Select is left out.
                draw = Select::isSelect(body->userData);
                color = selectColor;
            }
            if (draw) drawShape(gl, *shape, body->transform, color, settings.drawCoreShapes);
            gl.LoadIdentity();
            gl.Flush();
        }
    }
}

void Render::drawJointCircle(GL gl, vec2 c) { drawCircle(gl, c, jointCircleRadius, false, nan); }

DrawColor Render::drawJoints(GL gl) {
    gl.Color3f(jointColorStart.r, jointColorStart.g, jointColorStart.b);
    gl.LineWidth(1.0f);
    // Turns to bungeeColor at the first distance joint and stays so. It colours the crossbars of
    // pulleys later in the list and, through the return value, the buoyancy lines.
    DrawColor jointColor = jointColorStart;
    const float r = jointCircleRadius;
    for (kinetra::ktJoint* joint = world->getJointList(); joint; joint = joint->getNext()) {
        // The list holds base pointers, so casts find the kind of joint. Kinds not named here draw
        // nothing.
        if (dynamic_cast<kinetra::ktDistanceJoint*>(joint)) {
            jointColor = bungeeColor;
            const vec2 a1 = toVec2(joint->getWorldAnchor1());
            const vec2 a2 = toVec2(joint->getWorldAnchor2());
            drawJointCircle(gl, a1);
            drawJointCircle(gl, a2);
            drawSegmentBetweenCircles(gl, a1, r, a2, r);
        } else if (auto* pulley = dynamic_cast<kinetra::ktPulleyJoint*>(joint)) {
            // The rope is drawn from the first body's anchor up to its fixed point, across to the
            // other fixed point and down to the second body's anchor.
            const vec2 a1 = toVec2(pulley->getWorldAnchor1());
            const vec2 a2 = toVec2(pulley->getWorldAnchor2());
            const vec2 f1 = toVec2(pulley->getFixedAnchor1());
            const vec2 f2 = toVec2(pulley->getFixedAnchor2());
            drawJointCircle(gl, a1);
            drawJointCircle(gl, f1);
            drawSegmentBetweenCircles(gl, a1, r, f1, r);
            drawSegment(gl, f1, f2, jointColor);
            drawJointCircle(gl, f2);
            drawJointCircle(gl, a2);
            drawSegmentBetweenCircles(gl, f2, r, a2, r);
        } else if (dynamic_cast<kinetra::ktRevoluteJoint*>(joint) || dynamic_cast<kinetra::ktPrismaticJoint*>(joint) ||
                   dynamic_cast<kinetra::ktLineJoint*>(joint)) {
            // Drawn as two links, from the first body to the anchor and from there to the second
            // body.
            const vec2 p1 = toVec2(joint->getBody1()->getPosition());
            const vec2 p2 = toVec2(joint->getBody2()->getPosition());
            const vec2 q = toVec2(joint->getWorldAnchor1());
            drawJointCircle(gl, p1);
            drawJointCircle(gl, q);
            drawSegmentBetweenCircles(gl, p1, r, q, r);
            drawJointCircle(gl, p2);
            drawSegmentBetweenCircles(gl, q, r, p2, r);
        }
    }
    return jointColor;
}

void Render::drawForceGenerators(GL gl, DrawColor jointColor) {
    for (kinetra::ktForceGenerator* generator : world->getForceGenerators()) {
        // A bungee also passes the cast to its spring type, so the second cast tells the two apart
        // and picks the drawing style.
        if (auto* spring = dynamic_cast<kinetra::ktSpring1*>(generator))
            drawElastic(gl, toVec2(spring->body->getPosition()), toVec2(spring->anchor),
                        dynamic_cast<kinetra::ktBungee1*>(spring) != nullptr);
        if (auto* spring = dynamic_cast<kinetra::ktSpring2*>(generator))
            drawElastic(gl, toVec2(spring->body->getPosition()), toVec2(spring->otherBody->getPosition()),
                        dynamic_cast<kinetra::ktBungee2*>(spring) != nullptr);
        // The surface is a horizontal line at the height of offset, from -50 to 50.
        if (auto* buoyancy = dynamic_cast<kinetra::ktBuoyancy*>(generator))
            drawSegment(gl, vec2(-50.0f, buoyancy->offset), vec2(50.0f, buoyancy->offset), jointColor);
    }
}

void Render::drawElastic(GL gl, vec2 body, vec2 end, bool bungee) {
    if (bungee) {
        gl.Color3f(bungeeColor.r, bungeeColor.g, bungeeColor.b);
        drawJointCircle(gl, body);
        drawJointCircle(gl, end);
        drawSegmentBetweenCircles(gl, body, jointCircleRadius, end, jointCircleRadius);
    } else {
        // The spring starts at the anchor or other body and ends at this body, in the colour that
        // is current.
        drawSpring(gl, end, body, springCoils);
    }
}

void Render::drawPairs(GL gl) {
    const kinetra::ktBroadPhase& bp = *world->getBroadPhase();
    const kinetra::ktPairManager& pm = bp.pairManager;
    const auto pairSlots = static_cast<int32_t>(pm.pairs.size());
    for (int32_t first : pm.hashTable) {
        // Each hash slot holds the index of the first pair in its chain, and next leads on to the
        // following one. An index below 0 or past the pair array ends the chain, so an empty slot
        // draws nothing.
        for (int32_t i = first; i >= 0 && i < pairSlots; i = pm.pairs[static_cast<std::size_t>(i)].next) {
            const kinetra::ktPair& pair = pm.pairs[static_cast<std::size_t>(i)];
            const auto& proxy1 = bp.proxyPool[static_cast<std::size_t>(pair.proxyId1)];
            const auto& proxy2 = bp.proxyPool[static_cast<std::size_t>(pair.proxyId2)];
            // Joins the middles of the two boxes, not the bodies' positions.
            drawSegment(gl, center(proxyBox(bp, proxy1)), center(proxyBox(bp, proxy2)), pairColor);
        }
    }
}

void Render::drawWorldBox(GL gl) { drawPolygon(gl, corners(world->getBroadPhase()->worldAABB), worldBoxColor); }

void Render::drawProxyBoxes(GL gl) {
    const kinetra::ktBroadPhase& bp = *world->getBroadPhase();
    for (const kinetra::ktProxy& proxy : bp.proxyPool) {
        // An invalid proxy has no bounds to look up, so proxyBox must not be called for it.
        if (!proxy.isValid()) continue;
        drawPolygon(gl, corners(proxyBox(bp, proxy)), proxyColor);
    }
}

} // namespace vexmoor
