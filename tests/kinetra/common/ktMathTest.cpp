/*
 * Pins down the arithmetic the engine rests on: vectors, rotations, transforms, clamping, sweeps
 * and box validity. Small inputs with results known by hand are used, exact comparison where no
 * rounding is expected and a tolerance elsewhere. The edge cases matter most: tiny vectors, NaN
 * and infinity, and sweeps already advanced to their end.
 */
#include "kinetra/common/ktMath.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kinetra;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void expectNear(const ktVec2& v, float x, float y, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
}

} // namespace

TEST(ktVec2Test, DefaultsToZeroAndArithmeticLeavesReceiverAlone) {
    ktVec2 v;
    EXPECT_EQ(v, ktVec2(0, 0));

    ktVec2 a(1, 2);
    EXPECT_EQ(a.plus({3, 4}), ktVec2(4, 6));
    EXPECT_EQ(a.minus({3, 4}), ktVec2(-2, -2));
    EXPECT_EQ(a.scaled(3), ktVec2(3, 6));
    EXPECT_EQ(a, ktVec2(1, 2));

    // The in-place forms change the receiver and also return the result, so the values chain: (1,
    // 2) to (2, 3) to (2, 2) to (1, 1).
    EXPECT_EQ(a.addInPlace({1, 1}), ktVec2(2, 3));
    EXPECT_EQ(a.subtractInPlace({0, 1}), ktVec2(2, 2));
    EXPECT_EQ(a.scaleInPlace(0.5f), ktVec2(1, 1));
    EXPECT_EQ(a, ktVec2(1, 1));
    EXPECT_EQ(ktVec2(3, 4).lengthSquared(), 25.0f);
}

TEST(ktVec2Test, NormalizeReturnsLengthOrZeroForTinyVectors) {
    ktVec2 v(3, 4);
    EXPECT_FLOAT_EQ(v.normalize(), 5.0f);
    expectNear(v, 0.6f, 0.8f);

    // Dividing by a length this small would give huge or undefined components, so normalize
    // reports 0 and leaves the vector as it was. Callers can test the return value to see whether
    // they hold a unit vector.
    for (ktVec2 tiny : {ktVec2(0, 0), ktVec2(1e-8f, 0), ktVec2(0, -1e-7f)}) {
        ktVec2 copy = tiny;
        EXPECT_EQ(copy.normalize(), 0.0f);
        EXPECT_EQ(copy, tiny);
    }
}

TEST(ktMathTest, CrossProductsAndRotations) {
    EXPECT_EQ(cross(ktVec2(1, 0), ktVec2(0, 1)), 1.0f);
    // The right-hand normal of a direction.
    EXPECT_EQ(cross(ktVec2(1, 2), 1.0f), ktVec2(2, -1));
    // With the scalar first the vector turns to the left: (-s * y, s * x) = (-4, 2). The order of
    // the arguments decides the sign.
    EXPECT_EQ(cross(2.0f, ktVec2(1, 2)), ktVec2(-4, 2));

    ktMatrix22 R = ktMatrix22::rotation(ktPi / 2);
    expectNear(mul(R, ktVec2(1, 0)), 0, 1);
    // mulT multiplies by the transpose, which undoes a rotation, so the vector comes back.
    expectNear(mulT(R, mul(R, ktVec2(3, -2))), 3, -2);
    EXPECT_NEAR(R.getAngle(), ktPi / 2, 1e-6f);

    ktMatrix22 RR = mul(R, R);
    expectNear(mul(RR, ktVec2(1, 0)), -1, 0);

    ktTransform T(ktVec2(5, 5), R);
    // A transform rotates first and then moves: (1, 0) turns to (0, 1) and lands at (5, 6).
    ktVec2 world = mul(T, ktVec2(1, 0));
    expectNear(world, 5, 6);
    expectNear(mulT(T, world), 1, 0);
}

TEST(ktMathTest, ClampAndMinMaxKeepTheirNaNRule) {
    struct Case {
        float a, low, high, expected;
    };
    // A NaN input comes out as the upper limit, not as NaN, which would fail EXPECT_EQ because NaN
    // never equals itself. The same rule shows in ktMin and ktMax below, where a NaN first
    // argument yields the second.
    for (const Case& c : {Case{5, 0, 1, 1}, Case{-5, 0, 1, 0}, Case{0.5f, 0, 1, 0.5f}, Case{kNaN, 0, 1, 1},
                          Case{kNaN, 2, 50, 50}, Case{kInf, 2, 50, 50}}) {
        EXPECT_EQ(clamp(c.a, c.low, c.high), c.expected) << c.a;
    }
    EXPECT_EQ(ktMin(kNaN, 3.0f), 3.0f);
    EXPECT_EQ(ktMax(kNaN, 3.0f), 3.0f);
    EXPECT_EQ(ktMin(ktVec2(1, 5), ktVec2(2, 4)), ktVec2(1, 4));
    EXPECT_EQ(ktMax(ktVec2(1, 5), ktVec2(2, 4)), ktVec2(2, 5));
}

TEST(ktSweepTest, GetTransformInterpolatesAndPlacesTheOrigin) {
    ktSweep s;
    s.c0 = ktVec2(0, 0);
    s.c = ktVec2(10, 0);
    s.a0 = 0;
    s.a = 1;
    ktTransform T;
    s.getTransform(0.5f, T);
    expectNear(T.position, 5, 0);
    EXPECT_NEAR(T.R.getAngle(), 0.5f, 1e-6f);

    // With an offset centre of mass the origin sits back by R * localCenter.
    s.localCenter = ktVec2(1, 0);
    // Equal angles hold the rotation at 90 degrees, so R * (1, 0) = (0, 1) and the origin is (10,
    // 0) - (0, 1) = (10, -1).
    s.a0 = s.a = ktPi / 2;
    s.getTransform(1.0f, T);
    expectNear(T.position, 10, -1);

    // A sweep advanced to the end gives its current state whatever t is.
    s.t0 = 1;
    s.getTransform(0.0f, T);
    expectNear(T.position, 10, -1);
}

TEST(ktSweepTest, AdvanceMovesTheStartOnlyForward) {
    ktSweep s;
    s.c = ktVec2(4, 8);
    s.a = 2;
    s.t0 = 0.5f;
    ktSweep before = s;
    // Times before or equal to t0 must leave the sweep unchanged.
    s.advance(0.25f);
    s.advance(0.5f);
    EXPECT_EQ(s.c0, before.c0);
    EXPECT_EQ(s.t0, 0.5f);

    // The step is measured within the time that remains: (0.75 - 0.5) / (1 - 0.5) = 0.5, so the
    // start moves halfway, to (2, 4) and angle 1.
    s.advance(0.75f);
    expectNear(s.c0, 2, 4);
    EXPECT_FLOAT_EQ(s.a0, 1);
    EXPECT_EQ(s.t0, 0.75f);

    s.advance(1.0f);
    EXPECT_EQ(s.c0, s.c);
    EXPECT_EQ(s.a0, s.a);
    EXPECT_EQ(s.t0, 1.0f);
    EXPECT_EQ(s.c, ktVec2(4, 8));
}

TEST(ktAABBTest, ValidityNeedsFiniteOrderedCorners) {
    EXPECT_TRUE(ktAABB({0, 0}, {1, 1}).isValid());
    EXPECT_TRUE(ktAABB({1, 1}, {1, 1}).isValid());
    // In turn: corners out of order, a NaN, an infinite lower corner and an infinite upper one. A
    // box with equal corners, as above, still counts as valid.
    for (const ktAABB& b :
         {ktAABB({2, 0}, {1, 1}), ktAABB({0, 0}, {1, kNaN}), ktAABB({-kInf, 0}, {1, 1}), ktAABB({0, 0}, {kInf, 1})}) {
        EXPECT_FALSE(b.isValid());
    }
}
