#pragma once
// The Poly6 kernel: smooth density weights, 315 / (64 pi h^9) (h^2 - r^2)^3.

#include "kinetra/dynamics/fluid/smoothingKernals/ktSmoothingKernel.hpp"

namespace kinetra {

class ktSKPoly6 : public ktSmoothingKernel {
public:
    ktSKPoly6() : ktSKPoly6(1.0f) {}
    explicit ktSKPoly6(float smoothingLength) : ktSmoothingKernel(smoothingLength) { computeFactor(); }

    void computeFactor() override;
    float value(const ktVec2& r) const override;
    ktVec2 gradient(const ktVec2& r) const override;
    float laplacian(const ktVec2& r) const override;
};

} // namespace kinetra
