#pragma once
// Four floats worked on lane by lane. Each lane rounds exactly as the same
// float operation on its own would, so a formula evaluated on lanes gives the
// scalar formula's results bit for bit, four (or a body's x, y and angle)
// at a time.

#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kinetra {

using ktLanes = float __attribute__((vector_size(16)));

// Marks a hot function to be compiled twice, for AVX and for the baseline
// processor, the loader picking the one the processor runs. AVX's
// three-operand forms save register copies; without FMA every float
// operation rounds as in the baseline version, so both give the same results.
// GCC only: Clang takes the attribute neither on templates nor on a
// definition after the declaration.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KT_HOT_CLONES __attribute__((target_clones("avx", "default")))
#endif
#ifndef KT_HOT_CLONES
#define KT_HOT_CLONES
#endif

// The four floats from values[0] to values[3].
inline ktLanes loadLanes(const float* values) {
    ktLanes lanes;
    std::memcpy(&lanes, values, sizeof lanes);
    return lanes;
}

inline void storeLanes(void* out, ktLanes lanes) { std::memcpy(out, &lanes, sizeof lanes); }

inline ktLanes broadcast(float value) { return ktLanes{value, value, value, value}; }

// std::sqrt of each lane (both round correctly).
inline ktLanes squareRoots(ktLanes lanes) {
#if defined(__SSE__)
    return _mm_sqrt_ps(lanes);
#else
    return ktLanes{std::sqrt(lanes[0]), std::sqrt(lanes[1]), std::sqrt(lanes[2]), std::sqrt(lanes[3])};
#endif
}

} // namespace kinetra
