#include "kinetra/dynamics/contact/ktContactSolver.hpp"

#include "kinetra/collision/shapes/ktShape.hpp"
#include "kinetra/dynamics/contact/ktContact.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "kinetra/dynamics/ktWorldCallbacks.hpp"

namespace kinetra {

namespace {

// Success threshold of the position correction: -1.5 linearSlop.
constexpr float minAllowedSeparation = -1.5f * linearSlop;

ktVec2 tangentOf(ktVec2 n) { return ktVec2(n.y, -n.x); }

} // namespace

ktContactSolver::ktContactSolver(const ktTimeStep& timeStep, ktContact* const* contacts, int32_t contactCount) {
    reset(timeStep, contacts, contactCount);
}

void ktContactSolver::reset(const ktTimeStep& timeStep, ktContact* const* contacts, int32_t contactCount) {
    step = timeStep;
    constraintCount = 0;
    for (int32_t i = 0; i < contactCount; ++i) constraintCount += contacts[i]->getManifoldCount();
    constraints.assign(static_cast<size_t>(constraintCount), ktContactConstraint{});

    int32_t next = 0;
    for (int32_t i = 0; i < contactCount; ++i) {
        ktContact* contact = contacts[i];
        if (contact->getManifoldCount() == 0) continue;
        ktShape* shape1 = contact->getShape1();
        ktShape* shape2 = contact->getShape2();
        ktBody* b1 = shape1->body;
        ktBody* b2 = shape2->body;
        const ktVec2 v1 = b1->linearVelocity, v2 = b2->linearVelocity;
        const float w1 = b1->angularVelocity, w2 = b2->angularVelocity;
        const float im1 = b1->invMass, iI1 = b1->invI, m1 = b1->mass;
        const float im2 = b2->invMass, iI2 = b2->invI, m2 = b2->mass;

        ktManifold& manifold = contact->manifold;
        ktContactConstraint& c = constraints[static_cast<size_t>(next++)];
        c.body1 = b1;
        c.body2 = b2;
        c.manifold = &manifold;
        c.normal = manifold.normal;
        c.pointCount = manifold.pointCount;
        c.friction = mixFriction(shape1->friction, shape2->friction);
        c.restitution = mixRestitution(shape1->restitution, shape2->restitution);

        const ktVec2 n = c.normal;
        const ktVec2 t = tangentOf(n);
        c.tangent = t;
        c.invMass1 = im1;
        c.invI1 = iI1;
        c.invMass2 = im2;
        c.invI2 = iI2;
        for (int32_t j = 0; j < c.pointCount; ++j) {
            const ktManifoldPoint& mp = manifold.points[j];
            ktConstraintPoint& cp = c.points[j];
            cp.normalImpulse = mp.normalImpulse;
            cp.tangentImpulse = mp.tangentImpulse;
            cp.separation = mp.separation;
            cp.anchor1 = mp.localPoint1;
            cp.anchor2 = mp.localPoint2;
            cp.arm1 = mul(b1->transform.R, mp.localPoint1 - b1->sweep.localCenter);
            cp.arm2 = mul(b2->transform.R, mp.localPoint2 - b2->sweep.localCenter);

            const float rn1 = cross(cp.arm1, n), rn2 = cross(cp.arm2, n);
            cp.normalMass = 1.0f / (im1 + im2 + iI1 * rn1 * rn1 + iI2 * rn2 * rn2);
            cp.positionMass = 1.0f / (m1 * im1 + m2 * im2 + m1 * iI1 * rn1 * rn1 + m2 * iI2 * rn2 * rn2);
            const float rt1 = cross(cp.arm1, t), rt2 = cross(cp.arm2, t);
            cp.rn1 = rn1;
            cp.rn2 = rn2;
            cp.rt1 = rt1;
            cp.rt2 = rt2;
            cp.tangentMass = 1.0f / (im1 + im2 + iI1 * rt1 * rt1 + iI2 * rt2 * rt2);

            cp.bias = 0.0f;
            if (cp.separation > 0.0f) {
                cp.bias = -step.inverseDt * cp.separation;
            } else {
                const float vRel = dot(n, v2 + cross(w2, cp.arm2) - v1 - cross(w1, cp.arm1));
                if (vRel < -bounceThreshold) cp.bias = -c.restitution * vRel;
            }
        }

        if (c.pointCount == 2) {
            const ktConstraintPoint& A = c.points[0];
            const ktConstraintPoint& B = c.points[1];
            const float k11 = im1 + im2 + iI1 * A.rn1 * A.rn1 + iI2 * A.rn2 * A.rn2;
            const float k22 = im1 + im2 + iI1 * B.rn1 * B.rn1 + iI2 * B.rn2 * B.rn2;
            const float k12 = im1 + im2 + iI1 * A.rn1 * B.rn1 + iI2 * A.rn2 * B.rn2;
            const float det = k11 * k22 - k12 * k12;
            if (k11 * k11 < maxBlockCondition * det) {
                c.blockMatrix = ktMatrix22(ktVec2(k11, k12), ktVec2(k12, k22));
                const float inv = 1.0f / det;
                c.blockInverse = ktMatrix22(ktVec2(inv * k22, -inv * k12), ktVec2(-inv * k12, inv * k11));
            } else {
                // Nearly redundant points: solve the first one alone.
                c.pointCount = 1;
            }
        }
    }
}

void ktContactSolver::warmStart(const ktTimeStep& warmStep) {
    if (!warmStep.warmStarting) {
        for (ktContactConstraint& c : constraints) {
            for (int32_t j = 0; j < c.pointCount; ++j) {
                c.points[j].normalImpulse = 0.0f;
                c.points[j].tangentImpulse = 0.0f;
            }
        }
        return;
    }
    for (ktContactConstraint& c : constraints) {
        ktBody* b1 = c.body1;
        ktBody* b2 = c.body2;
        const ktVec2 n = c.normal, t = c.tangent;
        for (int32_t j = 0; j < c.pointCount; ++j) {
            ktConstraintPoint& cp = c.points[j];
            cp.normalImpulse *= warmStep.dtRatio;
            cp.tangentImpulse *= warmStep.dtRatio;
            const ktVec2 P = cp.normalImpulse * n + cp.tangentImpulse * t;
            b1->angularVelocity -= c.invI1 * cross(cp.arm1, P);
            b1->linearVelocity -= c.invMass1 * P;
            b2->angularVelocity += c.invI2 * cross(cp.arm2, P);
            b2->linearVelocity += c.invMass2 * P;
        }
    }
}

// The relative velocity of a point along a direction d, written with the
// point's arm crosses: dot(v2 + w2 x r2 - v1 - w1 x r1, d) =
// dot(v2 - v1, d) + w2 cross(r2, d) - w1 cross(r1, d).
void ktContactSolver::solveVelocities() {
    for (ktContactConstraint& c : constraints) {
        ktBody* b1 = c.body1;
        ktBody* b2 = c.body2;
        ktVec2 v1 = b1->linearVelocity, v2 = b2->linearVelocity;
        float w1 = b1->angularVelocity, w2 = b2->angularVelocity;
        const float im1 = c.invMass1, iI1 = c.invI1, im2 = c.invMass2, iI2 = c.invI2;
        const ktVec2 n = c.normal, t = c.tangent;

        if (c.pointCount == 1) {
            ktConstraintPoint& cp = c.points[0];
            const float vn = dot(v2 - v1, n) + w2 * cp.rn2 - w1 * cp.rn1;
            const float newImpulse = ktMax(cp.normalImpulse - cp.normalMass * (vn - cp.bias), 0.0f);
            const float lambda = newImpulse - cp.normalImpulse;
            v1 -= (im1 * lambda) * n;
            w1 -= iI1 * lambda * cp.rn1;
            v2 += (im2 * lambda) * n;
            w2 += iI2 * lambda * cp.rn2;
            cp.normalImpulse = newImpulse;
        } else {
            ktConstraintPoint& cpA = c.points[0];
            ktConstraintPoint& cpB = c.points[1];
            const float ax = cpA.normalImpulse, ay = cpB.normalImpulse;
            const float dvn = dot(v2 - v1, n);
            const float vnA = dvn + w2 * cpA.rn2 - w1 * cpA.rn1;
            const float vnB = dvn + w2 * cpB.rn2 - w1 * cpB.rn1;
            const ktMatrix22& K = c.blockMatrix;
            const float k12 = K.col1.y;
            const float bx = vnA - cpA.bias - (K.col1.x * ax + K.col2.x * ay);
            const float by = vnB - cpB.bias - (K.col1.y * ax + K.col2.y * ay);

            // The first of the four complementarity cases that holds.
            float xx, xy;
            bool solved;
            const ktMatrix22& Ki = c.blockInverse;
            xx = -(Ki.col1.x * bx + Ki.col2.x * by);
            xy = -(Ki.col1.y * bx + Ki.col2.y * by);
            if (xx >= 0.0f && xy >= 0.0f) {
                solved = true;
            } else {
                xx = -cpA.normalMass * bx;
                xy = 0.0f;
                if (xx >= 0.0f && k12 * xx + by >= 0.0f) {
                    solved = true;
                } else {
                    xx = 0.0f;
                    xy = -cpB.normalMass * by;
                    if (xy >= 0.0f && k12 * xy + bx >= 0.0f) {
                        solved = true;
                    } else {
                        xy = 0.0f;
                        solved = bx >= 0.0f && by >= 0.0f;
                    }
                }
            }
            if (solved) {
                const float dx = xx - ax, dy = xy - ay;
                const float sum = dx + dy;
                v1 -= (im1 * sum) * n;
                w1 -= iI1 * (dx * cpA.rn1 + dy * cpB.rn1);
                v2 += (im2 * sum) * n;
                w2 += iI2 * (dx * cpA.rn2 + dy * cpB.rn2);
                cpA.normalImpulse = xx;
                cpB.normalImpulse = xy;
            }
        }

        for (int32_t j = 0; j < c.pointCount; ++j) {
            ktConstraintPoint& cp = c.points[j];
            const float vt = dot(v2 - v1, t) + w2 * cp.rt2 - w1 * cp.rt1;
            const float limit = c.friction * cp.normalImpulse;
            const float newImpulse = clamp(cp.tangentImpulse - cp.tangentMass * vt, -limit, limit);
            const float lambda = newImpulse - cp.tangentImpulse;
            v1 -= (im1 * lambda) * t;
            w1 -= iI1 * lambda * cp.rt1;
            v2 += (im2 * lambda) * t;
            w2 += iI2 * lambda * cp.rt2;
            cp.tangentImpulse = newImpulse;
        }

        b1->linearVelocity = v1;
        b1->angularVelocity = w1;
        b2->linearVelocity = v2;
        b2->angularVelocity = w2;
    }
}

void ktContactSolver::storeImpulses() {
    for (ktContactConstraint& c : constraints) {
        for (int32_t j = 0; j < c.pointCount; ++j) {
            c.manifold->points[j].normalImpulse = c.points[j].normalImpulse;
            c.manifold->points[j].tangentImpulse = c.points[j].tangentImpulse;
        }
    }
}

bool ktContactSolver::solvePositions(float baumgarte) {
    float minSeparation = 0.0f;
    for (ktContactConstraint& c : constraints) {
        ktBody* b1 = c.body1;
        ktBody* b2 = c.body2;
        // Mass-scaled inverse masses: 1 for a dynamic body, 0 for a static one.
        const float im1 = b1->mass * b1->invMass, iI1 = b1->mass * b1->invI;
        const float im2 = b2->mass * b2->invMass, iI2 = b2->mass * b2->invI;
        const ktVec2 n = c.normal;
        for (int32_t j = 0; j < c.pointCount; ++j) {
            const ktConstraintPoint& cp = c.points[j];
            const ktVec2 arm1 = mul(b1->transform.R, cp.anchor1 - b1->sweep.localCenter);
            const ktVec2 arm2 = mul(b2->transform.R, cp.anchor2 - b2->sweep.localCenter);
            const ktVec2 p1 = b1->sweep.c + arm1;
            const ktVec2 p2 = b2->sweep.c + arm2;
            const float s = dot(p2 - p1, n) + cp.separation;
            minSeparation = ktMin(minSeparation, s);
            const float corr = baumgarte * clamp(s + linearSlop, -maxPositionCorrection, 0.0f);
            // Within the slop nothing moves.
            if (corr == 0.0f) continue;
            const float impulse = -cp.positionMass * corr;
            const ktVec2 P = impulse * n;

            // A static body (zero scaled inverse masses) does not move.
            if (!b1->isStatic) {
                b1->sweep.c -= im1 * P;
                b1->sweep.a -= iI1 * cross(arm1, P);
                b1->updateTransformFromSweep();
            }
            if (!b2->isStatic) {
                b2->sweep.c += im2 * P;
                b2->sweep.a += iI2 * cross(arm2, P);
                b2->updateTransformFromSweep();
            }
        }
    }
    return minSeparation >= minAllowedSeparation;
}

} // namespace kinetra
