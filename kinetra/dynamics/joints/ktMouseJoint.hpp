#pragma once
// Pulls a point of body2 towards a movable world target with a damped spring
// whose force is capped; meant for dragging a body with a pointer. body1
// plays no part in the solver.

#include "kinetra/dynamics/joints/ktJoint.hpp"

namespace kinetra {

class ktMouseJointDef : public ktJointDef {
public:
    // Initial target and grab point, in world coordinates.
    ktVec2 target{};
    float maxForce = ktJointNaN;
    // Spring frequency in hertz, which must be positive, and a damping ratio of at least 0.
    float frequencyHz = ktJointNaN;
    float dampingRatio = ktJointNaN;
    // When set the joint's impulses never change body2's angular velocity.
    bool linearOnly = false;

    ktJointType definedType() const override { return mouseJoint; }

protected:
    ktJoint* build() const override;
};

class ktMouseJoint : public ktJoint {
public:
    explicit ktMouseJoint(const ktMouseJointDef& def);

    // The target.
    ktVec2 getWorldAnchor1() const override;
    // The grab point on body2.
    ktVec2 getWorldAnchor2() const override;
    ktVec2 getReactionForce(float inverseDt) const override;
    float getReactionTorque(float inverseDt) const override;

    void prepareVelocitySolve(ktTimeStep step) override;
    void solveVelocities(ktTimeStep step) override;
    bool solvePositions(float baumgarte) override;

    // Wakes a sleeping body2, then moves the target; takes effect next step.
    void setTarget(ktVec2 target);
    // Moves the grab point to a world point on body2 (does not wake it).
    void setWorldAnchor(ktVec2 point);

    bool linearOnly;
    // Grab point in body2's coordinates, relative to its origin.
    ktVec2 localAnchor;
    ktVec2 target;
    ktVec2 impulse{};
    ktMatrix22 mass;
    ktVec2 positionError{};
    float maxForce;
    float frequencyHz;
    float dampingRatio;
    float beta = 0.0f;
    float gamma = 0.0f;
};

} // namespace kinetra
