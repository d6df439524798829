#pragma once
// 16.16 fixed point: a 32-bit signed integer holding the value times 65536.

#include <cstdint>

namespace zq::numra::core {

// x * 65536 rounded to the nearest integer, ties to even. Values beyond the
// 32-bit range saturate; NaN gives 0.
std::int32_t toFixed(long double x);

} // namespace zq::numra::core
