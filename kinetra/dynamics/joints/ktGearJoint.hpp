#pragma once
// Couples two revolute or prismatic joints so that coordinate1 + ratio *
// coordinate2 stays constant (a coordinate is a revolute joint's angle or a
// prismatic joint's translation). It acts on the second body of each coupled
// joint; their first bodies are the references and get no impulses.

#include "kinetra/dynamics/joints/ktJoint.hpp"

namespace kinetra {

class ktRevoluteJoint;
class ktPrismaticJoint;

class ktGearJointDef : public ktJointDef {
public:
    ktGearJointDef() { type = gearJoint; }

    ktJoint* joint1 = nullptr;
    ktJoint* joint2 = nullptr;
    float ratio = 1.0f;

    ktJointType definedType() const override { return gearJoint; }

protected:
    ktJoint* build() const override;
};

// The Jacobian row of a scalar two-body constraint.
struct ktJacobian {
    ktVec2 linear1{};
    float angular1 = 0.0f;
    ktVec2 linear2{};
    float angular2 = 0.0f;

    void setZero() { *this = ktJacobian{}; }
    float compute(ktVec2 v1, float w1, ktVec2 v2, float w2) const {
        return dot(linear1, v1) + angular1 * w1 + dot(linear2, v2) + angular2 * w2;
    }
};

class ktGearJoint : public ktJoint {
public:
    explicit ktGearJoint(const ktGearJointDef& def);
    ~ktGearJoint() override;

    ktVec2 getWorldAnchor1() const override;
    ktVec2 getWorldAnchor2() const override;
    ktVec2 getReactionForce(float inverseDt) const override;
    float getReactionTorque(float inverseDt) const override;

    void prepareVelocitySolve(ktTimeStep step) override;
    void solveVelocities(ktTimeStep step) override;
    bool solvePositions(float baumgarte) override;

    float getRatio() const { return ratio; }
    // False once either coupled joint was destroyed; the gear then does nothing.
    bool isCoupled() const { return coupled_; }

    ktBody* ground1;
    ktBody* ground2;
    ktRevoluteJoint* revolute1 = nullptr;
    ktPrismaticJoint* prismatic1 = nullptr;
    ktRevoluteJoint* revolute2 = nullptr;
    ktPrismaticJoint* prismatic2 = nullptr;
    ktVec2 localAnchor1;
    ktVec2 localAnchor2;
    ktJacobian J;
    float constant = 0.0f;
    float ratio;
    float mass = 0.0f;
    float impulse = 0.0f;

private:
    friend class ktRevoluteJoint;
    friend class ktPrismaticJoint;
    // Links the gear to one side's joint, taking its kind and body2 anchor;
    // returns the joint's current coordinate.
    float couple(ktJoint* joint, ktRevoluteJoint*& revolute, ktPrismaticJoint*& prismatic, ktVec2& localAnchor);
    // Called by a coupled joint that is going away.
    void forgetCoupledJoint(const ktJoint* joint);
    void detachFromCoupledJoints();
    template <typename CoupledJoint>
    void removeFrom(CoupledJoint* joint);
    float coordinate1() const;
    float coordinate2() const;

    bool coupled_ = true;
};

} // namespace kinetra
