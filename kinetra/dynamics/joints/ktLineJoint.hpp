#pragma once
// Keeps body2's anchor on a line through body1's anchor along an axis fixed
// in body1 and leaves the relative rotation free, with an optional
// translation limit and motor along the axis.

#include "kinetra/dynamics/joints/ktLimitMotorJoint.hpp"

namespace kinetra {

class ktLineJointDef : public ktJointDef {
public:
    ktVec2 localAnchor1{};
    ktVec2 localAnchor2{};
    // The line's direction in body1's coordinates; expected of unit length.
    ktVec2 localAxis1{};
    bool enableLimit = false;
    float lowerTranslation = ktJointNaN;
    float upperTranslation = ktJointNaN;
    bool enableMotor = false;
    float maxMotorForce = ktJointNaN;
    float motorSpeed = ktJointNaN;

    ktJointType definedType() const override { return lineJoint; }

protected:
    ktJoint* build() const override;
};

class ktLineJoint : public ktLimitMotorJoint<ktLineJoint> {
public:
    explicit ktLineJoint(const ktLineJointDef& def);

    ktVec2 getWorldAnchor1() const override;
    ktVec2 getWorldAnchor2() const override;
    ktVec2 getReactionForce(float inverseDt) const override;
    float getReactionTorque(float inverseDt) const override;

    void prepareVelocitySolve(ktTimeStep step) override;
    void solveVelocities(ktTimeStep step) override;
    bool solvePositions(float baumgarte) override;

    float getJointTranslation() const;
    float getJointSpeed() const;

    // Wakes body1 and body2 first, as the shared limit and motor setters do.
    void setMaxMotorForce(float force) { setMaxMotor(force); }

    ktVec2 localAnchor1;
    ktVec2 localAnchor2;
    ktVec2 localXAxis1;
    ktVec2 localYAxis1;
    ktVec2 axis{}, perp{};
    float s1 = 0.0f, s2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    ktMatrix22 K;
    // x perpendicular, y limit (axial).
    ktVec2 impulse{};
    float motorMass = 0.0f;
    float motorImpulse = 0.0f;
    float lowerTranslation;
    float upperTranslation;
    float maxMotorForce;
    float motorSpeed;
    bool limitEnabled;
    bool motorEnabled;
    ktLimitState limitState = inactiveLimit;

private:
    friend class ktLimitMotorJoint<ktLineJoint>;
    static constexpr float ktLineJoint::*lowerLimitField = &ktLineJoint::lowerTranslation;
    static constexpr float ktLineJoint::*upperLimitField = &ktLineJoint::upperTranslation;
    static constexpr float ktLineJoint::*maxMotorField = &ktLineJoint::maxMotorForce;
};

} // namespace kinetra
