#pragma once
// A minimal joint kind for tests of the joint protocol: it applies nothing
// and counts the solver calls it receives.

#include "kinetra/dynamics/joints/ktJoint.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra::test {

class ktTestJoint : public ktJoint {
public:
    explicit ktTestJoint(const ktJointDef& def) : ktJoint(def) {}

    ktVec2 getWorldAnchor1() const override { return body1->getWorldCenter(); }
    ktVec2 getWorldAnchor2() const override { return body2->getWorldCenter(); }
    ktVec2 getReactionForce(float) const override { return ktVec2(); }
    float getReactionTorque(float) const override { return 0.0f; }
    void prepareVelocitySolve(ktTimeStep step) override {
        ++prepares;
        lastStep = step;
    }
    void solveVelocities(ktTimeStep) override { ++velocitySolves; }
    bool solvePositions(float) override {
        ++positionSolves;
        return positionsOkay;
    }

    int prepares = 0;
    int velocitySolves = 0;
    int positionSolves = 0;
    bool positionsOkay = true;
    ktTimeStep lastStep;
};

// Describes a ktTestJoint under the revolute kind.
class ktTestJointDef : public ktJointDef {
public:
    ktTestJointDef() { type = revoluteJoint; }
    ktJointType definedType() const override { return revoluteJoint; }

protected:
    ktJoint* build() const override { return new ktTestJoint(*this); }
};

} // namespace kinetra::test
