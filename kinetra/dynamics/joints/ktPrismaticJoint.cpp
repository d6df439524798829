/*
 * Solves a perpendicular, an angular and an axial limit row together, and the motor on its own
 * before them. prepareVelocitySolve caches masses, mass centres, axes and lever arms, settles the
 * limit state and warm-starts; both later passes read those caches, so it must run first in a
 * step. In impulse, x acts along perp, y is the angular part and z belongs to the limit along
 * axis. Body1 receives the negative of what body2 receives.
 */
#include "kinetra/dynamics/joints/ktPrismaticJoint.hpp"

#include "kinetra/dynamics/joints/ktGearJoint.hpp"
#include "kinetra/dynamics/joints/ktJointHelpers.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

using namespace jointHelpers;

ktJoint* ktPrismaticJointDef::build() const {
    requireBodies(*this);
    return new ktPrismaticJoint(*this);
}

// localYAxis1 is the sliding axis turned by +90 degrees, so (1, 0) gives (0, 1). It has unit
// length only if the given axis has.
ktPrismaticJoint::ktPrismaticJoint(const ktPrismaticJointDef& def)
    : ktLimitMotorJoint(def),
      localAnchor1(def.localAnchor1),
      localAnchor2(def.localAnchor2),
      localXAxis1(def.localAxis1),
      localYAxis1(-def.localAxis1.y, def.localAxis1.x),
      referenceAngle(def.referenceAngle),
      lowerTranslation(def.lowerTranslation),
      upperTranslation(def.upperTranslation),
      maxMotorForce(def.maxMotorForce),
      motorSpeed(def.motorSpeed),
      limitEnabled(def.enableLimit),
      motorEnabled(def.enableMotor) {}

ktPrismaticJoint::~ktPrismaticJoint() {
    // Taken out first: a gear that forgets this joint edits the list.
    const std::vector<ktGearJoint*> coupledGears = std::move(gears_);
    gears_.clear();
    for (ktGearJoint* gear : coupledGears) gear->forgetCoupledJoint(this);
}

ktVec2 ktPrismaticJoint::getWorldAnchor1() const { return body1->getWorldPoint(localAnchor1); }
ktVec2 ktPrismaticJoint::getWorldAnchor2() const { return body2->getWorldPoint(localAnchor2); }

ktVec2 ktPrismaticJoint::getReactionForce(float inverseDt) const {
    // The motor and the limit both push along axis, so their impulses add up to one axial force.
    return inverseDt * (impulse.x * perp + (motorImpulse + impulse.z) * axis);
}

float ktPrismaticJoint::getReactionTorque(float inverseDt) const { return inverseDt * impulse.y; }

float ktPrismaticJoint::getJointTranslation() const {
    return axialTranslation(*body1, *body2, localAnchor1, localAnchor2, localXAxis1);
}

float ktPrismaticJoint::getJointSpeed() const {
    return axialSpeed(*body1, *body2, localAnchor1, localAnchor2, localXAxis1);
}

namespace {

// The symmetric block of the perpendicular, angular and axial rows.
ktMatrix33 blockMatrix(float m1, float i1, float m2, float i2, float s1, float s2, float a1, float a2) {
    // For example, with m1 = i1 = 0, m2 = 1, i2 = 0.5, s2 = 0 and a2 = 2, k11 is 1, k22 is 0.5,
    // k23 is 1 and k33 is 3, while k12 and k13 are 0.
    const float k11 = m1 + m2 + i1 * s1 * s1 + i2 * s2 * s2;
    const float k12 = i1 * s1 + i2 * s2;
    const float k13 = i1 * s1 * a1 + i2 * s2 * a2;
    // Neither body can turn: the angular row is empty, and a unit diagonal
    // keeps the block invertible without coupling it to the other rows.
    const float k22 = i1 + i2 != 0.0f ? i1 + i2 : 1.0f;
    const float k23 = i1 * a1 + i2 * a2;
    const float k33 = m1 + m2 + i1 * a1 * a1 + i2 * a2 * a2;
    ktMatrix33 K;
    K.col1 = {k11, k12, k13};
    K.col2 = {k12, k22, k23};
    K.col3 = {k13, k23, k33};
    return K;
}

} // namespace

void ktPrismaticJoint::prepareVelocitySolve(ktTimeStep step) {
    ktBody* b1 = body1;
    ktBody* b2 = body2;
    localCenter1 = b1->getLocalCenter();
    localCenter2 = b2->getLocalCenter();
    const ktVec2 r1 = mul(b1->transform.R, localAnchor1 - localCenter1);
    const ktVec2 r2 = mul(b2->transform.R, localAnchor2 - localCenter2);
    // d runs from body1's anchor to body2's anchor.
    const ktVec2 d = b2->sweep.c + r2 - b1->sweep.c - r1;

    invMass1 = b1->getInverseMass();
    invI1 = b1->getInverseInertia();
    invMass2 = b2->getInverseMass();
    invI2 = b2->getInverseInertia();
    const float m1 = invMass1, i1 = invI1, m2 = invMass2, i2 = invI2;

    axis = mul(b1->transform.R, localXAxis1);
    // Body1's lever arm is d + r1 rather than r1 because the axis turns with body1: its rotation
    // also sweeps the axis past body2's anchor.
    a1 = cross(d + r1, axis);
    a2 = cross(r2, axis);
    motorMass = inverseOrZero(m1 + m2 + i1 * a1 * a1 + i2 * a2 * a2);

    perp = mul(b1->transform.R, localYAxis1);
    s1 = cross(d + r1, perp);
    s2 = cross(r2, perp);
    K = blockMatrix(m1, i1, m2, i2, s1, s2, a1, a2);

    if (limitEnabled) {
        // This must precede warm starting, since a change of limit state may drop impulse.z, which
        // would otherwise be applied once more.
        updateLimitState(limitState, impulse.z, dot(axis, d), lowerTranslation, upperTranslation, 2.0f * linearSlop);
    } else {
        // A disabled limit holds nothing, so it keeps no impulse to warm-start with.
        impulse.z = 0.0f;
    }
    if (!motorEnabled) motorImpulse = 0.0f;

    if (step.warmStarting) {
        // Impulses grow with the step length, so those of the last step are rescaled by dtRatio
        // before they are reused.
        impulse.x *= step.dtRatio;
        impulse.y *= step.dtRatio;
        impulse.z *= step.dtRatio;
        motorImpulse *= step.dtRatio;
        const float A = motorImpulse + impulse.z;
        const ktVec2 P = impulse.x * perp + A * axis;
        const float L1 = impulse.x * s1 + impulse.y + A * a1;
        const float L2 = impulse.x * s2 + impulse.y + A * a2;
        b1->linearVelocity -= m1 * P;
        b1->angularVelocity -= i1 * L1;
        b2->linearVelocity += m2 * P;
        b2->angularVelocity += i2 * L2;
    } else {
        impulse = ktVec3{};
        motorImpulse = 0.0f;
    }
}

void ktPrismaticJoint::solveVelocities(ktTimeStep step) {
    ktBody* b1 = body1;
    ktBody* b2 = body2;
    ktVec2 v1 = b1->linearVelocity, v2 = b2->linearVelocity;
    float w1 = b1->angularVelocity, w2 = b2->angularVelocity;
    const float m1 = invMass1, i1 = invI1, m2 = invMass2, i2 = invI2;

    // Equal limits hold the coordinate fixed; a disabled limit holds nothing.
    if (motorEnabled && !(limitEnabled && limitState == equalLimits)) {
        // The motor goes first, so the rows solved after it see its effect and can cancel whatever
        // breaks the slider or its limit.
        const float cdot = dot(axis, v2 - v1) + a2 * w2 - a1 * w1;
        // The bound holds for the impulse summed over the iterations. With a bound of 2 and 1.5
        // accumulated, an increment of 1 yields only 0.5.
        const float delta = accumulateClamped(motorImpulse, motorMass * (motorSpeed - cdot), step.dt * maxMotorForce);
        const ktVec2 P = delta * axis;
        v1 -= m1 * P;
        w1 -= i1 * delta * a1;
        v2 += m2 * P;
        w2 += i2 * delta * a2;
    }

    const ktVec2 cdot1(dot(perp, v2 - v1) + s2 * w2 - s1 * w1, w2 - w1);
    ktVec3 df;
    if (limitEnabled && limitState != inactiveLimit) {
        const float cdot2 = dot(axis, v2 - v1) + a2 * w2 - a1 * w1;
        // Kept because the clamp below acts on the total impulse, while the bodies must receive
        // only the change from this value.
        const ktVec3 f1 = impulse;
        const ktVec3 f = solve33(K, {-cdot1.x, -cdot1.y, -cdot2});
        impulse.x += f.x;
        impulse.y += f.y;
        impulse.z += f.z;
        // The lower limit may only push body2 along +axis and the upper limit only along -axis.
        // Equal limits may push either way, so they are not clamped.
        if (limitState == atLowerLimit)
            impulse.z = ktMax(impulse.z, 0.0f);
        else if (limitState == atUpperLimit)
            impulse.z = ktMin(impulse.z, 0.0f);
        // Re-solve the perpendicular and angular rows with the clamped limit impulse.
        const ktVec2 b = -cdot1 - (impulse.z - f1.z) * ktVec2(K.col3.x, K.col3.y);
        // f2 is measured from f1, so it replaces the x and y found by the block solve. If clamping
        // changes z by -0.2 and K.col3 starts with (0, 1), b gains (0, 0.2) to make up for the
        // missing axial impulse.
        const ktVec2 f2 = solve22(K, b);
        impulse.x = f2.x + f1.x;
        impulse.y = f2.y + f1.y;
        df = {impulse.x - f1.x, impulse.y - f1.y, impulse.z - f1.z};
    } else {
        const ktVec2 f = solve22(K, -cdot1);
        impulse.x += f.x;
        impulse.y += f.y;
        df = {f.x, f.y, 0.0f};
    }

    const ktVec2 P = df.x * perp + df.z * axis;
    const float L1 = df.x * s1 + df.y + df.z * a1;
    const float L2 = df.x * s2 + df.y + df.z * a2;
    v1 -= m1 * P;
    w1 -= i1 * L1;
    v2 += m2 * P;
    w2 += i2 * L2;

    b1->linearVelocity = v1;
    b1->angularVelocity = w1;
    b2->linearVelocity = v2;
    b2->angularVelocity = w2;
}

bool ktPrismaticJoint::solvePositions(float /*baumgarte*/) {
    ktBody* b1 = body1;
    ktBody* b2 = body2;
    ktVec2 c1 = b1->sweep.c, c2 = b2->sweep.c;
    float q1 = b1->sweep.a, q2 = b2->sweep.a;
    const float m1 = invMass1, i1 = invI1, m2 = invMass2, i2 = invI2;

    // Rotations are rebuilt from the sweep angles, the values this pass corrects.
    const ktMatrix22 R1 = ktMatrix22::rotation(q1);
    const ktMatrix22 R2 = ktMatrix22::rotation(q2);
    const ktVec2 r1 = mul(R1, localAnchor1 - localCenter1);
    const ktVec2 r2 = mul(R2, localAnchor2 - localCenter2);
    const ktVec2 d = c2 + r2 - c1 - r1;

    ktAxialLimitError limit;
    // Without an enabled limit, axis, a1 and a2 keep older values. That does no harm here, because
    // x.z then stays 0 and the two-row solve leaves the axial entries out.
    if (limitEnabled) {
        axis = mul(R1, localXAxis1);
        a1 = cross(d + r1, axis);
        a2 = cross(r2, axis);
        limit = axialLimitError(dot(axis, d), lowerTranslation, upperTranslation);
    }

    perp = mul(R1, localYAxis1);
    s1 = cross(d + r1, perp);
    s2 = cross(r2, perp);
    // The errors are the sideways offset of the anchors and the deviation from the kept angle: q2
    // = 0.6, q1 = 0.1 and a reference of 0.5 give an angular error of 0.
    const ktVec2 E(dot(perp, d), q2 - q1 - referenceAngle);
    const float linearError = ktMax(limit.error, ktAbs(E.x));
    const float angularError = ktAbs(E.y);

    ktVec3 x;
    if (limit.active) {
        K = blockMatrix(m1, i1, m2, i2, s1, s2, a1, a2);
        x = solve33(K, {-E.x, -E.y, -limit.correction});
    } else {
        // Without the limit only the perpendicular and angular rows act.
        const ktVec2 x2 = solve22(blockMatrix(m1, i1, m2, i2, s1, s2, a1, a2), -E);
        x = {x2.x, x2.y, 0.0f};
    }

    const ktVec2 P = x.x * perp + x.z * axis;
    const float L1 = x.x * s1 + x.y + x.z * a1;
    const float L2 = x.x * s2 + x.y + x.z * a2;
    c1 -= m1 * P;
    q1 -= i1 * L1;
    c2 += m2 * P;
    q2 += i2 * L2;

    b1->sweep.c = c1;
    b1->sweep.a = q1;
    b2->sweep.c = c2;
    b2->sweep.a = q2;
    // The transforms must follow the sweeps, or code that reads a transform next would work with
    // the old pose.
    b1->updateTransformFromSweep();
    b2->updateTransformFromSweep();

    // The errors were measured before this correction, so a pass that has just repaired a large
    // error still returns false.
    return linearError <= linearSlop && angularError <= angularSlop;
}

} // namespace kinetra
