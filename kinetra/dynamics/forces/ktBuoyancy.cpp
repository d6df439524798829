/*
 * Sums the wet area of the body's shapes and its area-weighted centre, then turns them into one
 * force at the wet centroid plus a torque. Clipping leaves its pieces in clippedTriangles, which
 * update reads before the next triangle overwrites them. Nothing is applied when the body is
 * practically dry.
 */
#include "kinetra/dynamics/forces/ktBuoyancy.hpp"

#include <cfloat>
#include <cmath>
#include <utility>

#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "kinetra/ktWorld.hpp"

namespace kinetra {

namespace {

// Clipped slivers up to this area add neither area nor moment.
constexpr float minTriangleArea = 1e-5f;

float triangleArea(const ktTri2& t) { return ktAbs(cross(t.b - t.a, t.c - t.a)) * 0.5f; }

// Index order of the cached box: right x, left x, top y, bottom y.
enum { boxRight, boxLeft, boxTop, boxBottom };

} // namespace

ktBuoyancy::ktBuoyancy(ktBody* b, float d, float linear, float angular, const ktVec2& v, const ktVec2& n, float surface)
    : ktForceGenerator(b),
      density(d),
      linearDrag(linear),
      angularDrag(angular),
      velocity(v),
      normal(n),
      offset(surface) {}

ktVec2 ktBuoyancy::crossing(const ktVec2& a, const ktVec2& b) const {
    float t = (a.y - offset) / ((a.y - offset) - (b.y - offset));
    return a + (b - a) * t;
}

int ktBuoyancy::clipTriangle(const ktTri2& triangle) {
    const ktVec2 v[3] = {triangle.a, triangle.b, triangle.c};
    bool wet[3];
    int wetCount = 0;
    for (int i = 0; i < 3; ++i) {
        // A vertex exactly on the surface counts as dry.
        wet[i] = v[i].y < offset;
        wetCount += wet[i] ? 1 : 0;
    }
    if (wetCount == 3) {
        clippedTriangles[0] = triangle;
        return 1;
    }
    // A count below 1 makes update's loop over the pieces run zero times.
    if (wetCount == 0) return -1;

    // The odd vertex out (the wet one of one, the dry one of two) and the two
    // following it in cyclic order.
    int odd = 0;
    while (wet[odd] != (wetCount == 1)) ++odd;
    const ktVec2& o = v[odd];
    const ktVec2& next = v[(odd + 1) % 3];
    const ktVec2& last = v[(odd + 2) % 3];
    ktVec2 x1 = crossing(o, next);
    ktVec2 x2 = crossing(o, last);
    crossingPoints[0] = x1;
    crossingPoints[1] = x2;
    // Only the stored points are ordered left to right; x1 and x2 are copies, so the triangles
    // below are unaffected.
    if (crossingPoints[0].x > crossingPoints[1].x) std::swap(crossingPoints[0], crossingPoints[1]);

    if (wetCount == 1) {
        clippedTriangles[0] = ktTri2(x1, x2, o);
        return 1;
    }
    // The wet quadrilateral x1, next, last, x2, fanned from x1.
    clippedTriangles[0] = ktTri2(x1, next, last);
    clippedTriangles[1] = ktTri2(x1, last, x2);
    return 2;
}

void ktBuoyancy::update() {
    float totalArea = 0.0f;
    float submergedArea = 0.0f;
    ktVec2 sum;
    float minX = FLT_MAX;
    float maxX = -FLT_MAX;
    auto widen = [&](const ktShape& shape) {
        minX = ktMin(minX, shape.cachedBox[boxLeft]);
        maxX = ktMax(maxX, shape.cachedBox[boxRight]);
    };

    for (ktShape* shape = body->getShapeList(); shape; shape = shape->getNext()) {
        // Clipping works on world points, so a polygon's cached triangles are refreshed first.
        if (shape->getType() == polygonShape) shape->updateVertexCache();
        // Dry shapes count here too, since drag scales with the wet share of the whole body.
        totalArea += shape->area;
        ktVec2 c = shape->getWorldCenter();

        if (shape->cachedBox[boxBottom] > offset) continue; // dry
        if (shape->cachedBox[boxTop] <= offset) {           // wholly submerged
            submergedArea += shape->area;
            sum += shape->area * c;
            widen(*shape);
            continue;
        }

        if (shape->getType() == circleShape) {
            float r = static_cast<const ktCircle*>(shape)->getRadius();
            float h = shape->cachedBox[boxTop] - offset; // height of the dry cap
            if (2.0f * r - h <= FLT_EPSILON) continue;
            float halfChord = std::sqrt(2.0f * r * h - h * h);
            // Sector minus triangle; past h = r the second term changes sign and the formula still
            // holds. For r = 1 and h = 1 the half chord is 1 and the cap pi/2, half the disc,
            // which puts the wet centroid about 0.424 below the centre.
            float cap = r * r * std::acos((r - h) / r) - (r - h) * halfChord;
            float wetArea = shape->area - cap;
            // The cap's first moment about the centre is 2/3 halfChord^3, so
            // the wet part's centroid lies that moment / wetArea below the centre.
            float wetY = c.y - (2.0f / 3.0f) * halfChord * halfChord * halfChord / wetArea;
            sum.x += wetArea * c.x;
            sum.y += wetArea * wetY;
            submergedArea += wetArea;
            widen(*shape);
            continue;
        }

        const auto& triangles = shape->getVertexCache();
        for (const ktTri2& triangle : triangles) {
            int count = clipTriangle(triangle);
            for (int i = 0; i < count; ++i) {
                const ktTri2& t = clippedTriangles[i];
                float area = triangleArea(t);
                if (area > minTriangleArea) {
                    submergedArea += area;
                    sum += area * ((t.a + t.b + t.c) * (1.0f / 3.0f));
                }
            }
        }
        if (!triangles.empty()) widen(*shape);
    }

    if (submergedArea <= FLT_EPSILON) return;

    ktVec2 centroid = sum * (1.0f / submergedArea);
    ktVec2 r = centroid - body->getPosition();
    float gravityY = body->getWorld() ? body->getWorld()->getGravity().y : 0.0f;
    // Lift carries gravity's sign: density 2, area 0.5 and gravity -10 give -10, which a normal of
    // (0, -1) turns into an upward push. Without a world there is no lift, only drag.
    float lift = density * submergedArea * gravityY;
    float dragScale = body->getMass() * submergedArea / totalArea;
    // Velocity of the body at the wet centroid; drag acts on its difference from the fluid's, so a
    // body drifting along feels none.
    ktVec2 u = body->linearVelocity + cross(body->angularVelocity, r);
    ktVec2 f = normal * lift + (linearDrag * dragScale) * (velocity - u);
    // Each branch that adds wet area also widens the range, so both bounds are set here; a partly
    // wet shape counts with its full width.
    float width = maxX - minX;
    body->force += f;
    body->torque += cross(r, f) - dragScale * angularDrag * width * width * body->angularVelocity;
}

} // namespace kinetra
