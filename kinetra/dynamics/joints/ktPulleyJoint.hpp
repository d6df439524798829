#pragma once
// Hangs two bodies from two fixed points by one rope over both points: keeps
// length1 + ratio * length2 at most a constant, with a maximum length per
// side. The rope can go slack. The fixed points are kept relative to the
// world's ground body.

#include "kinetra/dynamics/joints/ktJoint.hpp"

namespace kinetra {

class ktPulleyJointDef : public ktJointDef {
public:
    // The fixed points, in world coordinates.
    ktVec2 groundAnchor1{};
    ktVec2 groundAnchor2{};
    // The rope ends, in body coordinates.
    ktVec2 localAnchor1{};
    ktVec2 localAnchor2{};
    float length1 = ktJointNaN;
    float maxLength1 = ktJointNaN;
    float length2 = ktJointNaN;
    float maxLength2 = ktJointNaN;
    // Weight of side 2's length in the rope constraint; must be positive.
    float ratio = ktJointNaN;

    ktJointType definedType() const override { return pulleyJoint; }

protected:
    ktJoint* build() const override;
};

class ktPulleyJoint : public ktJoint {
public:
    explicit ktPulleyJoint(const ktPulleyJointDef& def);

    ktVec2 getWorldAnchor1() const override;
    ktVec2 getWorldAnchor2() const override;
    // The rope impulse along side 2.
    ktVec2 getReactionForce(float inverseDt) const override;
    float getReactionTorque(float inverseDt) const override;

    void prepareVelocitySolve(ktTimeStep step) override;
    void solveVelocities(ktTimeStep step) override;
    bool solvePositions(float baumgarte) override;

    // The fixed points in world coordinates.
    ktVec2 getFixedAnchor1() const;
    ktVec2 getFixedAnchor2() const;
    float getLength1() const;
    float getLength2() const;
    float getRatio() const { return ratio; }
    ktVec2 getLocalAnchor1() const { return localAnchor1; }
    ktVec2 getLocalAnchor2() const { return localAnchor2; }

    // Fixed points relative to the ground body's position.
    ktVec2 groundAnchor1;
    ktVec2 groundAnchor2;
    ktVec2 localAnchor1;
    ktVec2 localAnchor2;
    ktVec2 u1{}, u2{};
    float constant;
    float ratio;
    float maxLength1;
    float maxLength2;
    float pulleyMass = 0.0f, limitMass1 = 0.0f, limitMass2 = 0.0f;
    float impulse = 0.0f, limitImpulse1 = 0.0f, limitImpulse2 = 0.0f;
    ktLimitState state = inactiveLimit, limitState1 = inactiveLimit, limitState2 = inactiveLimit;

private:
    // The ground body's position; the origin once the ground body is gone.
    ktVec2 groundPosition() const;
    // Unit axes from the fixed points to the rope ends, and the side lengths.
    void updateSideAxes(const ktVec2& r1, const ktVec2& r2, float& L1, float& L2);
};

} // namespace kinetra
