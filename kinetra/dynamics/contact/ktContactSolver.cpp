#include "kinetra/dynamics/contact/ktContactSolver.hpp"

#include <cmath>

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

ktContactSolver::ktContactSolver(const ktTimeStep& step_, ktContact* const* contacts, int32_t contactCount) {
    reset(step_, contacts, contactCount);
}

void ktContactSolver::reset(const ktTimeStep& step_, ktContact* const* contacts, int32_t contactCount) {
    step = step_;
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
            const float rn1A = cross(A.arm1, n), rn2A = cross(A.arm2, n);
            const float rn1B = cross(B.arm1, n), rn2B = cross(B.arm2, n);
            const float k11 = im1 + im2 + iI1 * rn1A * rn1A + iI2 * rn2A * rn2A;
            const float k22 = im1 + im2 + iI1 * rn1B * rn1B + iI2 * rn2B * rn2B;
            const float k12 = im1 + im2 + iI1 * rn1A * rn1B + iI2 * rn2A * rn2B;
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
    for (ktContactConstraint& c : constraints) {
        ktBody* b1 = c.body1;
        ktBody* b2 = c.body2;
        if (!warmStep.warmStarting) {
            for (int32_t j = 0; j < c.pointCount; ++j) {
                c.points[j].normalImpulse = 0.0f;
                c.points[j].tangentImpulse = 0.0f;
            }
            continue;
        }
        const ktVec2 n = c.normal, t = tangentOf(n);
        const float im1 = b1->invMass, iI1 = b1->invI, im2 = b2->invMass, iI2 = b2->invI;
        for (int32_t j = 0; j < c.pointCount; ++j) {
            ktConstraintPoint& cp = c.points[j];
            cp.normalImpulse *= warmStep.dtRatio;
            cp.tangentImpulse *= warmStep.dtRatio;
            const ktVec2 P = cp.normalImpulse * n + cp.tangentImpulse * t;
            b1->angularVelocity -= iI1 * cross(cp.arm1, P);
            b1->linearVelocity -= im1 * P;
            b2->angularVelocity += iI2 * cross(cp.arm2, P);
            b2->linearVelocity += im2 * P;
        }
    }
}

void ktContactSolver::solveVelocities() {
    for (ktContactConstraint& c : constraints) {
        ktBody* b1 = c.body1;
        ktBody* b2 = c.body2;
        ktVec2 v1 = b1->linearVelocity, v2 = b2->linearVelocity;
        float w1 = b1->angularVelocity, w2 = b2->angularVelocity;
        const float im1 = b1->invMass, iI1 = b1->invI, im2 = b2->invMass, iI2 = b2->invI;
        const ktVec2 n = c.normal, t = tangentOf(n);

        if (c.pointCount == 1) {
            ktConstraintPoint& cp = c.points[0];
            const ktVec2 dv = v2 + cross(w2, cp.arm2) - v1 - cross(w1, cp.arm1);
            const float vn = dot(dv, n);
            float lambda = -cp.normalMass * (vn - cp.bias);
            const float newImpulse = ktMax(cp.normalImpulse + lambda, 0.0f);
            lambda = newImpulse - cp.normalImpulse;
            const ktVec2 P = lambda * n;
            v1 -= im1 * P;
            w1 -= iI1 * cross(cp.arm1, P);
            v2 += im2 * P;
            w2 += iI2 * cross(cp.arm2, P);
            cp.normalImpulse = newImpulse;
        } else {
            ktConstraintPoint& cpA = c.points[0];
            ktConstraintPoint& cpB = c.points[1];
            const ktVec2 a(cpA.normalImpulse, cpB.normalImpulse);
            const ktVec2 dvA = v2 + cross(w2, cpA.arm2) - v1 - cross(w1, cpA.arm1);
            const ktVec2 dvB = v2 + cross(w2, cpB.arm2) - v1 - cross(w1, cpB.arm1);
            const ktVec2 b = ktVec2(dot(dvA, n) - cpA.bias, dot(dvB, n) - cpB.bias) - mul(c.blockMatrix, a);
            const float k12 = c.blockMatrix.col1.y;

            ktVec2 x;
            bool solved = false;
            x = -mul(c.blockInverse, b);
            if (x.x >= 0.0f && x.y >= 0.0f) {
                solved = true;
            } else {
                x = ktVec2(-cpA.normalMass * b.x, 0.0f);
                if (x.x >= 0.0f && k12 * x.x + b.y >= 0.0f) {
                    solved = true;
                } else {
                    x = ktVec2(0.0f, -cpB.normalMass * b.y);
                    if (x.y >= 0.0f && k12 * x.y + b.x >= 0.0f) {
                        solved = true;
                    } else {
                        x = ktVec2();
                        solved = b.x >= 0.0f && b.y >= 0.0f;
                    }
                }
            }
            if (solved) {
                const ktVec2 d = x - a;
                const ktVec2 PA = d.x * n, PB = d.y * n;
                v1 -= im1 * (PA + PB);
                w1 -= iI1 * (cross(cpA.arm1, PA) + cross(cpB.arm1, PB));
                v2 += im2 * (PA + PB);
                w2 += iI2 * (cross(cpA.arm2, PA) + cross(cpB.arm2, PB));
                cpA.normalImpulse = x.x;
                cpB.normalImpulse = x.y;
            }
        }

        for (int32_t j = 0; j < c.pointCount; ++j) {
            ktConstraintPoint& cp = c.points[j];
            const ktVec2 dv = v2 + cross(w2, cp.arm2) - v1 - cross(w1, cp.arm1);
            float lambda = -cp.tangentMass * dot(dv, t);
            const float limit = c.friction * cp.normalImpulse;
            const float newImpulse = clamp(cp.tangentImpulse + lambda, -limit, limit);
            lambda = newImpulse - cp.tangentImpulse;
            const ktVec2 P = lambda * t;
            v1 -= im1 * P;
            w1 -= iI1 * cross(cp.arm1, P);
            v2 += im2 * P;
            w2 += iI2 * cross(cp.arm2, P);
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
            const float impulse = -cp.positionMass * corr;
            const ktVec2 P = impulse * n;

            b1->sweep.c -= im1 * P;
            b1->sweep.a -= iI1 * cross(arm1, P);
            b1->updateTransformFromSweep();
            b2->sweep.c += im2 * P;
            b2->sweep.a += iI2 * cross(arm2, P);
            b2->updateTransformFromSweep();
        }
    }
    return minSeparation >= minAllowedSeparation;
}

} // namespace kinetra
