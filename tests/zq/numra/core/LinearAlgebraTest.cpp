/*
 * These tests compare the vector, matrix, quaternion, fixed-point and coordinate-system types with
 * values worked out by hand. They are independent of one another, and the matrix tests share one
 * sample matrix. Most comparisons are exact, because the inputs were chosen so that the expected
 * float is known to the last bit, and a tolerance appears where rounding is unavoidable.
 */
#include "zq/numra/core/CoordSys.hpp"
#include "zq/numra/core/Fixed.hpp"
#include "zq/numra/core/LinearAlgebra.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace zq::numra::core;

namespace {

mat4 sample() {
    mat4 a;
    const float e[16] = {2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, -2, 7, 1}; // column-major, translation (5, -2, 7)
    for (int i = 0; i < 16; ++i) a.m[static_cast<std::size_t>(i)] = e[i];
    return a;
}

} // namespace

TEST(Vector, DefaultsAndLayout) {
    vec2 v;
    // Float vectors start as NaN, so forgotten initialisation shows up in results. Integers have
    // no NaN, which is why vec2i starts at zero instead.
    EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y));
    vec4 c;
    EXPECT_TRUE(std::isnan(c.w));
    vec2i p;
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    vec2 q(1.5f, 2.5f);
    EXPECT_EQ(q.ptr(), &q.x);
    EXPECT_EQ(q.ptr()[1], 2.5f);
    EXPECT_EQ(vec3::make(1.0, 2.0, 0.1).z, 0.1f);
    EXPECT_EQ(vec4::one, vec4(1, 1, 1, 1));
    EXPECT_EQ(vec3::zero, vec3(0, 0, 0));
    EXPECT_EQ(vec3::unitY, vec3(0, 1, 0));
    EXPECT_EQ(vec4::unitW, vec4(0, 0, 0, 1));
}

TEST(Vector, ComponentWiseArithmetic) {
    EXPECT_EQ(vec2(1, 2) + vec2(3, 5), vec2(4, 7));
    EXPECT_EQ(vec2i(1, 2) - vec2i(3, 5), vec2i(-2, -3));
    EXPECT_EQ(vec3(1, 2, 3) * 2.0f, vec3(2, 4, 6));
    EXPECT_EQ(vec2(3, 9) / 3, vec2(1, 3));
    vec2 a(1, 1);
    // Chaining works on a itself: (1, 1) becomes (2, 3) and then (4, 6). If componentAdd returned
    // a copy, a would stay at (2, 3).
    a.componentAdd(vec2(1, 2)).componentMul(2u);
    EXPECT_EQ(a, vec2(4, 6));
    a -= vec2(1, 1);
    a /= 3u;
    EXPECT_EQ(a, vec2(1, 5.0f / 3.0f));
    // An integer scalar is converted exactly and the product rounded once:
    // 16777217 is not a float, so converting it first would give 16777216 * 3.
    vec2 big = vec2(3, 1) * std::int32_t(16777217);
    // The exact product 50331651 rounds to the float 50331652, while rounding the scalar first
    // would give 50331648.
    EXPECT_EQ(big.x, static_cast<float>(50331651.0));
    EXPECT_EQ((vec2(-1, 1) * std::uint32_t(4000000000u)).x, -4e9f);
}

TEST(Vector, EqualityIsExact) {
    // Default vectors hold NaN, and NaN equals nothing, so two of them are not equal.
    EXPECT_FALSE(vec2() == vec2());
    EXPECT_TRUE(vec2(1, 2).equals(vec2(1, 2)));
    EXPECT_FALSE(vec2(1, 2) == vec2(1, std::nextafter(2.0f, 3.0f)));
}

TEST(Vector, LengthAndNormalize) {
    vec2 v(3, 4);
    EXPECT_EQ(v.length(), 5.0f);
    v.normalize();
    // The expected value is written as a product because normalize multiplies by the reciprocal
    // length, 1 / 5. Dividing by 5 could differ in the last bit.
    EXPECT_EQ(v.x, 3.0f * 0.2f);
    EXPECT_EQ(v.y, 4.0f * 0.2f);
    vec2 zero(0, 0);
    // A zero length has no reciprocal, so the vector is left as it is. The same holds below when a
    // NaN component makes the length NaN.
    zero.normalize();
    EXPECT_EQ(zero, vec2(0, 0));
    EXPECT_EQ(zero.length(), 0.0f);
    vec3 withNan(1, std::numeric_limits<float>::quiet_NaN(), 2);
    withNan.normalize();
    EXPECT_EQ(withNan.x, 1.0f);
    EXPECT_EQ(withNan.z, 2.0f);
    EXPECT_NEAR(vec3(1, 2, 2).length(), 3.0f, 0.0f);
}

TEST(Vector, TextForm) {
    EXPECT_EQ(vec2(1.5f, -2).toString(), "[1.50, -2.00]");
    EXPECT_EQ(vec2i(3, -4).toString(), "[3, -4]");
    EXPECT_EQ(vec2().toString(), "[nan, nan]");
    EXPECT_EQ(vec3(1.5f, -2, 9.999f).toString(), "[1.50, -2.00, 10.00]");
    EXPECT_EQ(vec4(1, 0, 0, 1).toString(), "[1.00, 0.00, 0.00, 1.00]");
    EXPECT_EQ(zq::utils::format("size {} at {}", vec2(123.456f, 1e10f), vec2i(0, 7)),
              "size [123.46, 1.00e+10] at [0, 7]");
}

TEST(Vector, InterpolateVec4) {
    vec4 current(0.2f, 0.4f, 0.6f, 1.0f);
    vec4 previous(1, 0, 0.5f, 0);
    EXPECT_EQ(interpolateVec4(current, &previous, 1.0f), current);
    EXPECT_EQ(interpolateVec4(current, &previous, 0.0f), previous);
    // A null previous vector counts as zero, so weight 0 gives the zero vector.
    EXPECT_EQ(interpolateVec4(current, nullptr, 0.0f), vec4::zero);
    vec4 half = interpolateVec4(current, &previous, 0.5f);
    EXPECT_FLOAT_EQ(half.x, 0.6f);
    EXPECT_FLOAT_EQ(half.w, 0.5f);
}

TEST(Matrix, TimesVectorIsColumnMajor) {
    mat4 a = sample();
    vec4 p = a * vec4(1, 1, 1, 1);
    // Row i: m[i] x + m[i + 4] y + m[i + 8] z + m[i + 12] w.
    EXPECT_EQ(p, vec4(2 + 1 + 0 + 5, 0 + 3 + 1 - 2, 1 + 0 + 4 + 7, 1));
    // The arguments are row and column, so (1, 3) reads m[3 * 4 + 1], the y part of the
    // translation.
    EXPECT_EQ(a(1, 3), -2.0f);
    mat3 b;
    for (int i = 0; i < 9; ++i) b.m[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    // Multiplying by the x axis picks out the first column, 1, 2, 3. Row-major storage would give
    // 1, 4, 7.
    EXPECT_EQ(b * vec3(1, 0, 0), vec3(1, 2, 3));
    EXPECT_EQ(mat3::identity * vec3(4, 5, 6), vec3(4, 5, 6));
}

TEST(Matrix, DeterminantAndInverse) {
    EXPECT_EQ(mat4::identity.determinant(), 1.0L);
    mat4 id = mat4::identity.inverse();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(id.m[static_cast<std::size_t>(i)], mat4::identity.m[static_cast<std::size_t>(i)]);

    mat4 a = sample();
    // Expanding along the first row gives 2 * (3 * 4 - 0) - 1 * (0 - 1) = 25.
    EXPECT_NEAR(static_cast<double>(a.determinant()), 25.0, 1e-12); // the upper 3 x 3 part decides
    mat4 inv = a.inverse();
    for (int c = 0; c < 4; ++c) {
        vec4 column(a(0, c), a(1, c), a(2, c), a(3, c));
        // The inverse times column c of the matrix must give column c of the identity.
        vec4 back = inv * column;
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(back[r], r == c ? 1.0f : 0.0f, 1e-6f) << r << "," << c;
    }

    mat4 singular = a;
    // Making the second column twice the first forces a determinant of exactly 0. The inverse is
    // still computed and reports the failure only through elements that are not finite.
    for (int r = 0; r < 4; ++r) singular(r, 1) = singular(r, 0) * 2;
    EXPECT_EQ(singular.determinant(), 0.0L);
    mat4 bad = singular.inverse();
    bool allFinite = true;
    for (float e : bad.m) allFinite = allFinite && std::isfinite(e);
    EXPECT_FALSE(allFinite);

    mat4 s = mat4::identity;
    s.scale(3);
    EXPECT_EQ(s(2, 2), 3.0f);
    EXPECT_EQ(s(2, 1), 0.0f);
}

TEST(Quaternion, ProductAndConjugate) {
    quat one(0, 0, 0, 1);
    quat q(1, 2, 3, 4);
    EXPECT_EQ(one * q, q);
    EXPECT_EQ(q * one, q);
    // i * j = k, j * i = -k
    EXPECT_EQ(quat(1, 0, 0, 0) * quat(0, 1, 0, 0), quat(0, 0, 1, 0));
    EXPECT_EQ(quat(0, 1, 0, 0) * quat(1, 0, 0, 0), quat(0, 0, -1, 0));
    EXPECT_EQ(q.conjugate(), quat(-1, -2, -3, 4));
    quat zero = quat(0, 0, 0, 1).conjugate();
    // Negating 0 gives -0, which compares equal to 0, so only the sign bit reveals that the
    // conjugate negates it.
    EXPECT_TRUE(std::signbit(zero.x));
    // q * conj(q) = |q|^2
    EXPECT_EQ(q * q.conjugate(), quat(0, 0, 0, 30));
}

TEST(Fixed, ToFixed) {
    // The format has 16 fraction bits: 1.5 * 65536 = 98304.
    EXPECT_EQ(toFixed(1.5), 98304);
    EXPECT_EQ(toFixed(-0.25), -16384);
    EXPECT_EQ(toFixed(0.5 / 65536), 0);  // tie to even
    EXPECT_EQ(toFixed(1.5 / 65536), 2);  // tie to even
    EXPECT_EQ(toFixed(1e12), INT32_MAX); // saturates
    EXPECT_EQ(toFixed(-1e12), INT32_MIN);
    EXPECT_EQ(toFixed(std::nan("")), 0);
}

TEST(CoordSys, IdentityAndDefaults) {
    // The parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(CoordSys::identity.origin, (Vector<std::int32_t, 3>(0, 0, 0)));
    EXPECT_EQ(CoordSys::identity.rotation, quat(0, 0, 0, 1));
    CoordSys c;
    EXPECT_EQ(c.origin.z, 0);
    // The origin is in fixed point, so half a unit has to go through toFixed and adds 32768.
    // Adding 0.5 directly would be cut back to 0 in the integer.
    c.origin.x += toFixed(0.5);
    EXPECT_EQ(c.origin.x, 32768);
}
