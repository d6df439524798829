#pragma once
// The Spiky kernel: its gradient, which does not vanish near 0, drives the
// pressure forces; 15 / (pi h^6) (h - r)^3.

#include "kinetra/dynamics/fluid/smoothingKernals/ktSmoothingKernel.hpp"

namespace kinetra {

class ktSKSpiky : public ktSmoothingKernel {
public:
    ktSKSpiky() : ktSKSpiky(1.0f) {}
    explicit ktSKSpiky(float smoothingLength) : ktSmoothingKernel(smoothingLength) { computeFactor(); }

    void computeFactor() override;
    float value(const ktVec2& r) const override;
    ktVec2 gradient(const ktVec2& r) const override;
    float laplacian(const ktVec2& r) const override;
};

} // namespace kinetra
