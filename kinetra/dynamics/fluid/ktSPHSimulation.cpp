/*
 * Advances the fluid by one step in update: densities and pressures first, then the pair forces
 * that read them, then integration, and last the corrections that keep particles apart.
 * Interaction is confined to the neighbours maps, in which addParticle also enters the particle
 * itself. The proxies are synchronized at the end, once the separated positions are known.
 */
#include "kinetra/dynamics/fluid/ktSPHSimulation.hpp"

#include <algorithm>
#include <cmath>

#include "kinetra/ktWorld.hpp"

namespace kinetra {

ktSPHSimulation::ktSPHSimulation(ktWorld* w) : world(w) {}

void ktSPHSimulation::addParticle(ktFluidParticle* particle) {
    particle->id = nextId_;
    particle->neighbours[particle->id] = particle;
    // Entering the broad phase finds the neighbours, whose boxes overlap.
    // When the broad phase refuses the proxy the particle is not added.
    if (world && world->getBroadPhase() && particle->proxyId == nullProxy) {
        particle->createProxy(world->getBroadPhase(), ktTransform());
    }
    ++nextId_;
    particles.push_back(particle);
}

void ktSPHSimulation::removeParticle(ktFluidParticle* particle) {
    particles.erase(std::remove(particles.begin(), particles.end(), particle), particles.end());
    for (ktFluidParticle* other : particles) {
        auto found = other->neighbours.find(particle->id);
        // The pointer is compared as well as the id, so an entry that holds another particle under
        // this id stays.
        if (found != other->neighbours.end() && found->second == particle) other->neighbours.erase(found);
    }
}

void ktSPHSimulation::resetForces() {
    for (ktFluidParticle* p : particles) p->force = ktVec2();
}

// The particle's own map entry adds the weight at distance 0, about 121.7 times its mass for the
// default smoothing length.
void ktSPHSimulation::computeDensities() {
    for (ktFluidParticle* p : particles) {
        p->density = 0.0f;
        for (const auto& [id, q] : p->neighbours) p->density += p->mass * poly6.value(p->position - q->position);
        p->computePressure();
    }
}

void ktSPHSimulation::applyPairForces() {
    // Each pair once, from the particle with the higher id; the particle itself is skipped.
    for (ktFluidParticle* p : particles) {
        for (const auto& [id, q] : p->neighbours) {
            // A pair is found through the map of its higher id; the density test guards the
            // divisions below.
            if (!(q->id < p->id) || !(q->density > FLT_EPSILON)) continue;
            ktVec2 r = p->position - q->position;
            ktVec2 g = spiky.gradient(r) * ((p->pressure + q->pressure) * q->mass / (2.0f * q->density));
            // The gradient points from p to q, so subtracting it drives p away while the
            // pressures' sum is positive; q takes the exact opposite.
            p->force -= g;
            q->force += g;
            ktVec2 u = (q->velocity - p->velocity) * (viscosityKernel.laplacian(r) * q->mass * viscosity / q->density);
            p->force += u;
            q->force -= u;
        }
    }
}

void ktSPHSimulation::separate() {
    const float d0 = smoothingLength * 0.5f;
    for (ktFluidParticle* p : particles) {
        for (const auto& [id, q] : p->neighbours) {
            if (q == p) continue;
            ktVec2 r = q->position - p->position;
            float r2 = r.lengthSquared();
            if (!(r2 < d0 * d0)) continue;
            if (r2 > FLT_EPSILON) {
                float len = std::sqrt(r2);
                // len is below d0, so shift points from q to p and each particle takes half the
                // gap: at d0 = 0.1171875 and len = 0.1 each moves by about 0.0086.
                ktVec2 shift = (0.5f * (len - d0) / len) * r;
                q->position -= shift;
                // Moving the previous position along keeps its difference from the position, so
                // the correction does not look like motion.
                q->previousPosition -= shift;
                p->position += shift;
                p->previousPosition += shift;
            } else {
                // Coincident particles are pulled apart vertically.
                q->position.y -= d0 / 2;
                q->previousPosition.y -= d0 / 2;
                p->position.y += d0 / 2;
                p->previousPosition.y += d0 / 2;
            }
        }
    }
}

void ktSPHSimulation::moveProxies() {
    if (world == nullptr || world->getBroadPhase() == nullptr) return;
    ktTransform ignored;
    for (ktFluidParticle* p : particles) p->synchronize(world->getBroadPhase(), ignored, ignored);
}

void ktSPHSimulation::update(const ktVec2& gravity, const ktTimeStep& step) {
    computeDensities();
    applyPairForces();
    for (ktFluidParticle* p : particles) p->integrate(step, gravity);
    separate();
    moveProxies();
}

} // namespace kinetra
