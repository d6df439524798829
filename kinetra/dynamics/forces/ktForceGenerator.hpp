#pragma once
// Base of the force generators: each adds forces and torques to its body once
// per world step, before the velocities are integrated. Generators add to the
// body's accumulators directly and do not wake it.

#include <limits>

#include "kinetra/common/ktMath.hpp"

namespace kinetra {

class ktBody;

class ktForceGenerator {
public:
    virtual ~ktForceGenerator() = default;
    ktForceGenerator(const ktForceGenerator&) = delete;
    ktForceGenerator& operator=(const ktForceGenerator&) = delete;

    virtual void update() {}
    // True when the generator acts on the body (so it must go when the body goes).
    virtual bool actsOn(const ktBody* b) const { return b != nullptr && b == body; }

    // Only active generators are updated by the registry.
    bool active = false;
    ktBody* body = nullptr;

protected:
    ktForceGenerator() = default;
    // Active when it has a body to act on.
    explicit ktForceGenerator(ktBody* b) : active(b != nullptr), body(b) {}

    // Parameters hold no usable value until set.
    static constexpr float unset = std::numeric_limits<float>::quiet_NaN();

    // (dist - minRadius) / (maxRadius - minRadius) clamped to [0, 1]; a step
    // at minRadius when the two radii are equal.
    static float rampFraction(float dist, float minRadius, float maxRadius) {
        float span = maxRadius - minRadius;
        if (span == 0.0f) return dist > minRadius ? 1.0f : 0.0f;
        return clamp((dist - minRadius) / span, 0.0f, 1.0f);
    }
};

} // namespace kinetra
