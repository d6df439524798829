/*
 * Solves one scalar constraint along the line between the anchors. Preparation must run first in a
 * step: it fixes the direction u, the effective mass and the spring terms that the velocity
 * iterations then reuse. The impulse accumulates over those iterations and is carried into the
 * next step as a starting guess. Position iterations afterwards correct the length that is left
 * over, for rigid joints only.
 */
#include "kinetra/dynamics/joints/ktDistanceJoint.hpp"

#include "kinetra/dynamics/joints/ktJointHelpers.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

using namespace jointHelpers;

ktJoint* ktDistanceJointDef::build() const {
    requireBodies(*this);
    // A spring without a damping ratio would fill the bodies' motion with NaN.
    if (frequencyHz > 0.0f && !(dampingRatio >= 0.0f)) {
        // The negated comparison also catches NaN, the definition's default, so a spring whose
        // ratio was never set is refused. Rigid joints skip the check.
        throw zq::core::Exception("Distance joint spring needs a non-negative damping ratio.");
    }
    return new ktDistanceJoint(*this);
}

ktDistanceJoint::ktDistanceJoint(const ktDistanceJointDef& def)
    : ktJoint(def),
      localAnchor1(def.localAnchor1),
      localAnchor2(def.localAnchor2),
      frequencyHz(def.frequencyHz),
      dampingRatio(def.dampingRatio),
      length(def.length) {}

ktVec2 ktDistanceJoint::getWorldAnchor1() const { return body1->getWorldPoint(localAnchor1); }
ktVec2 ktDistanceJoint::getWorldAnchor2() const { return body2->getWorldPoint(localAnchor2); }
// An impulse divided by the step time is a force; this one is what body 2 receives.
ktVec2 ktDistanceJoint::getReactionForce(float inverseDt) const { return inverseDt * impulse * u; }
float ktDistanceJoint::getReactionTorque(float /*inverseDt*/) const { return 0.0f; }

void ktDistanceJoint::prepareVelocitySolve(ktTimeStep step) {
    ktBody* b1 = body1;
    ktBody* b2 = body2;
    const float m1 = b1->getInverseMass(), i1 = b1->getInverseInertia();
    const float m2 = b2->getInverseMass(), i2 = b2->getInverseInertia();
    const ktVec2 r1 = arm(*b1, localAnchor1);
    const ktVec2 r2 = arm(*b2, localAnchor2);
    u = b2->sweep.c + r2 - b1->sweep.c - r1;
    const float L = u.length();
    // Nearly coinciding anchors give no reliable direction, so u becomes zero and this step's
    // velocity impulses vanish instead of dividing by a tiny length.
    u = L > linearSlop ? (1.0f / L) * u : ktVec2();

    const float cr1 = cross(r1, u), cr2 = cross(r2, u);
    // How much the anchors' relative speed along u changes per unit of impulse. With inverse
    // masses of 1 and arms parallel to u it is 2, so mass becomes 0.5.
    const float invMass = m1 + i1 * cr1 * cr1 + m2 + i2 * cr2 * cr2;
    mass = inverseOrZero(invMass);

    if (isSoft()) {
        // The softness is worked out from the rigid mass, so that must be known first; gamma then
        // enters the inverse mass and mass is computed again.
        const ktSoftness soft = softness(frequencyHz, dampingRatio, mass, step.dt);
        gamma = soft.gamma;
        bias = (L - length) * soft.errorFactor;
        mass = inverseOrZero(invMass + gamma);
    }

    if (step.warmStarting) {
        // Rescales last step's impulse to the new step length, since the same force over a longer
        // step gives a larger impulse.
        impulse *= step.dtRatio;
        const ktVec2 P = impulse * u;
        applyVelocityImpulse(*b1, r1, -P);
        applyVelocityImpulse(*b2, r2, P);
    } else {
        impulse = 0.0f;
    }
}

void ktDistanceJoint::solveVelocities(ktTimeStep /*step*/) {
    ktBody* b1 = body1;
    ktBody* b2 = body2;
    const ktVec2 r1 = arm(*b1, localAnchor1);
    const ktVec2 r2 = arm(*b2, localAnchor2);
    const ktVec2 v1 = b1->linearVelocity + cross(b1->angularVelocity, r1);
    const ktVec2 v2 = b2->linearVelocity + cross(b2->angularVelocity, r2);
    const float cdot = dot(u, v2 - v1);

    // With mass 0.5, gamma and bias 0 and anchors separating at 2, lambda is -1, which pulls them
    // together. The gamma term uses the total impulse so far, not just this iteration's.
    const float lambda = -mass * (cdot + bias + gamma * impulse);
    impulse += lambda;
    const ktVec2 P = lambda * u;
    applyVelocityImpulse(*b1, r1, -P);
    applyVelocityImpulse(*b2, r2, P);
}

bool ktDistanceJoint::solvePositions(float /*baumgarte*/) {
    // A spring has no position correction.
    if (isSoft()) return true;

    ktBody* b1 = body1;
    ktBody* b2 = body2;
    const ktVec2 r1 = arm(*b1, localAnchor1);
    const ktVec2 r2 = arm(*b2, localAnchor2);
    ktVec2 d = b2->sweep.c + r2 - b1->sweep.c - r1;
    const float L = d.normalize();

    // Limits how far one iteration may move the bodies, so a badly stretched joint is not snapped
    // back at once.
    const float e = clamp(L - length, -maxPositionCorrection, maxPositionCorrection);
    // Reuses the mass from the velocity preparation, while the arms and direction are taken from
    // the current positions.
    const float lambda = -mass * e;
    u = d;
    const ktVec2 P = lambda * u;
    applyPositionImpulse(*b1, r1, -P);
    applyPositionImpulse(*b2, r2, P);

    return ktAbs(e) < linearSlop;
}

} // namespace kinetra
