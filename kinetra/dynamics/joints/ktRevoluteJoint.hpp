#pragma once
// A hinge: pins a point of body1 to a point of body2 and leaves the relative
// rotation free, with an optional angle limit and an optional motor.

#include <vector>

#include "kinetra/dynamics/joints/ktLimitMotorJoint.hpp"

namespace kinetra {

class ktGearJoint;

class ktRevoluteJointDef : public ktJointDef {
public:
    ktVec2 localAnchor1{};
    ktVec2 localAnchor2{};
    // body2's angle minus body1's angle at which the joint angle is zero.
    float referenceAngle = 0.0f;
    bool enableLimit = false;
    float lowerAngle = ktJointNaN;
    float upperAngle = ktJointNaN;
    bool enableMotor = false;
    // Target relative angular velocity, radians per second.
    float motorSpeed = ktJointNaN;
    float maxMotorTorque = ktJointNaN;

    ktJointType definedType() const override { return revoluteJoint; }

protected:
    ktJoint* build() const override;
};

class ktRevoluteJoint : public ktLimitMotorJoint<ktRevoluteJoint> {
public:
    explicit ktRevoluteJoint(const ktRevoluteJointDef& def);
    ~ktRevoluteJoint() override;

    ktVec2 getWorldAnchor1() const override;
    ktVec2 getWorldAnchor2() const override;
    ktVec2 getReactionForce(float inverseDt) const override;
    // The limit's torque only; the motor's is not included.
    float getReactionTorque(float inverseDt) const override;

    void prepareVelocitySolve(ktTimeStep step) override;
    void solveVelocities(ktTimeStep step) override;
    bool solvePositions(float baumgarte) override;

    float getJointAngle() const;
    float getJointSpeed() const;

    // Wakes body1 and body2 first, as the shared limit and motor setters do.
    void setMaxMotorTorque(float torque) { setMaxMotor(torque); }

    ktVec2 getLocalAnchor1() const { return localAnchor1; }
    ktVec2 getLocalAnchor2() const { return localAnchor2; }

    ktVec2 localAnchor1;
    ktVec2 localAnchor2;
    ktVec3 impulse;
    float motorImpulse = 0.0f;
    ktMatrix33 mass;
    float motorMass = 0.0f;
    bool motorEnabled = false;
    float maxMotorTorque;
    float motorSpeed;
    bool limitEnabled = false;
    float referenceAngle;
    float lowerAngle;
    float upperAngle;
    ktLimitState limitState = inactiveLimit;

private:
    friend class ktLimitMotorJoint<ktRevoluteJoint>;
    static constexpr float ktRevoluteJoint::*lowerLimitField = &ktRevoluteJoint::lowerAngle;
    static constexpr float ktRevoluteJoint::*upperLimitField = &ktRevoluteJoint::upperAngle;
    static constexpr float ktRevoluteJoint::*maxMotorField = &ktRevoluteJoint::maxMotorTorque;

    friend class ktGearJoint;
    // Gear joints coupled to this joint; told when this joint goes away.
    std::vector<ktGearJoint*> gears_;
};

} // namespace kinetra
