#pragma once
// The physics engine's value types: 2-D vector, 2x2 matrix, rigid transform,
// swept motion of a centre of mass, axis-aligned box, triangle and the step
// record, with the free functions the engine's formulas use.
//
// The min/max helpers here compare with a single '<' or '>' and return the
// second argument when the comparison fails, so a NaN first argument yields
// the second one (clamp(NaN, low, high) is high). std::min/std::max behave
// differently with NaN and must not replace them where this matters.

#include <cmath>
#include <cstdint>

#include "kinetra/common/ktConstants.hpp"

namespace kinetra {

struct ktVec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr ktVec2() = default;
    constexpr ktVec2(float x, float y) : x(x), y(y) {}

    static constexpr ktVec2 make(float x, float y) { return ktVec2(x, y); }

    constexpr ktVec2& scaleInPlace(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr ktVec2 scaled(float s) const { return ktVec2(s * x, s * y); }
    constexpr ktVec2& addInPlace(const ktVec2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr ktVec2 plus(const ktVec2& v) const { return ktVec2(x + v.x, y + v.y); }
    constexpr ktVec2& subtractInPlace(const ktVec2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    constexpr ktVec2 minus(const ktVec2& v) const { return ktVec2(x - v.x, y - v.y); }

    constexpr float lengthSquared() const { return x * x + y * y; }
    float length() const { return std::sqrt(x * x + y * y); }

    // Scales to unit length and returns the former length; a vector shorter
    // than FLT_EPSILON is left unchanged and 0 is returned.
    float normalize() {
        float len = std::sqrt(x * x + y * y);
        if (len < FLT_EPSILON) return 0.0f;
        float inv = 1.0f / len;
        x *= inv;
        y *= inv;
        return len;
    }

    constexpr ktVec2 operator-() const { return ktVec2(-x, -y); }
    constexpr ktVec2& operator+=(const ktVec2& v) { return addInPlace(v); }
    constexpr ktVec2& operator-=(const ktVec2& v) { return subtractInPlace(v); }
    constexpr ktVec2& operator*=(float s) { return scaleInPlace(s); }
    constexpr bool operator==(const ktVec2&) const = default;
};

constexpr ktVec2 operator+(const ktVec2& a, const ktVec2& b) { return a.plus(b); }
constexpr ktVec2 operator-(const ktVec2& a, const ktVec2& b) { return a.minus(b); }
constexpr ktVec2 operator*(float s, const ktVec2& v) { return v.scaled(s); }
constexpr ktVec2 operator*(const ktVec2& v, float s) { return v.scaled(s); }

// Columns col1 and col2; maps v to col1 * v.x + col2 * v.y.
struct ktMatrix22 {
    ktVec2 col1;
    ktVec2 col2;

    constexpr ktMatrix22() = default;
    constexpr ktMatrix22(const ktVec2& c1, const ktVec2& c2) : col1(c1), col2(c2) {}

    // The rotation by angle radians, counter-clockwise.
    static ktMatrix22 rotation(float angle) {
        float c = std::cos(angle);
        float s = std::sin(angle);
        return ktMatrix22(ktVec2(c, s), ktVec2(-s, c));
    }
    static constexpr ktMatrix22 identity() { return ktMatrix22(ktVec2(1, 0), ktVec2(0, 1)); }

    void set(float angle) { *this = rotation(angle); }
    constexpr void setIdentity() { *this = identity(); }
    constexpr void setZero() { *this = ktMatrix22(); }
    // The angle of a rotation matrix.
    float getAngle() const { return std::atan2(col1.y, col1.x); }

    constexpr bool operator==(const ktMatrix22&) const = default;
};

// Places a body point in the world: position + R * p.
struct ktTransform {
    ktVec2 position;
    ktMatrix22 R = ktMatrix22::identity();

    constexpr ktTransform() = default;
    constexpr ktTransform(const ktVec2& p, const ktMatrix22& r) : position(p), R(r) {}

    void set(const ktVec2& p, float angle) {
        position = p;
        R.set(angle);
    }
};

// Motion of a centre of mass over one step: from (c0, a0) at step fraction t0
// to (c, a) at the end of the step.
struct ktSweep {
    ktVec2 localCenter;
    ktVec2 c0;
    ktVec2 c;
    float a0 = 0.0f;
    float a = 0.0f;
    float t0 = 0.0f;

    // The transform of the body origin at step fraction t.
    void getTransform(float t, ktTransform& xf) const;
    // Moves the start of the sweep forward to fraction t.
    void advance(float t);
};

struct ktAABB {
    ktVec2 lowerBound;
    ktVec2 upperBound;

    constexpr ktAABB() = default;
    constexpr ktAABB(const ktVec2& lower, const ktVec2& upper) : lowerBound(lower), upperBound(upper) {}

    // True when the extent is not negative on either axis and every
    // coordinate is finite.
    bool isValid() const;
};

struct ktTri2 {
    ktVec2 a;
    ktVec2 b;
    ktVec2 c;

    constexpr ktTri2() = default;
    constexpr ktTri2(const ktVec2& a, const ktVec2& b, const ktVec2& c) : a(a), b(b), c(c) {}
};

struct ktTimeStep {
    float dt = 0.0f;
    float inverseDt = 0.0f;
    float dtRatio = 0.0f;
    std::int32_t velocityIterations = 0;
    std::int32_t positionIterations = 0;
    bool warmStarting = false;
};

// --- scalar helpers ---------------------------------------------------------

// a < b ? a : b; a NaN a yields b.
constexpr float ktMin(float a, float b) { return a < b ? a : b; }
// a > b ? a : b; a NaN a yields b.
constexpr float ktMax(float a, float b) { return a > b ? a : b; }
constexpr float ktAbs(float a) { return a > 0.0f ? a : -a; }

// max(low, min(a, high)); a NaN a yields high.
constexpr float clamp(float a, float low, float high) { return ktMax(low, ktMin(a, high)); }

// --- vector helpers ---------------------------------------------------------

constexpr float dot(const ktVec2& a, const ktVec2& b) { return a.x * b.x + a.y * b.y; }
constexpr float cross(const ktVec2& a, const ktVec2& b) { return a.x * b.y - a.y * b.x; }
constexpr ktVec2 cross(const ktVec2& a, float s) { return ktVec2(s * a.y, -s * a.x); }
constexpr ktVec2 cross(float s, const ktVec2& a) { return ktVec2(-s * a.y, s * a.x); }

// Component-wise, with the NaN rule of the scalar forms.
constexpr ktVec2 ktMin(const ktVec2& a, const ktVec2& b) { return ktVec2(ktMin(a.x, b.x), ktMin(a.y, b.y)); }
constexpr ktVec2 ktMax(const ktVec2& a, const ktVec2& b) { return ktVec2(ktMax(a.x, b.x), ktMax(a.y, b.y)); }
constexpr ktVec2 ktAbs(const ktVec2& a) { return ktVec2(ktAbs(a.x), ktAbs(a.y)); }

inline float distance(const ktVec2& a, const ktVec2& b) { return (a - b).length(); }
constexpr float distanceSquared(const ktVec2& a, const ktVec2& b) { return (a - b).lengthSquared(); }

// --- matrix and transform helpers -------------------------------------------

constexpr ktVec2 mul(const ktMatrix22& R, const ktVec2& v) { return R.col1 * v.x + R.col2 * v.y; }
constexpr ktVec2 mulT(const ktMatrix22& R, const ktVec2& v) { return ktVec2(dot(v, R.col1), dot(v, R.col2)); }
// A * B.
constexpr ktMatrix22 mul(const ktMatrix22& A, const ktMatrix22& B) {
    return ktMatrix22(mul(A, B.col1), mul(A, B.col2));
}
// transpose(A) * B.
constexpr ktMatrix22 mulT(const ktMatrix22& A, const ktMatrix22& B) {
    return ktMatrix22(mulT(A, B.col1), mulT(A, B.col2));
}
constexpr ktMatrix22 ktAbs(const ktMatrix22& A) { return ktMatrix22(ktAbs(A.col1), ktAbs(A.col2)); }
constexpr ktMatrix22 operator+(const ktMatrix22& A, const ktMatrix22& B) {
    return ktMatrix22(A.col1 + B.col1, A.col2 + B.col2);
}

// Body point to world point.
constexpr ktVec2 mul(const ktTransform& T, const ktVec2& p) { return T.position + mul(T.R, p); }
// World point to body point.
constexpr ktVec2 mulT(const ktTransform& T, const ktVec2& p) { return mulT(T.R, p - T.position); }

} // namespace kinetra
