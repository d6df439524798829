#pragma once
// Smoothed-particle hydrodynamics over the world's fluid particles: density
// and pressure from the Poly6 kernel, pressure forces from the Spiky
// gradient, viscosity from the viscosity Laplacian, damped position-based
// integration, a separation pass that keeps particles apart, and the move of
// every particle's broad-phase proxy (whose pairs give the neighbours).

#include <cstdint>
#include <vector>

#include "kinetra/collision/shapes/ktFluidParticle.hpp"
#include "kinetra/common/ktMath.hpp"
#include "kinetra/dynamics/fluid/smoothingKernals/ktSKPoly6.hpp"
#include "kinetra/dynamics/fluid/smoothingKernals/ktSKSpiky.hpp"
#include "kinetra/dynamics/fluid/smoothingKernals/ktSKViscosity.hpp"

namespace kinetra {

class ktWorld;

class ktSPHSimulation {
public:
    static constexpr float defaultSmoothingLength = 0.234375f;

    // world may be null; the particles' proxies are then not moved.
    explicit ktSPHSimulation(ktWorld* world);
    virtual ~ktSPHSimulation() = default;

    // Gives the particle the next id, makes it its own neighbour and, inside
    // a world, its broad-phase proxy. The simulation does not own particles.
    void addParticle(ktFluidParticle* particle);
    // Takes the particle out of the simulation and out of every neighbour map.
    void removeParticle(ktFluidParticle* particle);
    int32_t getParticleCount() const { return int32_t(particles.size()); }
    const std::vector<ktFluidParticle*>& getParticles() const { return particles; }
    void resetForces();
    // One step: densities and pressures, pair forces, integration,
    // separation, proxy moves. Only dt and inverseDt of the step are used.
    void update(const ktVec2& gravity, const ktTimeStep& step);

    float smoothingLength = defaultSmoothingLength;
    ktSKPoly6 poly6{defaultSmoothingLength};
    ktSKSpiky spiky{defaultSmoothingLength};
    ktSKViscosity viscosityKernel{defaultSmoothingLength};
    float viscosity = 0.002f;
    ktWorld* world = nullptr;
    std::vector<ktFluidParticle*> particles;

private:
    void computeDensities();
    void applyPairForces();
    void separate();
    void moveProxies();

    // Ids are never reused, so removing a particle cannot make two share one.
    uint16_t nextId_ = 0;
};

} // namespace kinetra
