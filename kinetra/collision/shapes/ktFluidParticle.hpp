#pragma once
// A free particle of the smoothed-particle fluid: a shape of type
// fluidParticleShape that belongs to no body. Its box is the square of side
// 2 * radius around its position; the broad-phase pairs of that box give it
// its neighbours. Integration is position based: the velocity is implicit in
// position - previousPosition.

#include <cstdint>
#include <map>

#include "kinetra/collision/shapes/ktShape.hpp"
#include "kinetra/common/ktMath.hpp"

namespace kinetra {

class ktFluidParticle : public ktShape {
public:
    static constexpr float restDensity = 100.0f;
    static constexpr float pressureStiffness = 0.1f;
    static constexpr float positionDamping = 0.01f;

    // A particle at rest at the position; friction, restitution, filter and
    // user data come from the definition.
    ktFluidParticle(const ktVec2& position, float mass, float radius, const ktShapeDef& def = ktShapeDef());

    bool containsPoint(const ktTransform&, const ktVec2&) const override { return false; }
    ktSegmentCollide intersectSegment(const ktTransform&, float&, ktVec2&, const ktSegment&, float) const override {
        return segmentMiss;
    }
    // The square around the position; the transforms are ignored.
    void computeAABB(ktAABB& box, const ktTransform& transform) override;
    void computeSweepRadius(const ktVec2&) override {}
    void computeSweptAABB(ktAABB& box, const ktTransform& transform1, const ktTransform& transform2) override;
    void computeMassProperties(ktMassProperties&) override {}
    void updateVertexCache() override {}
    ktVec2 getWorldCenter() const override { return position; }
    ktVec2 supportPoint(const ktTransform&, const ktVec2&) const override { return ktVec2(); }

    // pressure from density against the rest density.
    void computePressure();
    // One damped position-based step under gravity and the accumulated force;
    // returns the new velocity.
    ktVec2 integrate(const ktTimeStep& step, const ktVec2& gravity);
    // invMass is 0 for a mass that is not positive.
    void setMass(float m);
    void addNeighbour(ktFluidParticle* other) { neighbours[other->id] = other; }
    void removeNeighbour(ktFluidParticle* other) { neighbours.erase(other->id); }
    void addForce(const ktVec2& f) { force += f; }
    bool testPoint(const ktVec2&) const { return false; }
    float computeSubmergedArea(const ktVec2&, float) const { return 0.0f; }
    // Response to touching a rigid shape: moves out by the penetration and
    // keeps the reflected normal motion (scaled by restitution) and the
    // tangential motion (scaled by 1 - friction).
    void resolveCollision(const ktVec2& penetration, const ktVec2& normal, float restitution, float friction);

    ktVec2 velocity;
    ktVec2 position;
    ktVec2 previousPosition;
    float mass = 0.0f;
    float invMass = 0.0f;
    float density = 0.0f;
    ktVec2 force;
    float pressure = 0.0f;
    std::map<uint16_t, ktFluidParticle*> neighbours;
    float radius = 0.0f;
    uint16_t id = 0;

private:
    ktAABB box() const;
};

} // namespace kinetra
