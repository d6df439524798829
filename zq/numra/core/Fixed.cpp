/*
 * Converts a number to 16.16 fixed point; 1.5 becomes 98304.
 */
#include "zq/numra/core/Fixed.hpp"

#include <cmath>
#include <limits>

namespace zq::numra::core {

std::int32_t toFixed(long double x) {
    long double scaled = std::nearbyint(x * 65536.0L);
    // NaN and out-of-range values must be caught before the cast, which is undefined for them;
    // 40000 would scale to 2621440000 and saturates.
    if (std::isnan(scaled)) return 0;
    if (scaled >= static_cast<long double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (scaled <= static_cast<long double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(scaled);
}

} // namespace zq::numra::core
