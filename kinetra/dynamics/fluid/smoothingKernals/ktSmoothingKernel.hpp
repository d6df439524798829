#pragma once
// Base of the smoothing kernels of the particle fluid. r is the vector from
// the neighbour to the particle; beyond the smoothing length h every
// operation gives 0, and a distance below FLT_EPSILON is raised to it.

#include "kinetra/common/ktMath.hpp"

namespace kinetra {

class ktSmoothingKernel {
public:
    virtual ~ktSmoothingKernel() = default;

    virtual void computeFactor() = 0;
    virtual float value(const ktVec2& r) const = 0;
    virtual ktVec2 gradient(const ktVec2& r) const = 0;
    virtual float laplacian(const ktVec2& r) const = 0;

    float factor = 1.0f;
    float h = 1.0f;
    float h2 = 1.0f;
    float h3 = 1.0f;

protected:
    explicit ktSmoothingKernel(float smoothingLength)
        : factor(1.0f),
          h(smoothingLength),
          h2(smoothingLength * smoothingLength),
          h3(h2 * smoothingLength) {}

    // r * r when within h, raised to FLT_EPSILON; -1 beyond h.
    float squaredDistanceWithin(const ktVec2& r) const {
        float r2 = dot(r, r);
        if (r2 > h2) return -1.0f;
        return r2 < FLT_EPSILON ? FLT_EPSILON : r2;
    }
};

} // namespace kinetra
