/*
 * Solves a hinge between two bodies with impulses, as one 3-row system: two rows hold the anchor
 * points together and the third holds the angle while a limit is active. In each step
 * prepareVelocitySolve must run first, because it fills mass, motorMass and limitState, which
 * solveVelocities and solvePositions read. The velocity pass adds to impulse and motorImpulse,
 * which the next step scales and applies again as its starting guess. The position pass then
 * corrects the remaining drift directly in the bodies' sweeps, without touching velocities.
 */
#include "kinetra/dynamics/joints/ktRevoluteJoint.hpp"

#include "kinetra/dynamics/joints/ktGearJoint.hpp"
#include "kinetra/dynamics/joints/ktJointHelpers.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

using namespace jointHelpers;

ktJoint* ktRevoluteJointDef::build() const {
    requireBodies(*this);
    return new ktRevoluteJoint(*this);
}

// The limit angles, motor speed and motor torque are copied unchecked, and the definition starts
// them as not-a-number. They need real values before the limit or the motor is enabled.
ktRevoluteJoint::ktRevoluteJoint(const ktRevoluteJointDef& def)
    : ktLimitMotorJoint(def),
      localAnchor1(def.localAnchor1),
      localAnchor2(def.localAnchor2),
      motorEnabled(def.enableMotor),
      maxMotorTorque(def.maxMotorTorque),
      motorSpeed(def.motorSpeed),
      limitEnabled(def.enableLimit),
      referenceAngle(def.referenceAngle),
      lowerAngle(def.lowerAngle),
      upperAngle(def.upperAngle) {}

ktRevoluteJoint::~ktRevoluteJoint() {
    // Taken out first: a gear that forgets this joint edits the list.
    const std::vector<ktGearJoint*> coupledGears = std::move(gears_);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly before the gears
    // call back.
    gears_.clear();
    for (ktGearJoint* gear : coupledGears) gear->forgetCoupledJoint(this);
}

ktVec2 ktRevoluteJoint::getWorldAnchor1() const { return body1->getWorldPoint(localAnchor1); }
ktVec2 ktRevoluteJoint::getWorldAnchor2() const { return body2->getWorldPoint(localAnchor2); }

// An impulse is force times step length, so multiplying by the inverse step gives the force that
// held the point.
ktVec2 ktRevoluteJoint::getReactionForce(float inverseDt) const { return inverseDt * ktVec2(impulse.x, impulse.y); }

float ktRevoluteJoint::getReactionTorque(float inverseDt) const { return inverseDt * impulse.z; }

// The angle is not wrapped, so limits can span several turns. With body angles 0.2 and 1.0 and a
// reference of 0.3 the joint angle is 0.5.
float ktRevoluteJoint::getJointAngle() const { return body2->sweep.a - body1->sweep.a - referenceAngle; }
float ktRevoluteJoint::getJointSpeed() const { return body2->angularVelocity - body1->angularVelocity; }

void ktRevoluteJoint::prepareVelocitySolve(ktTimeStep step) {
    ktBody* b1 = body1;
    ktBody* b2 = body2;
    const ktVec2 r1 = arm(*b1, localAnchor1);
    const ktVec2 r2 = arm(*b2, localAnchor2);
    const float m1 = b1->getInverseMass(), i1 = b1->getInverseInertia();
    const float m2 = b2->getInverseMass(), i2 = b2->getInverseInertia();

    // Symmetric matrix that turns an impulse (x, y, angle) into the change of relative velocity it
    // causes. With body1 immovable, m2 = 1, i2 = 2 and r2 = (1, 0), the columns are (1, 0, 0), (0,
    // 3, 2) and (0, 2, 2).
    mass.col1 = {m1 + m2 + i1 * r1.y * r1.y + i2 * r2.y * r2.y, -i1 * r1.x * r1.y - i2 * r2.x * r2.y,
                 -i1 * r1.y - i2 * r2.y};
    mass.col2 = {mass.col1.y, m1 + m2 + i1 * r1.x * r1.x + i2 * r2.x * r2.x, i1 * r1.x + i2 * r2.x};
    mass.col3 = {mass.col1.z, mass.col2.z, i1 + i2};
    // Neither body can turn: the motor and the angle have nothing to act on.
    motorMass = inverseOrZero(i1 + i2);

    // A motor that is switched off must not act once more through the warm start below.
    if (!motorEnabled) motorImpulse = 0.0f;
    if (limitEnabled) {
        updateLimitState(limitState, impulse.z, getJointAngle(), lowerAngle, upperAngle, 2.0f * angularSlop);
    } else {
        // A disabled limit holds nothing, so it keeps no impulse to warm-start with.
        impulse.z = 0.0f;
    }

    // Last step's impulses are scaled by the step ratio, since the same force gives a different
    // impulse over a different step length. Body1 receives the exact opposite of body2, which
    // preserves momentum.
    if (step.warmStarting) {
        impulse.x *= step.dtRatio;
        impulse.y *= step.dtRatio;
        impulse.z *= step.dtRatio;
        motorImpulse *= step.dtRatio;
        const ktVec2 P(impulse.x, impulse.y);
        const float L = motorImpulse + impulse.z;
        b1->linearVelocity -= m1 * P;
        b1->angularVelocity -= i1 * (cross(r1, P) + L);
        b2->linearVelocity += m2 * P;
        b2->angularVelocity += i2 * (cross(r2, P) + L);
    } else {
        // Without warm starting the totals must start at zero, because the clamping in
        // solveVelocities works on the accumulated values.
        impulse = ktVec3{};
        motorImpulse = 0.0f;
    }
}

void ktRevoluteJoint::solveVelocities(ktTimeStep step) {
    ktBody* b1 = body1;
    ktBody* b2 = body2;
    ktVec2 v1 = b1->linearVelocity, v2 = b2->linearVelocity;
    float w1 = b1->angularVelocity, w2 = b2->angularVelocity;
    const float m1 = b1->getInverseMass(), i1 = b1->getInverseInertia();
    const float m2 = b2->getInverseMass(), i2 = b2->getInverseInertia();
    // These arms agree with the ones built into mass only while neither body has turned since
    // prepareVelocitySolve.
    const ktVec2 r1 = arm(*b1, localAnchor1);
    const ktVec2 r2 = arm(*b2, localAnchor2);

    // Equal limits hold the coordinate fixed; a disabled limit holds nothing.
    if (motorEnabled && !(limitEnabled && limitState == equalLimits)) {
        // The motor goes before the limit and the point, so those rows see its effect and have the
        // last word. Its total impulse is bounded by the step length times the maximum torque:
        // 0.02 s at torque 10 allows 0.2.
        const float cdot = w2 - w1 - motorSpeed;
        const float d = accumulateClamped(motorImpulse, motorMass * -cdot, step.dt * maxMotorTorque);
        w1 -= i1 * d;
        w2 += i2 * d;
    }

    // With no rotation possible the angle row is empty; only the point acts.
    const bool limitActive = limitEnabled && limitState != inactiveLimit && mass.col3.z != 0.0f;
    if (limitActive) {
        const ktVec2 cdot1 = v2 + cross(w2, r2) - v1 - cross(w1, r1);
        const float cdot2 = w2 - w1;
        // The point and the angle are solved together, because an impulse at the anchors also
        // turns the bodies and a torque also moves the anchors.
        ktVec3 f = solve33(mass, {-cdot1.x, -cdot1.y, -cdot2});
        // A one-sided limit that would pull lets go instead.
        const float newZ = impulse.z + f.z;
        const bool releases =
            (limitState == atLowerLimit && newZ < 0.0f) || (limitState == atUpperLimit && newZ > 0.0f);
        if (releases) {
            const ktVec2 g = solve22(mass, -cdot1);
            // Takes back exactly the angular impulse gathered so far, so the total ends at zero
            // instead of changing sign. At the lower limit, a total of 0.5 and a solution of -0.8
            // would give -0.3, so -0.5 is applied.
            f = {g.x, g.y, -impulse.z};
            impulse.x += g.x;
            impulse.y += g.y;
            impulse.z = 0.0f;
        } else {
            impulse.x += f.x;
            impulse.y += f.y;
            impulse.z += f.z;
        }
        const ktVec2 P(f.x, f.y);
        v1 -= m1 * P;
        w1 -= i1 * (cross(r1, P) + f.z);
        v2 += m2 * P;
        w2 += i2 * (cross(r2, P) + f.z);
    } else {
        const ktVec2 cdot = v2 + cross(w2, r2) - v1 - cross(w1, r1);
        const ktVec2 g = solve22(mass, -cdot);
        impulse.x += g.x;
        impulse.y += g.y;
        v1 -= m1 * g;
        w1 -= i1 * cross(r1, g);
        v2 += m2 * g;
        w2 += i2 * cross(r2, g);
    }

    b1->linearVelocity = v1;
    b1->angularVelocity = w1;
    b2->linearVelocity = v2;
    b2->angularVelocity = w2;
}

// Works on positions directly and ignores the factor passed in. The limit is corrected first and
// the anchors second, since turning the bodies moves the anchors.
bool ktRevoluteJoint::solvePositions(float /*baumgarte*/) {
    ktBody* b1 = body1;
    ktBody* b2 = body2;
    const float m1 = b1->getInverseMass(), i1 = b1->getInverseInertia();
    const float m2 = b2->getInverseMass(), i2 = b2->getInverseInertia();
    float angularError = 0.0f;

    if (limitEnabled && limitState != inactiveLimit) {
        const float q = b2->sweep.a - b1->sweep.a - referenceAngle;
        float lambda = 0.0f;
        if (limitState == equalLimits) {
            const float e = clamp(q - lowerAngle, -maxAngularCorrection, maxAngularCorrection);
            // motorMass is the inverse of i1 + i2, so the two bodies' shares of the turn add up to
            // exactly -e.
            lambda = -motorMass * e;
            angularError = ktAbs(e);
        } else if (limitState == atLowerLimit) {
            float e = q - lowerAngle;
            angularError = -e;
            // Leaves one angularSlop of overshoot uncorrected, so the limit stays touched instead
            // of flickering on and off. An overshoot of three slops is turned back by two, unless
            // the maximum correction is smaller.
            e = clamp(e + angularSlop, -maxAngularCorrection, 0.0f);
            lambda = -motorMass * e;
        } else if (limitState == atUpperLimit) {
            float e = q - upperAngle;
            angularError = e;
            e = clamp(e - angularSlop, 0.0f, maxAngularCorrection);
            lambda = -motorMass * e;
        }
        b1->sweep.a -= i1 * lambda;
        b2->sweep.a += i2 * lambda;
        // The arms below are computed from the bodies' rotations, so the transforms must follow
        // the new angles first.
        b1->updateTransformFromSweep();
        b2->updateTransformFromSweep();
    }

    const ktVec2 r1 = arm(*b1, localAnchor1);
    const ktVec2 r2 = arm(*b2, localAnchor2);
    ktVec2 d = b2->sweep.c + r2 - b1->sweep.c - r1;
    const float positionError = d.length();

    // Far apart: pull the centres halfway together by translation first.
    if (d.lengthSquared() > (10.0f * linearSlop) * (10.0f * linearSlop)) {
        const float k = m1 + m2;
        const ktVec2 p = inverseOrZero(k) * -d;
        // Each centre moves by half its mass share, which halves the gap. Nothing turns, so r1 and
        // r2 remain valid when d is measured again.
        b1->sweep.c -= 0.5f * m1 * p;
        b2->sweep.c += 0.5f * m2 * p;
        d = b2->sweep.c + r2 - b1->sweep.c - r1;
    }

    const float k12 = -i1 * r1.x * r1.y - i2 * r2.x * r2.y;
    const ktMatrix22 K(ktVec2(m1 + m2 + i1 * r1.y * r1.y + i2 * r2.y * r2.y, k12),
                       ktVec2(k12, m1 + m2 + i1 * r1.x * r1.x + i2 * r2.x * r2.x));
    const ktVec2 p = solve22(K, -d);
    b1->sweep.c -= m1 * p;
    b1->sweep.a -= i1 * cross(r1, p);
    b2->sweep.c += m2 * p;
    b2->sweep.a += i2 * cross(r2, p);
    b1->updateTransformFromSweep();
    b2->updateTransformFromSweep();

    // Both errors were measured before this pass corrected them, so true means the joint was
    // already within tolerance on entry.
    return positionError <= linearSlop && angularError <= angularSlop;
}

} // namespace kinetra
