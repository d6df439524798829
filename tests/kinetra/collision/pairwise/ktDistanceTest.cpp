/*
 * Checks distance() between two placed shapes: the value it returns and the closest points it
 * writes to x1 and x2. Circles and polygons are measured between their cores, which lie 0.04
 * inside the surface, so unit circles with centres 3 apart give 3 - 2 * 0.96 = 1.08. Overlapping
 * cores give exactly 0, and pairs with a fluid particle return 0 without writing the points.
 */
#include "kinetra/collision/pairwise/ktDistance.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktFluidParticle.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"

using namespace kinetra;

namespace {

std::unique_ptr<ktPolygon> makeBox(float hx, float hy) {
    ktPolyDef def(1.0f, {});
    def.makeBox(hx, hy);
    return std::make_unique<ktPolygon>(def);
}

std::unique_ptr<ktCircle> makeCircle(float radius) { return std::make_unique<ktCircle>(ktCircleDef(1.0f, radius)); }

ktTransform at(float x, float y, float angle = 0.0f) { return ktTransform(ktVec2(x, y), ktMatrix22::rotation(angle)); }

void expectNear(const ktVec2& v, float x, float y, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
}

} // namespace

TEST(ktDistanceTest, CirclesMeasureBetweenTheirCores) {
    auto c1 = makeCircle(1.0f), c2 = makeCircle(1.0f);
    ktVec2 x1, x2;

    EXPECT_NEAR(distance(x1, x2, c1.get(), at(0, 0), c2.get(), at(3, 0)), 1.08f, 1e-5f);
    expectNear(x1, 0.96f, 0);
    expectNear(x2, 2.04f, 0);

    // Centres 1 apart are closer than the 1.92 the two cores need, so the result is exactly 0 and
    // both points fall on the first core's rim, towards the second circle.
    EXPECT_EQ(distance(x1, x2, c1.get(), at(0, 0), c2.get(), at(0, 1)), 0.0f);
    expectNear(x1, 0, 0.96f);
    EXPECT_EQ(x1, x2);

    // Equal centres give no direction to step along, so both points stay at the shared centre.
    EXPECT_EQ(distance(x1, x2, c1.get(), at(2, 2), c2.get(), at(2, 2)), 0.0f);
    EXPECT_EQ(x1, ktVec2(2, 2));
    EXPECT_EQ(x2, ktVec2(2, 2));
}

TEST(ktDistanceTest, PolygonsMeasureBetweenTheirCores) {
    auto a = makeBox(1, 1), b = makeBox(1, 1);
    struct Case {
        const char* what;
        ktTransform Tb;
        float expected;
    };
    // Turned by 45 degrees, a core points its corner at the other box and reaches 0.96 * 1.4142 =
    // 1.3576, leaving 3 - 0.96 - 1.3576 = 0.6824.
    const float halfDiagonal = 0.96f * std::sqrt(2.0f);
    for (const Case& c :
         {Case{"apart", at(3, 0), 1.08f}, Case{"apart on y", at(0, -5), 3.08f},
          Case{"corner first", at(3, 0, ktPi / 4), 3.0f - 0.96f - halfDiagonal}, Case{"touching", at(2, 0), 0.08f},
          Case{"overlapping", at(1, 0.5f), 0.0f}, Case{"same place", at(0, 0), 0.0f}}) {
        ktVec2 x1, x2;
        float d = distance(x1, x2, a.get(), at(0, 0), b.get(), c.Tb);
        EXPECT_NEAR(d, c.expected, 1e-4f) << c.what;
        if (c.expected > 0) {
            EXPECT_NEAR(std::sqrt(distanceSquared(x1, x2)), d, 1e-4f) << c.what;
        }
    }

    ktVec2 x1, x2;
    // The facing sides are parallel, so many pairs of points are equally close: x is fixed, but y
    // is not and goes unchecked.
    distance(x1, x2, a.get(), at(0, 0), b.get(), at(3, 0));
    EXPECT_NEAR(x1.x, 0.96f, 1e-4f);
    EXPECT_NEAR(x2.x, 2.04f, 1e-4f);
}

TEST(ktDistanceTest, PolygonAndCircleMeasureToTheCircleCore) {
    auto box = makeBox(1, 1);
    auto circle = makeCircle(5.0f);
    ktVec2 x1, x2;

    // The circle's centre lies 6.04 from the box's core; its core reaches 4.96 of that.
    EXPECT_NEAR(distance(x1, x2, box.get(), at(0, 0), circle.get(), at(7, 0)), 1.08f, 1e-4f);
    expectNear(x1, 0.96f, 0);
    expectNear(x2, 2.04f, 0);

    // Either order; x1 stays on the first shape.
    EXPECT_NEAR(distance(x1, x2, circle.get(), at(7, 0), box.get(), at(0, 0)), 1.08f, 1e-4f);
    expectNear(x1, 2.04f, 0);
    expectNear(x2, 0.96f, 0);

    // Touching surfaces are twice the margin apart, as for two polygons.
    EXPECT_NEAR(distance(x1, x2, box.get(), at(0, 0), circle.get(), at(6, 0)), 0.08f, 1e-4f);

    // Overlapping cores.
    EXPECT_EQ(distance(x1, x2, box.get(), at(0, 0), circle.get(), at(4, 0)), 0.0f);
    EXPECT_EQ(x1, x2);
}

TEST(ktDistanceTest, PairsWithAFluidParticleAreZeroAndLeaveThePointsAlone) {
    auto box = makeBox(1, 1);
    ktFluidParticle particle(ktVec2(10, 10), 1.0f, 0.1f);
    // Distinct, non-zero start values show that neither argument order writes the points.
    ktVec2 x1(7, 7), x2(8, 8);
    EXPECT_EQ(distance(x1, x2, box.get(), at(0, 0), &particle, at(0, 0)), 0.0f);
    EXPECT_EQ(distance(x1, x2, &particle, at(0, 0), box.get(), at(0, 0)), 0.0f);
    EXPECT_EQ(x1, ktVec2(7, 7));
    EXPECT_EQ(x2, ktVec2(8, 8));
}
