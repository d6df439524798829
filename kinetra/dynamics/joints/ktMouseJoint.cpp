/*
 * Drags one point of body2 by solving a soft point constraint at velocity level.
 * prepareVelocitySolve turns the spring settings into gamma and beta, builds the inverse mass
 * matrix and position error, and reapplies the impulse kept from the last step. solveVelocities
 * then refines that impulse using these cached values, so it must run after the preparation of the
 * same step. There is no separate position correction.
 */
#include "kinetra/dynamics/joints/ktMouseJoint.hpp"

#include "kinetra/dynamics/joints/ktJointHelpers.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

using namespace jointHelpers;

ktJoint* ktMouseJointDef::build() const {
    requireBodies(*this);
    // The drag is a spring: without a positive frequency its stiffness is 0 and
    // its softness infinite, which would fill the body's motion with NaN.
    if (!(frequencyHz > 0.0f) || !(dampingRatio >= 0.0f)) {
        throw zq::core::Exception("Mouse joint needs a positive frequency and a non-negative damping ratio.");
    }
    return new ktMouseJoint(*this);
}

// The grab point is the target seen from body2's frame, so the joint starts with no position
// error.
ktMouseJoint::ktMouseJoint(const ktMouseJointDef& def)
    : ktJoint(def),
      linearOnly(def.linearOnly),
      localAnchor(mulT(def.body2->transform, def.target)),
      target(def.target),
      maxForce(def.maxForce),
      frequencyHz(def.frequencyHz),
      dampingRatio(def.dampingRatio) {}

ktVec2 ktMouseJoint::getWorldAnchor1() const { return target; }
ktVec2 ktMouseJoint::getWorldAnchor2() const { return body2->getWorldPoint(localAnchor); }
ktVec2 ktMouseJoint::getReactionForce(float inverseDt) const { return inverseDt * impulse; }
float ktMouseJoint::getReactionTorque(float inverseDt) const { return inverseDt * 0.0f; }

void ktMouseJoint::setTarget(ktVec2 newTarget) {
    if (body2->isSleeping()) body2->wakeUp();
    target = newTarget;
}

void ktMouseJoint::setWorldAnchor(ktVec2 point) { localAnchor = mulT(body2->transform, point); }

void ktMouseJoint::prepareVelocitySolve(ktTimeStep step) {
    ktBody* b = body2;
    const ktSoftness soft = softness(frequencyHz, dampingRatio, b->getMass(), step.dt);
    gamma = soft.gamma;
    beta = soft.errorFactor;

    const ktVec2 r = arm(*b, localAnchor);
    const float invMass = b->getInverseMass(), invI = b->getInverseInertia();
    const float k12 = -invI * r.x * r.y;
    // Adding gamma to both diagonal entries softens the constraint: the larger gamma is, the
    // smaller the impulse for the same error.
    const ktMatrix22 K(ktVec2(invMass + invI * r.y * r.y + gamma, k12),
                       ktVec2(k12, invMass + invI * r.x * r.x + gamma));
    const float invDet = inverseOrZero(K.col1.x * K.col2.y - K.col2.x * K.col1.y);
    mass = ktMatrix22(ktVec2(invDet * K.col2.y, -invDet * K.col1.y), ktVec2(-invDet * K.col2.x, invDet * K.col1.x));

    positionError = b->sweep.c + r - target;
    b->angularVelocity *= 0.98f;

    // The drag keeps its impulse across steps whatever the step's flag says.
    impulse *= step.dtRatio;
    b->linearVelocity += invMass * impulse;
    if (!linearOnly) b->angularVelocity += invI * cross(r, impulse);
}

void ktMouseJoint::solveVelocities(ktTimeStep step) {
    ktBody* b = body2;
    const ktVec2 r = arm(*b, localAnchor);
    const ktVec2 cdot = b->linearVelocity + cross(b->angularVelocity, r);
    // Solves for the increment that makes cdot + beta * positionError + gamma * (impulse + lambda)
    // zero, so the impulse already accumulated counts against the spring.
    const ktVec2 lambda = mul(mass, -(cdot + beta * positionError + gamma * impulse));

    const ktVec2 old = impulse;
    impulse += lambda;
    const float maxImpulse = step.dt * maxForce;
    // The cap applies to the accumulated impulse, not the increment. With maxImpulse 10, an
    // impulse of (12, 16) has length 20 and becomes (6, 8).
    if (impulse.lengthSquared() > maxImpulse * maxImpulse) impulse *= maxImpulse / impulse.length();

    const ktVec2 delta = impulse - old;
    b->linearVelocity += b->getInverseMass() * delta;
    if (!linearOnly) b->angularVelocity += b->getInverseInertia() * cross(r, delta);
}

bool ktMouseJoint::solvePositions(float /*baumgarte*/) { return true; }

} // namespace kinetra
