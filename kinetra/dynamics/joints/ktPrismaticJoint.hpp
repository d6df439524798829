#pragma once
// A slider: body2 moves relative to body1 along an axis fixed in body1 and
// keeps the relative angle, with an optional translation limit and motor.

#include <vector>

#include "kinetra/dynamics/joints/ktLimitMotorJoint.hpp"

namespace kinetra {

class ktGearJoint;

class ktPrismaticJointDef : public ktJointDef {
public:
    ktVec2 localAnchor1{};
    ktVec2 localAnchor2{};
    // Sliding direction in body1's coordinates; expected of unit length.
    ktVec2 localAxis1{};
    // body2's angle minus body1's angle that the joint keeps.
    float referenceAngle = ktJointNaN;
    bool enableLimit = false;
    float lowerTranslation = ktJointNaN;
    float upperTranslation = ktJointNaN;
    bool enableMotor = false;
    float maxMotorForce = ktJointNaN;
    // Target relative speed along the axis.
    float motorSpeed = ktJointNaN;

    ktJointType definedType() const override { return prismaticJoint; }

protected:
    ktJoint* build() const override;
};

class ktPrismaticJoint : public ktLimitMotorJoint<ktPrismaticJoint> {
public:
    explicit ktPrismaticJoint(const ktPrismaticJointDef& def);
    ~ktPrismaticJoint() override;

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

    ktVec2 getLocalXAxis1() const { return localXAxis1; }
    ktVec2 getLocalYAxis1() const { return localYAxis1; }
    ktVec2 getLocalAnchor1() const { return localAnchor1; }
    ktVec2 getLocalAnchor2() const { return localAnchor2; }

    ktVec2 localAnchor1;
    ktVec2 localAnchor2;
    ktVec2 localXAxis1;
    ktVec2 localYAxis1;
    float referenceAngle;
    ktVec2 axis{}, perp{};
    float s1 = 0.0f, s2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    ktMatrix33 K;
    ktVec3 impulse;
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
    friend class ktLimitMotorJoint<ktPrismaticJoint>;
    static constexpr float ktPrismaticJoint::*lowerLimitField = &ktPrismaticJoint::lowerTranslation;
    static constexpr float ktPrismaticJoint::*upperLimitField = &ktPrismaticJoint::upperTranslation;
    static constexpr float ktPrismaticJoint::*maxMotorField = &ktPrismaticJoint::maxMotorForce;

    friend class ktGearJoint;
    // Gear joints coupled to this joint; told when this joint goes away.
    std::vector<ktGearJoint*> gears_;
};

} // namespace kinetra
