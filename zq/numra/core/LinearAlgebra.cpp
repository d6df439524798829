/*
 * Implements the matrix and quaternion arithmetic, vector interpolation and the identity
 * constants. Matrix-vector products round each term to float before adding it, while determinants,
 * cofactors and quaternion components are computed in long double and rounded at the end or not at
 * all, so moving a cast can change results. The inverse combines minor3, determinant and scale.
 */
#include "zq/numra/core/LinearAlgebra.hpp"

namespace zq::numra::core {

namespace {

template <typename M, int Size>
constexpr M identityOf() {
    M a;
    for (int r = 0; r < Size; ++r)
        for (int c = 0; c < Size; ++c) a(r, c) = r == c ? 1.0f : 0.0f;
    return a;
}

// Each product term rounded to float and accumulated through addInPlace, row by row.
template <typename M, typename V, int Size>
V multiply(const M& a, const V& v) {
    // The sum must start from zero, since a default vector holds NaN.
    V result = V::zero;
    for (int i = 0; i < Size; ++i)
        for (int j = 0; j < Size; ++j)
            addInPlace(static_cast<float>(static_cast<long double>(a(i, j)) * v[j]), result[i]);
    return result;
}

using Real = long double;

// The 3 x 3 minor of a 4 x 4 matrix without the given row and column.
Real minor3(const mat4& a, int row, int column) {
    int r[3], c[3];
    // Collects the three indices that remain: leaving out row 1 gives r = {0, 2, 3}.
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != row) r[n++] = i;
    for (int j = 0, n = 0; j < 4; ++j)
        if (j != column) c[n++] = j;
    auto e = [&](int i, int j) { return static_cast<Real>(a(r[i], c[j])); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

} // namespace

// constinit has the identities ready before any dynamic initialiser runs.
constinit const mat3 mat3::identity = identityOf<mat3, 3>();
constinit const mat4 mat4::identity = identityOf<mat4, 4>();

vec4 interpolateVec4(const vec4& current, const vec4* previous, float t) {
    if (!previous) return current * t;
    return current * t + *previous * (1.0f - t);
}

vec3 operator*(const mat3& a, const vec3& v) { return multiply<mat3, vec3, 3>(a, v); }
vec4 operator*(const mat4& a, const vec4& v) { return multiply<mat4, vec4, 4>(a, v); }

long double mat4::determinant() const {
    auto e = [this](int r, int c) { return static_cast<Real>((*this)(r, c)); };
    // 2 x 2 minors of rows (i, j): s from columns 0 and 1, c from columns 2 and 3.
    auto s = [&](int i, int j) { return e(i, 0) * e(j, 1) - e(j, 0) * e(i, 1); };
    auto c = [&](int i, int j) { return e(i, 2) * e(j, 3) - e(j, 2) * e(i, 3); };
    // Each sign is the parity of the row order: s(0, 2) with c(1, 3) takes rows 0, 2, 1, 3, one
    // swap from sorted, hence the minus.
    return s(0, 1) * c(2, 3) - s(0, 2) * c(1, 3) + s(0, 3) * c(1, 2) + s(1, 2) * c(0, 3) - s(1, 3) * c(0, 2) +
           s(2, 3) * c(0, 1);
}

mat4 mat4::inverse() const {
    mat4 result;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Row and column are swapped on purpose: the adjugate is the transposed cofactor
            // matrix, so element (0, 1) comes from the minor without row 1 and column 0.
            Real cofactor = minor3(*this, j, i);
            result(i, j) = static_cast<float>((i + j) % 2 == 0 ? cofactor : -cofactor);
        }
    result.scale(static_cast<float>(1.0L / determinant()));
    return result;
}

void mat4::scale(float s) {
    for (float& e : m) e *= s;
}

quat operator*(const quat& a, const quat& b) {
    // Widening the first factor makes the whole product and sum long double, leaving one rounding
    // per component.
    auto r = [](float v) { return static_cast<Real>(v); };
    // The order of the factors matters: (1, 0, 0, 0) times (0, 1, 0, 0) gives z = 1, and swapped
    // it gives z = -1.
    return {static_cast<float>(r(a.w) * b.x + r(a.x) * b.w + r(a.y) * b.z - r(a.z) * b.y),
            static_cast<float>(r(a.w) * b.y + r(a.y) * b.w + r(a.z) * b.x - r(a.x) * b.z),
            static_cast<float>(r(a.w) * b.z + r(a.z) * b.w + r(a.x) * b.y - r(a.y) * b.x),
            static_cast<float>(r(a.w) * b.w - r(a.x) * b.x - r(a.y) * b.y - r(a.z) * b.z)};
}

} // namespace zq::numra::core
