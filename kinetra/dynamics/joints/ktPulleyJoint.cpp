/*
 * Couples two body anchors through a rope over two fixed points, keeping length1 + ratio * length2
 * at or below a constant, and caps each side's length separately. prepareVelocitySolve decides
 * which of the three limits are active, computes their masses and warm-starts; the later passes
 * rely on these states and masses for the whole step. The axes u1 and u2 point from fixed anchor
 * to body anchor, so motion along them lengthens a side. The accumulated impulses are never
 * negative, since a rope can pull but not push.
 */
#include "kinetra/dynamics/joints/ktPulleyJoint.hpp"

#include "kinetra/dynamics/joints/ktJointHelpers.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "kinetra/ktWorld.hpp"

namespace kinetra {

using namespace jointHelpers;

ktJoint* ktPulleyJointDef::build() const {
    requireBodies(*this);
    // A ratio of 0 (or NaN) leaves side 2 unbounded and its maximum undefined.
    if (!(ratio > 0.0f)) throw zq::core::Exception("Pulley joint needs a positive ratio.");
    return new ktPulleyJoint(*this);
}

// The rope's constant comes from the given lengths: 3 and 2 with a ratio of 2 make 7.
ktPulleyJoint::ktPulleyJoint(const ktPulleyJointDef& def)
    : ktJoint(def),
      localAnchor1(def.localAnchor1),
      localAnchor2(def.localAnchor2),
      constant(def.length1 + def.ratio * def.length2),
      ratio(def.ratio) {
    // Fixed anchors are stored as offsets from the ground body's position, and getFixedAnchor1 and
    // getFixedAnchor2 add the current position back. The base constructor has already set body1,
    // which groundPosition needs.
    groundAnchor1 = def.groundAnchor1 - groundPosition();
    groundAnchor2 = def.groundAnchor2 - groundPosition();
    // ktMin yields the computed bound when the given maximum is NaN.
    maxLength1 = ktMin(def.maxLength1, constant - ratio * minPulleyLength);
    // Each bound leaves the other side its minimum length. With a constant of 7, a ratio of 2 and
    // a minimum of 1, side 1 may reach 5 and side 2 may reach 3.
    maxLength2 = ktMin(def.maxLength2, (constant - minPulleyLength) / ratio);
}

ktVec2 ktPulleyJoint::groundPosition() const {
    // Read through the world, so a destroyed ground body leaves no dangling reference.
    const ktBody* current = body1->getWorld()->getGroundBody();
    return current ? current->getPosition() : ktVec2();
}

ktVec2 ktPulleyJoint::getWorldAnchor1() const { return body1->getWorldPoint(localAnchor1); }
ktVec2 ktPulleyJoint::getWorldAnchor2() const { return body2->getWorldPoint(localAnchor2); }
ktVec2 ktPulleyJoint::getReactionForce(float inverseDt) const { return inverseDt * impulse * u2; }
float ktPulleyJoint::getReactionTorque(float /*inverseDt*/) const { return 0.0f; }

ktVec2 ktPulleyJoint::getFixedAnchor1() const { return groundPosition() + groundAnchor1; }
ktVec2 ktPulleyJoint::getFixedAnchor2() const { return groundPosition() + groundAnchor2; }
float ktPulleyJoint::getLength1() const { return distance(getWorldAnchor1(), getFixedAnchor1()); }
float ktPulleyJoint::getLength2() const { return distance(getWorldAnchor2(), getFixedAnchor2()); }

namespace {

// Scales axis to unit length and returns its former length; an axis not
// longer than linearSlop becomes (0, 0).
float makeUnitAxis(ktVec2& axis) {
    // A very short axis has no dependable direction, so it is zeroed and impulses along it vanish,
    // while the true length is still returned.
    const float length = axis.length();
    axis = length > linearSlop ? (1.0f / length) * axis : ktVec2();
    return length;
}

// The velocity pass of one side's length limit: the side may not lengthen.
void solveSideLimit(ktBody& body, ktVec2 r, ktVec2 u, float limitMass, float& limitImpulse) {
    const float cdot = -dot(u, body.linearVelocity + cross(body.angularVelocity, r));
    const float old = limitImpulse;
    // Clamping the total at 0 lets a later iteration take back an earlier pull but never push.
    // With a lengthening speed of 2, limitMass 0.5 and inverse mass 2, the impulse rises by 1 and
    // the speed falls to 0.
    limitImpulse = ktMax(0.0f, limitImpulse - limitMass * cdot);
    applyVelocityImpulse(body, r, -(limitImpulse - old) * u);
}

// The position pass of one side's length limit, renewing the side's axis u;
// returns how far the side is longer than maxLength.
float correctSideLength(ktBody& body, ktVec2 localAnchor, ktVec2 fixedAnchor, float maxLength, float limitMass,
                        ktVec2& u) {
    const ktVec2 r = arm(body, localAnchor);
    u = body.sweep.c + r - fixedAnchor;
    // e is negative when the side is too long, which makes the impulse below point against u,
    // towards the fixed anchor. Adding linearSlop leaves a small overshoot uncorrected, so the
    // limit does not flicker on and off.
    const float e = maxLength - makeUnitAxis(u);
    applyPositionImpulse(body, r, limitMass * clamp(e + linearSlop, -maxPositionCorrection, 0.0f) * u);
    return -e;
}

} // namespace

void ktPulleyJoint::updateSideAxes(const ktVec2& r1, const ktVec2& r2, float& L1, float& L2) {
    u1 = body1->sweep.c + r1 - getFixedAnchor1();
    u2 = body2->sweep.c + r2 - getFixedAnchor2();
    L1 = makeUnitAxis(u1);
    L2 = makeUnitAxis(u2);
}

void ktPulleyJoint::prepareVelocitySolve(ktTimeStep step) {
    ktBody* b1 = body1;
    ktBody* b2 = body2;
    const float m1 = b1->getInverseMass(), i1 = b1->getInverseInertia();
    const float m2 = b2->getInverseMass(), i2 = b2->getInverseInertia();
    const ktVec2 r1 = arm(*b1, localAnchor1);
    const ktVec2 r2 = arm(*b2, localAnchor2);
    float L1 = 0.0f, L2 = 0.0f;
    updateSideAxes(r1, r2, L1, L2);

    // A positive value means slack. With a constant of 7 and a ratio of 2, lengths 3 and 1.5 leave
    // 1, while 3 and 2 leave 0 and make the rope taut. A slack rope drops its impulse, so nothing
    // is warm-started from it.
    if (constant - L1 - ratio * L2 > 0.0f) {
        state = inactiveLimit;
        impulse = 0.0f;
    } else {
        state = atUpperLimit;
    }
    if (L1 < maxLength1) {
        limitState1 = inactiveLimit;
        limitImpulse1 = 0.0f;
    } else {
        limitState1 = atUpperLimit;
    }
    if (L2 < maxLength2) {
        limitState2 = inactiveLimit;
        limitImpulse2 = 0.0f;
    } else {
        limitState2 = atUpperLimit;
    }

    const float cr1 = cross(r1, u1), cr2 = cross(r2, u2);
    const float side1 = m1 + i1 * cr1 * cr1;
    const float side2 = m2 + i2 * cr2 * cr2;
    limitMass1 = inverseOrZero(side1);
    limitMass2 = inverseOrZero(side2);
    // The ratio enters squared because it scales both the impulse on side 2 and that side's share
    // of the rope speed. Sides of 1 and 0.5 with a ratio of 2 add up to 3, giving a mass of 1/3.
    pulleyMass = inverseOrZero(side1 + ratio * ratio * side2);

    if (step.warmStarting) {
        impulse *= step.dtRatio;
        limitImpulse1 *= step.dtRatio;
        limitImpulse2 *= step.dtRatio;
        applyVelocityImpulse(*b1, r1, -(impulse + limitImpulse1) * u1);
        applyVelocityImpulse(*b2, r2, (-ratio * impulse - limitImpulse2) * u2);
    } else {
        impulse = limitImpulse1 = limitImpulse2 = 0.0f;
    }
}

void ktPulleyJoint::solveVelocities(ktTimeStep /*step*/) {
    ktBody* b1 = body1;
    ktBody* b2 = body2;
    const ktVec2 r1 = arm(*b1, localAnchor1);
    const ktVec2 r2 = arm(*b2, localAnchor2);

    if (state == atUpperLimit) {
        const ktVec2 q1 = b1->linearVelocity + cross(b1->angularVelocity, r1);
        const ktVec2 q2 = b2->linearVelocity + cross(b2->angularVelocity, r2);
        const float cdot = -dot(u1, q1) - ratio * dot(u2, q2);
        const float old = impulse;
        // With those numbers and both anchors moving outwards at 1, the rope lengthens at 3, so
        // the impulse grows by 1. Body1's anchor loses 1 * 1 and body2's loses 2 * 0.5, which
        // stops both.
        impulse = ktMax(0.0f, impulse + pulleyMass * -cdot);
        const float delta = impulse - old;
        applyVelocityImpulse(*b1, r1, -delta * u1);
        applyVelocityImpulse(*b2, r2, -ratio * delta * u2);
    }
    // The side limits come after the rope and read the velocities it has just changed.
    if (limitState1 == atUpperLimit) solveSideLimit(*b1, r1, u1, limitMass1, limitImpulse1);
    if (limitState2 == atUpperLimit) solveSideLimit(*b2, r2, u2, limitMass2, limitImpulse2);
}

bool ktPulleyJoint::solvePositions(float /*baumgarte*/) {
    ktBody* b1 = body1;
    ktBody* b2 = body2;
    float linearError = 0.0f;

    if (state == atUpperLimit) {
        const ktVec2 r1 = arm(*b1, localAnchor1);
        const ktVec2 r2 = arm(*b2, localAnchor2);
        float L1 = 0.0f, L2 = 0.0f;
        // The axes are renewed for the corrected positions, but pulleyMass stays as prepared for
        // the step.
        updateSideAxes(r1, r2, L1, L2);
        float e = constant - L1 - ratio * L2;
        // The error is recorded before slop and clamping alter e, so the result reflects the real
        // excess length.
        linearError = ktMax(linearError, -e);
        e = clamp(e + linearSlop, -maxPositionCorrection, 0.0f);
        const float lambda = -pulleyMass * e;
        applyPositionImpulse(*b1, r1, -lambda * u1);
        applyPositionImpulse(*b2, r2, -ratio * lambda * u2);
    }
    if (limitState1 == atUpperLimit) {
        // The helper takes a fresh arm and axis, so it sees the position the rope correction above
        // has left.
        const float e = correctSideLength(*b1, localAnchor1, getFixedAnchor1(), maxLength1, limitMass1, u1);
        linearError = ktMax(linearError, e);
    }
    if (limitState2 == atUpperLimit) {
        const float e = correctSideLength(*b2, localAnchor2, getFixedAnchor2(), maxLength2, limitMass2, u2);
        linearError = ktMax(linearError, e);
    }

    return linearError < linearSlop;
}

} // namespace kinetra
