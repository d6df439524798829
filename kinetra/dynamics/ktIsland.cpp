/*
 * Advances one group of connected bodies through a step. After reset and clear, the world adds
 * bodies, contacts and joints, then calls solve for a whole step or solveTOI for what remains
 * after an impact. Both run the velocity passes first, move the bodies with the resulting
 * velocities, correct the positions and report the impulses to the listener. The arrays keep their
 * size between uses, so the counts, not the vector sizes, tell which entries belong to the current
 * island.
 */
#include "kinetra/dynamics/ktIsland.hpp"

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "kinetra/dynamics/contact/ktContact.hpp"
#include "kinetra/dynamics/joints/ktJoint.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "kinetra/dynamics/ktWorldCallbacks.hpp"

namespace kinetra {

namespace {

// Limits are kept squared so that the loops compare squared lengths and need a square root only
// when a velocity really has to be cut.
constexpr float maxLinearVelocitySquared = maxLinearVelocity * maxLinearVelocity;
constexpr float maxAngularVelocitySquared = maxAngularVelocity * maxAngularVelocity;
constexpr float linearSleepToleranceSquared = linearSleepTolerance * linearSleepTolerance;
constexpr float angularSleepToleranceSquared = angularSleepTolerance * angularSleepTolerance;

// How many bodies ahead the loops over an island's bodies load a body.
constexpr int32_t bodyPrefetchDistance = 4;

// Resizes instead of reserving, because the adders write by index and need the elements to exist.
template <class T>
void growTo(std::vector<T>& v, int32_t capacity) {
    if (v.size() < static_cast<size_t>(capacity)) v.resize(static_cast<size_t>(capacity));
}

// True when both dampings are zero of either sign, so neither changes a
// velocity: one test of their bits without sign instead of two comparisons.
bool isUndamped(const ktBody& b) {
    uint32_t linear, angular;
    std::memcpy(&linear, &b.linearDamping, sizeof linear);
    std::memcpy(&angular, &b.angularDamping, sizeof angular);
    // The mask drops both sign bits, so -0.0f (0x80000000) counts as zero too. Any other value,
    // even NaN, leaves a bit set and takes the damped path.
    return ((linear | angular) & 0x7FFFFFFFu) == 0;
}

} // namespace

ktIsland::ktIsland(int32_t bodyCapacity, int32_t contactCapacity, int32_t jointCapacity, ktContactListener* listener) {
    reset(bodyCapacity, contactCapacity, jointCapacity, listener);
}

void ktIsland::reset(int32_t bodyCapacity, int32_t contactCapacity, int32_t jointCapacity,
                     ktContactListener* listener) {
    contactListener = listener;
    growTo(bodies, bodyCapacity);
    growTo(contacts, contactCapacity);
    growTo(joints, jointCapacity);
    // Kept apart from the vector sizes, which may be larger from an earlier call: after a step
    // with 500 contacts, a limit of 32 must still make isContactFull true at 32.
    contactCapacity_ = contactCapacity;
    jointCapacity_ = jointCapacity;
    clear();
}

// Resets only the counts. Old pointers stay in the arrays behind them and must not be read.
void ktIsland::clear() {
    bodyCount = 0;
    contactCount = 0;
    jointCount = 0;
}

void ktIsland::integrateVelocities(float dt, ktVec2 gravity) {
    for (int32_t i = 0; i < bodyCount; ++i) {
        ktBody* b = bodies[static_cast<size_t>(i)];
        if (b->isStatic) continue;
        b->linearVelocity += dt * (gravity + b->invMass * b->force);
        b->angularVelocity += dt * b->invI * b->torque;
        // Force and torque act for one step only, so they are cleared once they have entered the
        // velocities.
        b->force = ktVec2();
        b->torque = 0.0f;
        // Without damping the factor is exactly 1, which changes nothing.
        if (!isUndamped(*b)) {
            // The clamp keeps strong damping from reversing the motion: with dt 0.02 and damping
            // 60 the factor would be -0.2, and 0 stops the body instead.
            if (b->linearDamping != 0.0f) b->linearVelocity *= clamp(1.0f - dt * b->linearDamping, 0.0f, 1.0f);
            if (b->angularDamping != 0.0f) b->angularVelocity *= clamp(1.0f - dt * b->angularDamping, 0.0f, 1.0f);
        }
        // Normalising before scaling cuts the speed to the limit but keeps the direction.
        if (b->linearVelocity.lengthSquared() > maxLinearVelocitySquared) {
            b->linearVelocity.normalize();
            b->linearVelocity *= maxLinearVelocity;
        }
        if (b->angularVelocity * b->angularVelocity > maxAngularVelocitySquared) {
            b->angularVelocity = b->angularVelocity >= 0.0f ? maxAngularVelocity : -maxAngularVelocity;
        }
    }
}

void ktIsland::integratePositions(float dt) {
    const auto integrate = [dt](ktBody* b) {
        if (b->isStatic) return;
        b->beginSweepMotion();
        // Uses the velocities left by the solver, not those from before it, so the contact and
        // joint impulses already shape this move.
        b->sweep.c += dt * b->linearVelocity;
        b->sweep.a += dt * b->angularVelocity;
        b->updateTransformFromSweep();
    };
    // The bodies lie scattered in memory: load a sweep a few bodies ahead,
    // in a loop of its own, so no body pays a bounds check for it.
    int32_t i = 0;
    // With 10 bodies this loop moves 0 to 5 while loading 4 to 9, and the next loop moves 6 to 9.
    // With 4 or fewer, only the next loop runs.
    for (; i + bodyPrefetchDistance < bodyCount; ++i) {
        __builtin_prefetch(&bodies[static_cast<size_t>(i + bodyPrefetchDistance)]->sweep);
        integrate(bodies[static_cast<size_t>(i)]);
    }
    for (; i < bodyCount; ++i) integrate(bodies[static_cast<size_t>(i)]);
}

void ktIsland::solve(const ktTimeStep& step, ktVec2 gravity, bool allowSleep) {
    // Gravity and forces must enter the velocities before the solver runs, so that contacts and
    // joints can counter them within the same step.
    integrateVelocities(step.dt, gravity);

    contactSolver.reset(step, contacts.data(), contactCount, bodies.data(), bodyCount);
    // Without joints the contact solver can run all its iterations in one call. With joints the
    // two must alternate, so that each pass sees what the other changed.
    if (jointCount == 0) {
        contactSolver.warmStartAndSolveVelocities(step, step.velocityIterations);
    } else {
        contactSolver.warmStart(step);
        for (int32_t j = 0; j < jointCount; ++j) joints[static_cast<size_t>(j)]->prepareVelocitySolve(step);
        for (int32_t it = 0; it < step.velocityIterations; ++it) {
            for (int32_t j = 0; j < jointCount; ++j) joints[static_cast<size_t>(j)]->solveVelocities(step);
            contactSolver.solveVelocities();
        }
    }
    contactSolver.storeImpulses();

    integratePositions(step.dt);

    if (jointCount == 0) {
        contactSolver.solvePositions(contactBaumgarte, step.positionIterations);
    } else {
        solvePositionsWithJoints(step.positionIterations);
    }

    report(contactSolver.getConstraints());

    if (allowSleep) updateSleep(step.dt);
}

void ktIsland::solvePositionsWithJoints(int32_t iterations) {
    for (int32_t it = 0; it < iterations; ++it) {
        const bool contactsOkay = contactSolver.solvePositions(contactBaumgarte);
        bool jointsOkay = true;
        for (int32_t j = 0; j < jointCount; ++j) {
            const bool okay = joints[static_cast<size_t>(j)]->solvePositions(contactBaumgarte);
            // The joint is solved before the results are combined, so one failure does not make &&
            // skip the correction of the joints after it.
            jointsOkay = jointsOkay && okay;
        }
        if (contactsOkay && jointsOkay) break;
    }
}

// The island sleeps or stays awake as a whole: the shortest rest time of its non-static bodies
// decides. With rest times of 0.7 and 0.1, 0.1 is compared with timeToSleep.
void ktIsland::updateSleep(float dt) {
    float minSleepTime = FLT_MAX;
    for (int32_t i = 0; i < bodyCount; ++i) {
        ktBody* b = bodies[static_cast<size_t>(i)];
        if (b->isStatic) continue;
        // A body that may not sleep is treated like a moving one, which keeps its whole island
        // awake.
        if (!(b->flags & ktBody::allowSleepFlag) ||
            b->angularVelocity * b->angularVelocity > angularSleepToleranceSquared ||
            b->linearVelocity.lengthSquared() > linearSleepToleranceSquared) {
            b->setSleepTime(0.0f);
            minSleepTime = 0.0f;
        } else {
            b->setSleepTime(b->getSleepTime() + dt);
            minSleepTime = ktMin(minSleepTime, b->getSleepTime());
        }
    }
    if (minSleepTime >= timeToSleep) {
        for (int32_t i = 0; i < bodyCount; ++i) {
            ktBody* b = bodies[static_cast<size_t>(i)];
            // Static bodies get the flag as well; it is cleared when a later island takes them in.
            b->flags |= ktBody::sleepFlag;
            b->linearVelocity = ktVec2();
            b->angularVelocity = 0.0f;
        }
    }
}

// Leaves out velocity integration and sleeping: gravity and forces already entered the velocities
// in solve, and applying them again would count them twice.
void ktIsland::solveTOI(const ktTimeStep& subStep) {
    contactSolver.reset(subStep, contacts.data(), contactCount, bodies.data(), bodyCount);

    ktTimeStep jointStep = subStep;
    // The copy turns warm starting on for the joints' preparation alone; the contact solver keeps
    // the setting of the sub-step.
    jointStep.warmStarting = true;
    for (int32_t j = 0; j < jointCount; ++j) joints[static_cast<size_t>(j)]->prepareVelocitySolve(jointStep);

    if (jointCount == 0) {
        contactSolver.solveVelocities(subStep.velocityIterations);
    } else {
        // Contacts go first and joints last in each iteration, the reverse of the order in solve.
        for (int32_t it = 0; it < subStep.velocityIterations; ++it) {
            contactSolver.solveVelocities();
            for (int32_t j = 0; j < jointCount; ++j) joints[static_cast<size_t>(j)]->solveVelocities(subStep);
        }
    }

    integratePositions(subStep.dt);

    if (jointCount == 0) {
        contactSolver.solvePositions(toiBaumgarte, subStep.positionIterations);
    } else {
        for (int32_t it = 0; it < subStep.positionIterations; ++it) {
            const bool contactsOkay = contactSolver.solvePositions(toiBaumgarte);
            for (int32_t j = 0; j < jointCount; ++j) joints[static_cast<size_t>(j)]->solvePositions(0.0f);
            // Only the contacts' result ends the loop early, after the joints have had their turn
            // in the same pass.
            if (contactsOkay) break;
        }
    }

    report(contactSolver.getConstraints());
}

void ktIsland::report(const ktContactConstraint* constraints) {
    if (!contactListener) return;
    int32_t ci = 0;
    for (int32_t i = 0; i < contactCount; ++i) {
        ktContact* c = contacts[static_cast<size_t>(i)];
        if (c->getManifoldCount() == 0) continue;
        // Constraints exist only for contacts with a manifold, so they need an index of their own:
        // if the second of three contacts has none, the third contact reads constraints[1].
        const ktContactConstraint& cc = constraints[ci++];
        const ktManifold& m = c->manifold;
        ktBody* b1 = c->body1;
        for (int32_t k = 0; k < m.pointCount; ++k) {
            const ktManifoldPoint& mp = m.points[k];
            ktContactResult r;
            r.shape1 = c->getShape1();
            r.shape2 = c->getShape2();
            // Computed after the position passes, so the listener gets the point where body1 now
            // is.
            r.position = b1->getWorldPoint(mp.localPoint1);
            r.normal = m.normal;
            r.normalImpulse = cc.points[k].normalImpulse;
            r.tangentImpulse = cc.points[k].tangentImpulse;
            r.id = mp.id;
            contactListener->onContactResult(r);
        }
    }
}

} // namespace kinetra
