/*
 * Compares three smoothing kernels with their closed-form factors and with the shape a fluid
 * solver relies on: zero beyond the smoothing length, falling off with distance, and gradients
 * along the line between particles. The same length is used for all three, and the operations a
 * kernel does not provide are checked to throw.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kinetra/dynamics/fluid/smoothingKernals/ktSKPoly6.hpp"
#include "kinetra/dynamics/fluid/smoothingKernals/ktSKSpiky.hpp"
#include "kinetra/dynamics/fluid/smoothingKernals/ktSKViscosity.hpp"
#include "zq/core/Exception.hpp"

using namespace kinetra;
using ::testing::ThrowsMessage;

namespace {
// This is 15/64, so its square and cube are exact in float and can be compared with plain
// equality.
constexpr float h = 0.234375f;
const double pi = std::numbers::pi;
} // namespace

TEST(ktSmoothingKernelTest, LengthsAndFactors) {
    ktSKPoly6 poly6(h);
    ktSKSpiky spiky(h);
    ktSKViscosity viscosity(h);
    EXPECT_EQ(poly6.h2, h * h);
    EXPECT_EQ(poly6.h3, h * h * h);
    // The reference is worked out in double and narrowed at the end, which keeps rounding in the
    // ninth power out of it.
    EXPECT_FLOAT_EQ(poly6.factor, float(315.0 / (64.0 * pi * std::pow(double(h), 9.0))));
    EXPECT_FLOAT_EQ(spiky.factor, float(15.0 / (pi * std::pow(double(h), 6.0))));
    EXPECT_FLOAT_EQ(viscosity.factor, float(15.0 / (2.0 * pi * double(h * h * h))));

    // The default length is 1, so the powers of h drop out of the factor.
    ktSKPoly6 unit;
    EXPECT_EQ(unit.h, 1.0f);
    EXPECT_FLOAT_EQ(unit.factor, float(315.0 / (64.0 * pi)));
}

TEST(ktSmoothingKernelTest, EverythingVanishesBeyondTheSmoothingLength) {
    ktSKPoly6 poly6(h);
    ktSKSpiky spiky(h);
    ktSKViscosity viscosity(h);
    // In the last vector neither component exceeds h but the length is 1.41 h, so a cutoff on
    // single components would fail.
    for (ktVec2 r : {ktVec2(h * 1.01f, 0), ktVec2(0, -h * 2), ktVec2(h, h)}) {
        for (const ktSmoothingKernel* k :
             {static_cast<const ktSmoothingKernel*>(&poly6), static_cast<const ktSmoothingKernel*>(&spiky),
              static_cast<const ktSmoothingKernel*>(&viscosity)}) {
            EXPECT_EQ(k->value(r), 0.0f);
            EXPECT_EQ(k->gradient(r), ktVec2(0, 0));
            // Two of these kernels throw from laplacian inside the length, so the cutoff has to be
            // tested before the throw.
            EXPECT_EQ(k->laplacian(r), 0.0f);
        }
    }
}

TEST(ktSmoothingKernelTest, ShapesWithinTheSmoothingLength) {
    ktSKPoly6 poly6(h);
    ktSKSpiky spiky(h);
    ktSKViscosity viscosity(h);

    // Poly6 peaks at 0 (the distance raised to FLT_EPSILON) and falls off.
    float peak = poly6.value(ktVec2(0, 0));
    float e = poly6.h2 - FLT_EPSILON;
    EXPECT_FLOAT_EQ(peak, poly6.factor * e * e * e);
    float previous = peak;
    // Eleven samples from 0.02 to 0.22, each compared with the one before it, starting from the
    // peak.
    for (float d = 0.02f; d < h; d += 0.02f) {
        float v = poly6.value(ktVec2(d, 0));
        EXPECT_GT(v, 0.0f);
        EXPECT_LT(v, previous);
        previous = v;
    }

    // Gradients point back along r (towards the neighbour), so pressure pushes apart.
    for (ktVec2 r : {ktVec2(0.1f, 0), ktVec2(-0.05f, 0.08f)}) {
        EXPECT_LT(dot(spiky.gradient(r), r), 0.0f);
        EXPECT_LT(dot(poly6.gradient(r), r), 0.0f);
        // A zero cross product means the gradient is parallel to r, with no sideways part.
        EXPECT_NEAR(cross(spiky.gradient(r), r), 0.0f, 1e-3f);
    }
    // The viscosity Laplacian is positive inside and reaches 0 at h.
    EXPECT_GT(viscosity.laplacian(ktVec2(0.1f, 0)), 0.0f);
    EXPECT_GT(viscosity.laplacian(ktVec2(0.0f, 0)), viscosity.laplacian(ktVec2(0.1f, 0)));
    EXPECT_NEAR(viscosity.laplacian(ktVec2(h, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(viscosity.value(ktVec2(h, 0)), 0.0f, 1e-3f);
}

TEST(ktSmoothingKernelTest, UnusedOperationsThrow) {
    ktSKPoly6 poly6(h);
    ktSKSpiky spiky(h);
    ktSKViscosity viscosity(h);
    // The length 0.1 is inside h; beyond h these calls would return zero and not throw.
    ktVec2 r(0.1f, 0);
    // The match covers the whole message, so its exact spelling matters.
    EXPECT_THAT([&] { poly6.laplacian(r); }, ThrowsMessage<zq::core::Exception>("Net yet implemented!"));
    EXPECT_THAT([&] { spiky.laplacian(r); }, ThrowsMessage<zq::core::Exception>("Not yet implemented!"));
    EXPECT_THAT([&] { viscosity.gradient(r); }, ThrowsMessage<zq::core::Exception>("Net yet implemented!"));
}
