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

// A body's velocities as the contact solver works on them: one 16-byte
// block, so that the velocity passes move all three in one go.
struct alignas(16) ktBodyVelocity {
    ktVec2 v;
    float w = 0.0f;
    float unused = 0.0f;
};

// The velocity solver's view of a constraint point, kept small: the solver
// runs over these many times per step.
struct ktConstraintPoint {
    // The normal and the tangent with the crosses of both arms with them,
    // (n.x, n.y, rn1, rn2) and (t.x, t.y, rt1, rt2), rn = cross(arm, normal):
    // an angular velocity w moves the point along the normal by w * rn, and
    // an impulse along the normal turns the body by rn times it.
    alignas(16) float normalArms[4] = {};
    alignas(16) float tangentArms[4] = {};
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
    float normalMass = 0.0f;
    float tangentMass = 0.0f;
    float bias = 0.0f;

    float rn1() const { return normalArms[2]; }
    float rn2() const { return normalArms[3]; }
};

// The velocity solver's view of a contact constraint.
struct alignas(64) ktContactConstraint {
    ktConstraintPoint points[2];
    // The bodies' inverse masses and inertias as lanes (inverse mass,
    // inverse mass, inverse inertia, 0), read once per island.
    alignas(16) float massLanes1[4] = {};
    alignas(16) float massLanes2[4] = {};
    // The normal as (x, y, 1, 0): what a two-point block impulse moves a
    // body's velocities along.
    alignas(16) float normalOne[4] = {};
    // A two-point block's biases and normal impulses as lanes (biasA,
    // biasB, impulseA, impulseB). The velocity passes keep the impulses
    // here; the points' own normalImpulse is brought up to date by the warm
    // start and by the last velocity pass of a call.
    alignas(16) float blockState[4] = {};
    // The two-point block matrix as its columns (k11, k12, k12, k22), and
    // its inverse likewise.
    alignas(16) float blockLanes[4] = {};
    alignas(16) float inverseLanes[4] = {};
    float friction = 0.0f;
    float restitution = 0.0f;
    int32_t pointCount = 0;
    // The bodies' velocities in the solver's array.
    ktBodyVelocity* velocity1 = nullptr;
    ktBodyVelocity* velocity2 = nullptr;
};

// What the warm start and the write-back need of a constraint, apart from
// the velocity solver's records.
struct ktContactConstraintRest {
    struct Point {
        ktVec2 arm1, arm2; // centre of mass to point, world orientation
    };
    Point points[2];
    ktManifold* manifold = nullptr;
};

class ktContactSolver {
public:
    ktContactSolver() = default;
    ktContactSolver(const ktTimeStep& timeStep, ktContact* const* contacts, int32_t contactCount);
    virtual ~ktContactSolver() = default;

    // Rebuilds the constraints for another island, reusing the storage. The
    // island may pass its bodies, which then hold every body of the contacts;
    // otherwise the solver finds them itself.
    void reset(const ktTimeStep& timeStep, ktContact* const* contacts, int32_t contactCount,
               ktBody* const* bodies = nullptr, int32_t bodyCount = 0);

    const ktContactConstraint* getConstraints() const { return constraints.data(); }
    int32_t getConstraintCount() const { return constraintCount; }

    void warmStart(const ktTimeStep& step);
    void solveVelocities();
    // As many passes as solveVelocities would make, with the body
    // velocities copied in and out once.
    void solveVelocities(int32_t iterations);
    // warmStart, then solveVelocities(iterations), with the body velocities
    // copied in and out once; only for islands without joints, which would
    // read and move the warm-started velocities in between.
    void warmStartAndSolveVelocities(const ktTimeStep& step, int32_t iterations);
    void storeImpulses();
    // True when no point penetrates deeper than 1.5 linearSlop.
    bool solvePositions(float baumgarte);
    // Up to iterations passes of solvePositions, stopping after the first
    // that succeeds, on the solver's copy of the bodies' centres, angles and
    // rotations, written back to the bodies once at the end. Same results as
    // the passes one by one; only for islands without joints, which would
    // move the bodies in between. True when the last pass succeeded.
    bool solvePositions(float baumgarte, int32_t iterations);

    ktTimeStep step;
    // The first constraintCount entries are this island's; the arrays only
    // grow, so that later islands reuse them without clearing.
    std::vector<ktContactConstraint> constraints;
    int32_t constraintCount = 0;

private:
    // The constraints' bodies, each once, and their velocities side by side,
    // copied from the bodies before the velocity passes and back after them.
    void addVelocityOf(ktBody* body);
    bool holdsVelocityOf(const ktBody* body) const;
    void loadVelocities();
    void saveVelocities();
    void warmStartPass(float dtRatio);
    // iterations passes, the last one also writing the two-point blocks'
    // normal impulses to their points.
    void solveVelocityPasses(int32_t iterations);
    void solveVelocityPass();
    void solveLastVelocityPass();

    // What the position correction reads of a constraint, side by side.
    // Both bodies' quantities sit side by side as lanes (body1, body2), the
    // first body's corrections negated: c1 - x is c1 + (-x) bit for bit.
    struct alignas(16) PositionConstraint {
        struct Point {
            // The manifold point less the body's centre of mass, in body1 and
            // body2 coordinates: the arms before the rotation.
            ktVec2 localArm1, localArm2; // side by side
            float separation = 0.0f;
            // Minus the point's mass, which the correction's impulse takes.
            float negatedMass = 0.0f;
        };
        Point points[2];
        // The normal twice, (n.x, n.y, n.x, n.y).
        alignas(16) float normalTwice[4] = {};
        // Mass-scaled inverse masses (-im1, -im1, im2, im2) and inertias
        // (-iI1, 0, iI2, 0), 0 for a static body.
        alignas(16) float massLanes[4] = {};
        alignas(16) float inertiaLanes[4] = {};
        // The bodies' places in the position array.
        int32_t index1 = 0, index2 = 0;
        int32_t pointCount = 0;
        bool static1 = false, static2 = false;

        ktVec2 normal() const { return ktVec2(normalTwice[0], normalTwice[1]); }
    };
    // A body's centre and angle as the position correction works on them,
    // with the rotation by the angle R was last built for: R is rebuilt only
    // when it is read after the angle changed.
    struct alignas(16) Position {
        ktMatrix22 R{ktVec2(), ktVec2()};
        ktVec2 c;
        float a = 0.0f;
        float angleOfR = 0.0f;
    };
    static const ktMatrix22& rotationOf(Position& p) {
        if (p.a != p.angleOfR) rebuildRotation(p);
        return p.R;
    }
    static void rebuildRotation(Position& p);
    bool solvePositionPass(float baumgarte);

    std::vector<ktContactConstraintRest> rest_;
    std::vector<PositionConstraint> positionConstraints_;
    std::vector<ktBody*> bodies_;
    std::vector<ktBodyVelocity> velocities_;
    std::vector<Position> positions_;
};

} // namespace kinetra
