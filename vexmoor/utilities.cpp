/*
 * Supplies the pilot's randomness and interval test; seeding, drawing and the random walk all
 * share the single generator returned by kiss.
 */
#include "vexmoor/utilities.hpp"

#include <chrono>

namespace vexmoor {

void Kiss::seed(std::uint64_t counter) {
    const auto t = static_cast<std::uint32_t>(counter);
    x = t | 1u;
    // The forced bit keeps y nonzero; the xor-shift steps in next would otherwise hold it at zero
    // forever.
    y = t | 2u;
    z = t | 4u;
    w = t | 8u;
    c = 0;
}

std::uint32_t Kiss::next() {
    x = 69069u * x + 1u;
    y ^= y << 13;
    y ^= y >> 17;
    y ^= y << 5;
    // Must be computed before z and w are overwritten. The sum stays below 2^31, so the new carry
    // is 0 or 1.
    const std::uint32_t k = (z >> 2) + (w >> 3) + (c >> 2);
    const std::uint32_t m = 2u * w + z + c;
    z = w;
    w = m;
    c = k >> 30;
    return x + y + w;
}

Kiss& kiss() {
    static Kiss generator;
    return generator;
}

void seedRandomFromClock() {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    kiss().seed(static_cast<std::uint64_t>(ticks));
}

float randomWalkStep(float value, float walkSpeed, float lo, float hi) {
    const float next = (kiss().next() & 1u) ? value + walkSpeed : value - walkSpeed;
    if (next < lo) return lo;
    if (next > hi) return hi;
    return next;
}

int compareToInterval(float x, float lower, float upper) {
    if (x < lower) return -1;
    if (x > upper) return 1;
    return 0;
}

} // namespace vexmoor
