#pragma once
// The viscosity kernel: its Laplacian, positive within h, drives the
// viscosity forces; 15 / (2 pi h^3) (-r^3 / 2h^3 + r^2 / h^2 + h / 2r - 1).

#include "kinetra/dynamics/fluid/smoothingKernals/ktSmoothingKernel.hpp"

namespace kinetra {

class ktSKViscosity : public ktSmoothingKernel {
public:
    ktSKViscosity() : ktSKViscosity(1.0f) {}
    explicit ktSKViscosity(float smoothingLength) : ktSmoothingKernel(smoothingLength) { computeFactor(); }

    void computeFactor() override;
    float value(const ktVec2& r) const override;
    ktVec2 gradient(const ktVec2& r) const override;
    float laplacian(const ktVec2& r) const override;
};

} // namespace kinetra
