#pragma once
// Small helpers the concrete joints share: the body check of their
// definitions, waking both bodies, anchor arms and the soft-constraint terms.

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
