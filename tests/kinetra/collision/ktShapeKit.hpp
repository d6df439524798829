#pragma once
// Bodies and shapes placed by hand for collision tests, without a world.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra::testkit {

// A body at the given place; it holds no shapes in its list, so the test
// owns every shape it places on it.
inline std::unique_ptr<ktBody> makeBody(ktVec2 position, float angle = 0.0f) {
    return std::make_unique<ktBody>(ktBodyDef(position, angle), nullptr);
}

inline std::unique_ptr<ktCircle> makeCircle(ktBody& body, float radius, ktVec2 localPosition = {}) {
    ktCircleDef def(1.0f, radius);
    def.localPosition = localPosition;
    auto circle = std::make_unique<ktCircle>(def);
    circle->body = &body;
    return circle;
}

inline std::unique_ptr<ktPolygon> makeBox(ktBody& body, float hx, float hy) {
    ktPolyDef def(1.0f, {});
    def.makeBox(hx, hy);
    auto polygon = std::make_unique<ktPolygon>(def);
    polygon->body = &body;
    return polygon;
}

inline void expectVec(const ktVec2& v, float x, float y, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
}

} // namespace kinetra::testkit
