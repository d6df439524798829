#pragma once
// Holds an anchor on each body at a fixed distance from each other: rigidly,
// or with a positive frequency as a damped spring along the anchor line.

#include "kinetra/dynamics/joints/ktJoint.hpp"

namespace kinetra {

class ktDistanceJointDef : public ktJointDef {
public:
    ktVec2 localAnchor1{};
    ktVec2 localAnchor2{};
    // Rest distance between the anchors.
    float length = ktJointNaN;
    // Spring frequency in hertz; rigid unless greater than 0.
    float frequencyHz = ktJointNaN;
    // At least 0 for a spring.
    float dampingRatio = ktJointNaN;

    ktJointType definedType() const override { return distanceJoint; }

protected:
    ktJoint* build() const override;
};

class ktDistanceJoint : public ktJoint {
public:
    explicit ktDistanceJoint(const ktDistanceJointDef& def);

    ktVec2 getWorldAnchor1() const override;
    ktVec2 getWorldAnchor2() const override;
    ktVec2 getReactionForce(float inverseDt) const override;
    float getReactionTorque(float inverseDt) const override;

    void prepareVelocitySolve(ktTimeStep step) override;
    void solveVelocities(ktTimeStep step) override;
    bool solvePositions(float baumgarte) override;

    ktVec2 localAnchor1;
    ktVec2 localAnchor2;
    // Unit vector from anchor 1 to anchor 2; (0, 0) for coinciding anchors.
    ktVec2 u{};
    float frequencyHz;
    float dampingRatio;
    float gamma = 0.0f;
    float bias = 0.0f;
    float impulse = 0.0f;
    float mass = 0.0f;
    float length;

private:
    bool isSoft() const { return frequencyHz > 0.0f; }
};

} // namespace kinetra
