#pragma once
// Four floats worked on lane by lane. Each lane rounds exactly as the same
// float operation on its own would, so a formula evaluated on lanes gives the
// scalar formula's results bit for bit, four (or a body's x, y and angle)
// at a time.

#include <cstring>

namespace kinetra {

using ktLanes = float __attribute__((vector_size(16)));

// The four floats from values[0] to values[3].
inline ktLanes loadLanes(const float* values) {
    ktLanes lanes;
    std::memcpy(&lanes, values, sizeof lanes);
    return lanes;
}

inline void storeLanes(void* out, ktLanes lanes) { std::memcpy(out, &lanes, sizeof lanes); }

inline ktLanes broadcast(float value) { return ktLanes{value, value, value, value}; }

} // namespace kinetra
