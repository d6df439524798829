#pragma once
// Small value types to compute with: fixed-size vectors, 3 x 3 and 4 x 4
// matrices (column-major) and quaternions. A float component that is not
// given a value holds NaN, an integer one 0.

#include "zq/utils/DefaultValue.hpp"
#include "zq/utils/Meta.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

namespace zq::numra::core {

// Adds value to target, stores the sum rounded to float and returns target.
inline float& addInPlace(float value, float& target) {
    target = static_cast<float>(static_cast<double>(target) + static_cast<double>(value));
    return target;
}

namespace detail {

// The components, named x, y, z, w and stored contiguously with nothing
// before, between or after them.
template <typename T, int N>
struct VectorComponents;

template <typename T>
struct VectorComponents<T, 2> {
    T x = utils::defaultValue<T>();
    T y = utils::defaultValue<T>();

    constexpr T& at(int i) { return i == 0 ? x : y; }
};

template <typename T>
struct VectorComponents<T, 3> {
    T x = utils::defaultValue<T>();
    T y = utils::defaultValue<T>();
    T z = utils::defaultValue<T>();

    constexpr T& at(int i) { return i == 0 ? x : i == 1 ? y : z; }
};

template <typename T>
struct VectorComponents<T, 4> {
    T x = utils::defaultValue<T>();
    T y = utils::defaultValue<T>();
    T z = utils::defaultValue<T>();
    T w = utils::defaultValue<T>();

    constexpr T& at(int i) {
        switch (i) {
        case 0: return x;
        case 1: return y;
        case 2: return z;
        default: return w;
        }
    }
};

// One component combined with a scalar. A float with an integer is computed
// with the integer converted exactly and the result rounded to float once.
template <typename T, typename S>
constexpr T scaled(T c, S s, bool divide) {
    if constexpr (std::is_floating_point_v<T> && std::is_integral_v<S>) {
        long double r = divide ? static_cast<long double>(c) / static_cast<long double>(s)
                               : static_cast<long double>(c) * static_cast<long double>(s);
        return static_cast<T>(r);
    } else {
        return static_cast<T>(divide ? c / s : c * s);
    }
}

template <std::size_t N>
constexpr std::array<float, N> filledArray(float value) {
    std::array<float, N> a{};
    a.fill(value);
    return a;
}

} // namespace detail

template <typename T, int N>
struct Vector : detail::VectorComponents<T, N> {
    static_assert(N >= 2 && N <= 4, "vectors have 2, 3 or 4 components");
    using Components = detail::VectorComponents<T, N>;

    static const Vector zero;
    static const Vector one;
    // Unit axes; naming an axis the vector does not have does not compile.
    static const Vector unitX;
    static const Vector unitY;
    static const Vector unitZ;
    static const Vector unitW;

    constexpr Vector() = default;
    constexpr Vector(T x, T y) requires(N == 2) : Components{x, y} {}
    constexpr Vector(T x, T y, T z) requires(N == 3) : Components{x, y, z} {}
    constexpr Vector(T x, T y, T z, T w) requires(N == 4) : Components{x, y, z, w} {}

    // A vector from N numbers of any type, each converted (rounded) to T.
    template <typename... R>
    requires(sizeof...(R) == N && (std::is_arithmetic_v<R> && ...)) static constexpr Vector make(R... values) {
        return Vector(static_cast<T>(values)...);
    }

    static constexpr Vector filled(T value) {
        Vector v;
        for (int i = 0; i < N; ++i) v[i] = value;
        return v;
    }

    constexpr T& operator[](int i) { return this->at(i); }
    constexpr const T& operator[](int i) const { return const_cast<Vector*>(this)->at(i); }

    // The address of the first component, for calls that read an array.
    constexpr T* ptr() { return &this->x; }
    constexpr const T* ptr() const { return &this->x; }

    constexpr Vector& operator+=(const Vector& o) {
        for (int i = 0; i < N; ++i) (*this)[i] += o[i];
        return *this;
    }
    constexpr Vector& operator-=(const Vector& o) {
        for (int i = 0; i < N; ++i) (*this)[i] -= o[i];
        return *this;
    }
    template <typename S>
    requires std::is_arithmetic_v<S>
    constexpr Vector& operator*=(S s) {
        for (int i = 0; i < N; ++i) (*this)[i] = detail::scaled((*this)[i], s, false);
        return *this;
    }
    template <typename S>
    requires std::is_arithmetic_v<S>
    constexpr Vector& operator/=(S s) {
        for (int i = 0; i < N; ++i) (*this)[i] = detail::scaled((*this)[i], s, true);
        return *this;
    }

    constexpr Vector& componentAdd(const Vector& o) { return *this += o; }
    constexpr Vector& componentSub(const Vector& o) { return *this -= o; }
    template <typename S>
    constexpr Vector& componentMul(S s) {
        return *this *= s;
    }
    template <typename S>
    constexpr Vector& componentDiv(S s) {
        return *this /= s;
    }

    // Exact component-wise equality: a NaN component equals nothing.
    constexpr bool equals(const Vector& o) const {
        for (int i = 0; i < N; ++i)
            if (!((*this)[i] == o[i])) return false;
        return true;
    }
    friend constexpr bool operator==(const Vector& a, const Vector& b) { return a.equals(b); }

    // The Euclidean length; 0 for a zero vector.
    T length() const requires std::is_floating_point_v<T> {
        double sum = 0;
        for (int i = 0; i < N; ++i) sum += static_cast<double>((*this)[i]) * static_cast<double>((*this)[i]);
        T rounded = static_cast<T>(sum);
        return rounded == 0 ? T(0) : std::sqrt(rounded);
    }

    // Scales to length 1 by multiplying with the reciprocal of the length; a
    // vector of length 0 or NaN stays as it is.
    void normalize() requires std::is_floating_point_v<T> {
        T len = length();
        if (len == 0 || std::isnan(len)) return;
        T reciprocal = static_cast<T>(1) / len;
        for (int i = 0; i < N; ++i) (*this)[i] *= reciprocal;
    }

    // "[x, y]": floats with two decimals by the formatter's float rule.
    std::string toString() const {
        std::string out = "[";
        for (int i = 0; i < N; ++i) {
            if (i > 0) out += ", ";
            utils::writeValue(out, (*this)[i], {});
        }
        out += ']';
        return out;
    }

private:
    template <int Axis>
    static constexpr Vector unit() {
        static_assert(Axis < N, "the vector has no such axis");
        Vector v = filled(T(0));
        v[Axis] = T(1);
        return v;
    }
};

template <typename T, int N>
constinit const Vector<T, N> Vector<T, N>::zero = Vector<T, N>::filled(T(0));
template <typename T, int N>
constinit const Vector<T, N> Vector<T, N>::one = Vector<T, N>::filled(T(1));
template <typename T, int N>
constinit const Vector<T, N> Vector<T, N>::unitX = Vector<T, N>::template unit<0>();
template <typename T, int N>
constinit const Vector<T, N> Vector<T, N>::unitY = Vector<T, N>::template unit<1>();
template <typename T, int N>
constinit const Vector<T, N> Vector<T, N>::unitZ = Vector<T, N>::template unit<2>();
template <typename T, int N>
constinit const Vector<T, N> Vector<T, N>::unitW = Vector<T, N>::template unit<3>();

template <typename T, int N>
constexpr Vector<T, N> operator+(Vector<T, N> a, const Vector<T, N>& b) {
    return a += b;
}
template <typename T, int N>
constexpr Vector<T, N> operator-(Vector<T, N> a, const Vector<T, N>& b) {
    return a -= b;
}
template <typename T, int N, typename S>
requires std::is_arithmetic_v<S>
constexpr Vector<T, N> operator*(Vector<T, N> a, S s) { return a *= s; }
template <typename T, int N, typename S>
requires std::is_arithmetic_v<S>
constexpr Vector<T, N> operator/(Vector<T, N> a, S s) { return a /= s; }

using vec2 = Vector<float, 2>;
using vec2i = Vector<std::int32_t, 2>;
using vec3 = Vector<float, 3>;
using vec4 = Vector<float, 4>;

static_assert(sizeof(vec2) == 2 * sizeof(float) && std::is_standard_layout_v<vec2>);
static_assert(sizeof(vec4) == 4 * sizeof(float) && std::is_standard_layout_v<vec4>);

// current * t + previous * (1 - t); without a previous value current * t.
vec4 interpolateVec4(const vec4& current, const vec4* previous, float t);

// 3 x 3 float matrix, column-major: row i, column j is element 3j + i.
struct mat3 {
    std::array<float, 9> m = detail::filledArray<9>(utils::defaultValue<float>());

    static const mat3 identity;

    constexpr float& operator()(int row, int column) { return m[3 * column + row]; }
    constexpr float operator()(int row, int column) const { return m[3 * column + row]; }
    float* ptr() { return m.data(); }

    friend vec3 operator*(const mat3& a, const vec3& v);
};

// 4 x 4 float matrix, column-major: row i, column j is element 4j + i, so the
// translation of an affine transform is in elements 12, 13 and 14.
struct mat4 {
    std::array<float, 16> m = detail::filledArray<16>(utils::defaultValue<float>());

    static const mat4 identity;

    constexpr float& operator()(int row, int column) { return m[4 * column + row]; }
    constexpr float operator()(int row, int column) const { return m[4 * column + row]; }
    float* ptr() { return m.data(); }

    // Laplace expansion over the 2 x 2 minors of the first two columns, not rounded to float.
    long double determinant() const;
    // Adjugate times the reciprocal of the determinant; a singular matrix gives
    // non-finite elements.
    mat4 inverse() const;
    // Every element times s.
    void scale(float s);

    friend vec4 operator*(const mat4& a, const vec4& v);
};

// Quaternion: (x, y, z) the vector part, w the scalar part.
struct quat {
    float x = utils::defaultValue<float>();
    float y = utils::defaultValue<float>();
    float z = utils::defaultValue<float>();
    float w = utils::defaultValue<float>();

    constexpr quat() = default;
    constexpr quat(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    // (-x, -y, -z, w); a zero component becomes -0.
    constexpr quat conjugate() const { return {-x, -y, -z, w}; }

    // The Hamilton product this * b.
    friend quat operator*(const quat& a, const quat& b);
    friend constexpr bool operator==(const quat& a, const quat& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
};

} // namespace zq::numra::core
