/*
 * Ties the coordinates of two other joints together with a single scalar constraint. Construction
 * records the starting value of coordinate1 + ratio * coordinate2 and registers the gear with both
 * joints, so that either can tell it when it goes away. Each step, preparation builds the Jacobian
 * and effective mass, velocity iterations drive the rate of that sum to zero, and position
 * iterations push the sum back to its recorded value. Once uncoupled, the three solver methods
 * leave the bodies alone.
 */
#include "kinetra/dynamics/joints/ktGearJoint.hpp"

#include <algorithm>

#include "kinetra/dynamics/joints/ktJointHelpers.hpp"
#include "kinetra/dynamics/joints/ktPrismaticJoint.hpp"
#include "kinetra/dynamics/joints/ktRevoluteJoint.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

using namespace jointHelpers;

namespace {

// Checks the class as well as the type field, because couple later uses a static_cast on the
// strength of the type alone.
bool isGearable(const ktJoint* joint) {
    if (!joint) return false;
    if (joint->getType() == revoluteJoint) return dynamic_cast<const ktRevoluteJoint*>(joint) != nullptr;
    if (joint->getType() == prismaticJoint) return dynamic_cast<const ktPrismaticJoint*>(joint) != nullptr;
    return false;
}

} // namespace

ktJoint* ktGearJointDef::build() const {
    // Must come before construction, whose initialisers already dereference both joints.
    if (!isGearable(joint1) || !isGearable(joint2)) {
        throw zq::core::Exception("Gear joint needs a revolute or prismatic joint on each side.");
    }
    return new ktGearJoint(*this);
}

ktGearJoint::ktGearJoint(const ktGearJointDef& def)
    : ktJoint(def),
      ground1(def.joint1->getBody1()),
      ground2(def.joint2->getBody1()),
      ratio(def.ratio) {
    // Replaces the bodies copied from the definition: the gear acts on the second body of each
    // coupled joint.
    body1 = def.joint1->getBody2();
    body2 = def.joint2->getBody2();

    const float q1 = couple(def.joint1, revolute1, prismatic1, localAnchor1);
    const float q2 = couple(def.joint2, revolute2, prismatic2, localAnchor2);
    // With an angle of 0.5, a translation of 2 and a ratio of 3, the sum to hold is 6.5.
    constant = q1 + ratio * q2;
}

// Sets exactly one of the two pointers and leaves the other null; later code tells the joint's
// kind from which one is set.
float ktGearJoint::couple(ktJoint* joint, ktRevoluteJoint*& revolute, ktPrismaticJoint*& prismatic,
                          ktVec2& localAnchor) {
    if (joint->getType() == revoluteJoint) {
        revolute = static_cast<ktRevoluteJoint*>(joint);
        localAnchor = revolute->getLocalAnchor2();
        revolute->gears_.push_back(this);
        return revolute->getJointAngle();
    }
    prismatic = static_cast<ktPrismaticJoint*>(joint);
    localAnchor = prismatic->getLocalAnchor2();
    prismatic->gears_.push_back(this);
    return prismatic->getJointTranslation();
}

// Otherwise the coupled joints would keep a dangling pointer to this gear.
ktGearJoint::~ktGearJoint() { detachFromCoupledJoints(); }

template <typename CoupledJoint>
void ktGearJoint::removeFrom(CoupledJoint* joint) {
    if (!joint) return;
    auto& gears = joint->gears_;
    // Removes every entry for this gear, so a joint used on both sides, and therefore registered
    // twice, is covered as well.
    gears.erase(std::remove(gears.begin(), gears.end(), this), gears.end());
}

void ktGearJoint::detachFromCoupledJoints() {
    removeFrom(revolute1);
    removeFrom(prismatic1);
    removeFrom(revolute2);
    removeFrom(prismatic2);
}

void ktGearJoint::forgetCoupledJoint(const ktJoint* /*joint*/) {
    // Without either side the constraint has no meaning: stop acting on both.
    detachFromCoupledJoints();
    revolute1 = revolute2 = nullptr;
    prismatic1 = prismatic2 = nullptr;
    ground1 = ground2 = nullptr;
    coupled_ = false;
    impulse = 0.0f;
}

ktVec2 ktGearJoint::getWorldAnchor1() const { return body1->getWorldPoint(localAnchor1); }
ktVec2 ktGearJoint::getWorldAnchor2() const { return body2->getWorldPoint(localAnchor2); }

ktVec2 ktGearJoint::getReactionForce(float inverseDt) const { return inverseDt * impulse * J.linear2; }

float ktGearJoint::getReactionTorque(float inverseDt) const {
    const ktVec2 r = arm(*body2, localAnchor2);
    const ktVec2 P = impulse * J.linear2;
    // Takes out the moment of the linear impulse about the anchor. On a prismatic side the two
    // terms cancel for an unchanged arm; on a revolute side the linear part is zero and only the
    // angular impulse remains.
    return inverseDt * (impulse * J.angular2 - cross(r, P));
}

// Needs a coupled gear: after uncoupling both pointers are null, so callers test coupled_ first.
float ktGearJoint::coordinate1() const {
    return revolute1 ? revolute1->getJointAngle() : prismatic1->getJointTranslation();
}

float ktGearJoint::coordinate2() const {
    return revolute2 ? revolute2->getJointAngle() : prismatic2->getJointTranslation();
}

void ktGearJoint::prepareVelocitySolve(ktTimeStep step) {
    // Each branch below fills in only the components it needs, so values from the previous step
    // must not linger.
    J.setZero();
    mass = 0.0f;
    if (!coupled_) return;

    ktBody* b1 = body1;
    ktBody* b2 = body2;
    const float m1 = b1->getInverseMass(), i1 = b1->getInverseInertia();
    const float m2 = b2->getInverseMass(), i2 = b2->getInverseInertia();
    float K = 0.0f;

    if (revolute1) {
        J.angular1 = -1.0f;
        K += i1;
    } else {
        // The slide axis is fixed in the reference body, so that body's rotation takes it to world
        // space.
        const ktVec2 ug = mul(ground1->transform.R, prismatic1->getLocalXAxis1());
        const float crug = cross(arm(*b1, localAnchor1), ug);
        J.linear1 = -ug;
        J.angular1 = -crug;
        K += m1 + i1 * crug * crug;
    }
    if (revolute2) {
        J.angular2 = -ratio;
        // The ratio counts twice, once in the measured rate and once in the applied impulse. With
        // i1 = 1, i2 = 0.5 and ratio 2, two revolute sides give K = 1 + 4 * 0.5 = 3.
        K += ratio * ratio * i2;
    } else {
        const ktVec2 ug = mul(ground2->transform.R, prismatic2->getLocalXAxis1());
        const float crug = cross(arm(*b2, localAnchor2), ug);
        J.linear2 = -ratio * ug;
        J.angular2 = -ratio * crug;
        K += ratio * ratio * (m2 + i2 * crug * crug);
    }
    mass = inverseOrZero(K);

    if (step.warmStarting) {
        b1->linearVelocity += m1 * impulse * J.linear1;
        b1->angularVelocity += i1 * impulse * J.angular1;
        b2->linearVelocity += m2 * impulse * J.linear2;
        b2->angularVelocity += i2 * impulse * J.angular2;
    } else {
        impulse = 0.0f;
    }
}

void ktGearJoint::solveVelocities(ktTimeStep /*step*/) {
    if (!coupled_) return;
    ktBody* b1 = body1;
    ktBody* b2 = body2;
    const float cdot = J.compute(b1->linearVelocity, b1->angularVelocity, b2->linearVelocity, b2->angularVelocity);
    // Continuing with K = 3, spins of 3 and 0 give cdot = -3 and lambda = 1. The spins become 2
    // and -1, and 2 + 2 * -1 = 0, so the sum stops changing.
    const float lambda = mass * -cdot;
    impulse += lambda;
    b1->linearVelocity += b1->getInverseMass() * lambda * J.linear1;
    b1->angularVelocity += b1->getInverseInertia() * lambda * J.angular1;
    b2->linearVelocity += b2->getInverseMass() * lambda * J.linear2;
    b2->angularVelocity += b2->getInverseInertia() * lambda * J.angular2;
}

bool ktGearJoint::solvePositions(float /*baumgarte*/) {
    if (!coupled_) return true;
    ktBody* b1 = body1;
    ktBody* b2 = body2;
    // J holds the negated derivatives of the sum, so e grows along J and the correction needs the
    // opposite sign. If the sum is too large, e is negative, lambda positive, and both
    // coordinates' contributions shrink.
    const float e = constant - (coordinate1() + ratio * coordinate2());
    const float lambda = mass * -e;
    b1->sweep.c += b1->getInverseMass() * lambda * J.linear1;
    b1->sweep.a += b1->getInverseInertia() * lambda * J.angular1;
    b2->sweep.c += b2->getInverseMass() * lambda * J.linear2;
    b2->sweep.a += b2->getInverseInertia() * lambda * J.angular2;
    // The coordinates and arms are read from the bodies' state, so the transforms must follow the
    // moved sweep before anything reads them again.
    b1->updateTransformFromSweep();
    b2->updateTransformFromSweep();
    return true;
}

} // namespace kinetra
