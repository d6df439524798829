#pragma once
// The limit and motor controls the revolute, prismatic and line joints share.
// Each joint keeps its own fields, whose names say what they hold (angles or
// translations, a torque or a force); it names the limit bounds and the motor's
// maximum through the member pointers lowerLimitField, upperLimitField and
// maxMotorField.

#include "kinetra/dynamics/joints/ktJoint.hpp"
#include "kinetra/dynamics/joints/ktJointHelpers.hpp"

namespace kinetra {

template <typename Joint>
class ktLimitMotorJoint : public ktJoint {
public:
    // Every setter wakes body1 and body2 first.
    bool isLimitEnabled() const { return joint().limitEnabled; }
    void enableLimit(bool flag) { wakeThenSet(joint().limitEnabled, flag); }
    float getLowerLimit() const { return joint().*Joint::lowerLimitField; }
    float getUpperLimit() const { return joint().*Joint::upperLimitField; }
    void setLimits(float lower, float upper) {
        jointHelpers::wakeBoth(body1, body2);
        joint().*Joint::lowerLimitField = lower;
        joint().*Joint::upperLimitField = upper;
    }
    bool isMotorEnabled() const { return joint().motorEnabled; }
    void enableMotor(bool flag) { wakeThenSet(joint().motorEnabled, flag); }
    void setMotorSpeed(float speed) { wakeThenSet(joint().motorSpeed, speed); }
    float getMotorSpeed() const { return joint().motorSpeed; }
    // The motor impulse accumulated over the last step.
    float getMotorImpulse() const { return joint().motorImpulse; }
    ktLimitState getLimitState() const { return joint().limitState; }

protected:
    using ktJoint::ktJoint;

    // Sets the motor's maximum torque or force.
    void setMaxMotor(float value) { wakeThenSet(joint().*Joint::maxMotorField, value); }

private:
    template <typename T>
    void wakeThenSet(T& field, T value) {
        jointHelpers::wakeBoth(body1, body2);
        field = value;
    }
    Joint& joint() { return static_cast<Joint&>(*this); }
    const Joint& joint() const { return static_cast<const Joint&>(*this); }
};

} // namespace kinetra
