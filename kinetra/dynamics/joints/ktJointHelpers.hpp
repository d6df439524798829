#pragma once
// Small helpers the concrete joints share: the body check of their
// definitions, waking both bodies, anchor arms, impulses at an anchor, the translation along a
// sliding axis and its limit error, the clamped motor impulse and the
// soft-constraint terms.

#include <cmath>

#include "kinetra/dynamics/joints/ktJoint.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "zq/core/Exception.hpp"

namespace kinetra::jointHelpers {

// The world links a joint into both bodies' joint lists, so both must be given.
inline void requireBodies(const ktJointDef& def) {
    if (!def.body1 || !def.body2) throw zq::core::Exception("Joint needs two bodies.");
}

inline void wakeBoth(ktBody* body1, ktBody* body2) {
    body1->wakeUp();
    body2->wakeUp();
}

// The vector from a body's centre of mass to its anchor, in world orientation.
inline ktVec2 arm(const ktBody& body, ktVec2 localAnchor) {
    return mul(body.transform.R, localAnchor - body.getLocalCenter());
}

// An impulse P at arm r changes the body's velocities.
inline void applyVelocityImpulse(ktBody& body, ktVec2 r, ktVec2 P) {
    body.linearVelocity += body.getInverseMass() * P;
    body.angularVelocity += body.getInverseInertia() * cross(r, P);
}

// A position impulse P at arm r moves and turns the body.
inline void applyPositionImpulse(ktBody& body, ktVec2 r, ktVec2 P) {
    body.sweep.c += body.getInverseMass() * P;
    body.sweep.a += body.getInverseInertia() * cross(r, P);
    body.updateTransformFromSweep();
}

// The translation of body2's anchor from body1's along an axis fixed in body1.
inline float axialTranslation(const ktBody& body1, const ktBody& body2, ktVec2 localAnchor1, ktVec2 localAnchor2,
                              ktVec2 localAxis1) {
    const ktVec2 p1 = body1.getWorldPoint(localAnchor1);
    const ktVec2 p2 = body2.getWorldPoint(localAnchor2);
    return dot(p2 - p1, body1.getWorldVector(localAxis1));
}

// The rate of change of that translation, the turning of the axis included.
inline float axialSpeed(const ktBody& body1, const ktBody& body2, ktVec2 localAnchor1, ktVec2 localAnchor2,
                        ktVec2 localAxis1) {
    const ktVec2 r1 = arm(body1, localAnchor1);
    const ktVec2 r2 = arm(body2, localAnchor2);
    const ktVec2 d = (body2.sweep.c + r2) - (body1.sweep.c + r1);
    const ktVec2 ax = body1.getWorldVector(localAxis1);
    const float w1 = body1.angularVelocity, w2 = body2.angularVelocity;
    return dot(d, cross(w1, ax)) + dot(ax, body2.linearVelocity + cross(w2, r2) - body1.linearVelocity - cross(w1, r1));
}

// Adds increment to an accumulated motor impulse kept within +-bound and
// returns the change actually made.
inline float accumulateClamped(float& accumulated, float increment, float bound) {
    const float old = accumulated;
    accumulated = clamp(old + increment, -bound, bound);
    return accumulated - old;
}

// What the position pass of a sliding joint corrects for its translation
// limit: the clamped error it removes in one iteration, how far the
// translation lies outside, and whether the limit acts at all.
struct ktAxialLimitError {
    float correction = 0.0f;
    float error = 0.0f;
    bool active = false;
};

inline ktAxialLimitError axialLimitError(float q, float lower, float upper) {
    if (ktAbs(upper - lower) < 2.0f * linearSlop) {
        return {clamp(q - lower, -maxPositionCorrection, maxPositionCorrection), ktAbs(q - lower), true};
    }
    if (q <= lower) return {clamp(q - lower + linearSlop, -maxPositionCorrection, 0.0f), lower - q, true};
    if (q >= upper) return {clamp(q - upper - linearSlop, 0.0f, maxPositionCorrection), q - upper, true};
    return {};
}

// Softness gamma and position-error factor of a damped spring of the given
// frequency and damping ratio over an effective mass, for a step of length dt.
struct ktSoftness {
    float gamma = 0.0f;
    float errorFactor = 0.0f;
};

inline ktSoftness softness(float frequencyHz, float dampingRatio, float mass, float dt) {
    const float omega = 2.0f * ktPi * frequencyHz;
    const float d = 2.0f * mass * dampingRatio * omega;
    const float k = mass * omega * omega;
    const float gamma = 1.0f / (dt * (d + dt * k));
    return {gamma, dt * k * gamma};
}

// Limit state from the joint coordinate q. Entering a one-sided state, or
// leaving the limit, drops the limit's accumulated impulse.
inline void updateLimitState(ktLimitState& state, float& limitImpulse, float q, float lower, float upper,
                             float equalTolerance) {
    if (ktAbs(upper - lower) < equalTolerance) {
        state = equalLimits;
    } else if (q <= lower) {
        if (state != atLowerLimit) limitImpulse = 0.0f;
        state = atLowerLimit;
    } else if (q >= upper) {
        if (state != atUpperLimit) limitImpulse = 0.0f;
        state = atUpperLimit;
    } else {
        state = inactiveLimit;
        limitImpulse = 0.0f;
    }
}

// 1/x, or 0 where x is 0 (a constraint no body can respond to).
inline float inverseOrZero(float x) { return x != 0.0f ? 1.0f / x : 0.0f; }

} // namespace kinetra::jointHelpers
