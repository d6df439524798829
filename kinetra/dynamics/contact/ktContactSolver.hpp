#pragma once
// Sequential-impulse solver of an island's contacts: warm start, velocity
// iterations with restitution and friction (two-point manifolds as a block),
// impulses written back to the manifolds, and position correction.

#include <cstdint>
#include <vector>

#include "kinetra/common/ktMath.hpp"

namespace kinetra {

class ktBody;
class ktContact;
struct ktManifold;

// Restitution acts only above this approach speed.
inline constexpr float bounceThreshold = 1.0f;
// Bound on the conditioning of a two-point block.
inline constexpr float maxBlockCondition = 100.0f;

struct ktConstraintPoint {
    ktVec2 anchor1, anchor2; // manifold point in body1 and body2 coordinates
    ktVec2 arm1, arm2;       // centre of mass to point, world orientation
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
    float normalMass = 0.0f;
    float tangentMass = 0.0f;
    float positionMass = 0.0f;
    float separation = 0.0f;
    float bias = 0.0f;
    // cross(arm, normal) and cross(arm, tangent) of both arms: an angular
    // velocity w moves the point along the normal by w * rn, and an impulse
    // along the normal turns the body by rn times it.
    float rn1 = 0.0f, rn2 = 0.0f, rt1 = 0.0f, rt2 = 0.0f;
};

struct ktContactConstraint {
    ktConstraintPoint points[2];
    ktVec2 normal;
    ktMatrix22 blockInverse{ktVec2(), ktVec2()};
    ktMatrix22 blockMatrix{ktVec2(), ktVec2()};
    ktManifold* manifold = nullptr;
    ktBody* body1 = nullptr;
    ktBody* body2 = nullptr;
    float friction = 0.0f;
    float restitution = 0.0f;
    int32_t pointCount = 0;
    ktVec2 tangent; // (normal.y, -normal.x)
    // The bodies' inverse masses and inertias, read once per island.
    float invMass1 = 0.0f, invI1 = 0.0f, invMass2 = 0.0f, invI2 = 0.0f;
};

class ktContactSolver {
public:
    ktContactSolver() = default;
    ktContactSolver(const ktTimeStep& timeStep, ktContact* const* contacts, int32_t contactCount);
    virtual ~ktContactSolver() = default;

    // Rebuilds the constraints for another island, reusing the storage.
    void reset(const ktTimeStep& timeStep, ktContact* const* contacts, int32_t contactCount);

    const ktContactConstraint* getConstraints() const { return constraints.data(); }
    int32_t getConstraintCount() const { return constraintCount; }

    void warmStart(const ktTimeStep& step);
    void solveVelocities();
    void storeImpulses();
    // True when no point penetrates deeper than 1.5 linearSlop.
    bool solvePositions(float baumgarte);

    ktTimeStep step;
    std::vector<ktContactConstraint> constraints;
    int32_t constraintCount = 0;
};

} // namespace kinetra
