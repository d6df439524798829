#pragma once
// The value that fresh storage of a type is filled with: 0 for integers,
// bytes and pointers, not-a-number for floats, 0xFF for 8-bit text
// characters, and a record's declared initial values.

#include <limits>
#include <type_traits>

namespace zq::utils {

template <typename T>
constexpr T defaultValue() {
    if constexpr (std::is_floating_point_v<T>)
        return std::numeric_limits<T>::quiet_NaN();
    else if constexpr (std::is_same_v<T, char>)
        return static_cast<char>(0xFF);
    else
        return T{};
}

} // namespace zq::utils
