#pragma once
// Small numeric helpers of the computer pilot: the program's random generator
// (KISS) with its random walk, and a three-way interval test.

#include <cstdint>

namespace vexmoor {

// Marsaglia's KISS generator: five 32-bit words, all arithmetic modulo 2^32.
struct Kiss {
    std::uint32_t x = 1, y = 2, z = 4, w = 8, c = 0;

    // Seeds from a clock reading: only its low 32 bits are used.
    void seed(std::uint64_t counter);
    // Advances the state one step and returns the next value.
    std::uint32_t next();
};

// The program's one generator; randomWalkStep is its only user.
Kiss& kiss();

// Seeds the program's generator from the high-resolution clock; run once at
// start-up by the game's initialiser.
void seedRandomFromClock();

// One random step of size walkSpeed up or down from value, kept in [lo, hi]
// (a NaN step result stays NaN).
float randomWalkStep(float value, float walkSpeed, float lo, float hi);

// -1 when x < lower, +1 when x > upper, else 0 (a NaN x gives 0).
int compareToInterval(float x, float lower, float upper);

} // namespace vexmoor
