#include "kinetra/dynamics/contact/ktContactSolver.hpp"

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>

#include <emmintrin.h>

#include "kinetra/collision/shapes/ktShape.hpp"
#include "kinetra/common/ktLanes.hpp"
#include "kinetra/dynamics/contact/ktContact.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "kinetra/dynamics/ktWorldCallbacks.hpp"

namespace kinetra {

namespace {

// Success threshold of the position correction: -1.5 linearSlop.
constexpr float minAllowedSeparation = -1.5f * linearSlop;

ktVec2 tangentOf(ktVec2 n) { return ktVec2(n.y, -n.x); }

// A body's velocities as (x, y, w, 0), a direction (x, y) with an arm cross
// in the third lane.
ktLanes lanesOf(const ktBodyVelocity& velocity) { return _mm_load_ps(&velocity.v.x); }
void store(ktBodyVelocity& velocity, ktLanes lanes) { _mm_store_ps(&velocity.v.x, lanes); }
ktLanes lanesOf(ktVec2 direction, float third) { return ktLanes{direction.x, direction.y, third, 0.0f}; }

// The lanes (a[i0], a[i1], a[i2], a[i3]), by one non-destructive shuffle.
template <int i0, int i1, int i2, int i3>
ktLanes shuffleLanes(ktLanes a) {
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(a), _MM_SHUFFLE(i3, i2, i1, i0)));
}

// (a, b, c, d) to (a, a, b, b), (c, c, d, d) and (c, d, c, d).
ktLanes lowPairs(ktLanes l) { return shuffleLanes<0, 0, 1, 1>(l); }
ktLanes highPairs(ktLanes l) { return shuffleLanes<2, 2, 3, 3>(l); }
ktLanes upperHalf(ktLanes l) { return shuffleLanes<2, 3, 2, 3>(l); }

// The set-up stores a point's two arms, and takes both local points, in one go.
static_assert(sizeof(ktContactConstraintRest::Point) == 4 * sizeof(float));
static_assert(offsetof(ktConstraintPoint, tangentMass) == offsetof(ktConstraintPoint, normalMass) + sizeof(float));
static_assert(offsetof(ktManifoldPoint, localPoint2) == offsetof(ktManifoldPoint, localPoint1) + sizeof(ktVec2));

// Two floats in lanes 0 and 1, zeros above.
ktLanes loadTwo(const float* values) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values)));
}

void storeTwo(float* out, ktLanes lanes) { std::memcpy(out, &lanes, 2 * sizeof(float)); }

// Lanes (low[0], low[1], high[0], high[1]), by one load and one merge.
ktLanes loadPair(const float* low, const float* high) {
    return _mm_loadh_pi(loadTwo(low), reinterpret_cast<const __m64*>(high));
}

// A body's (mass, invMass, I, invI) to (invMass, invMass, invI, 0).
ktLanes massLanesOf(ktLanes body) {
    const ktLanes high = _mm_unpackhi_ps(body, _mm_setzero_ps()); // (I, 0, invI, 0)
    return _mm_shuffle_ps(body, high, _MM_SHUFFLE(3, 2, 1, 1));
}

} // namespace

ktContactSolver::ktContactSolver(const ktTimeStep& timeStep, ktContact* const* contacts, int32_t contactCount) {
    reset(timeStep, contacts, contactCount);
}

void ktContactSolver::addVelocityOf(ktBody* body) {
    if (holdsVelocityOf(body)) return;
    body->solverIndex = static_cast<int32_t>(bodies_.size());
    bodies_.push_back(body);
}

bool ktContactSolver::holdsVelocityOf(const ktBody* body) const {
    const int32_t index = body->solverIndex;
    return index >= 0 && index < static_cast<int32_t>(bodies_.size()) && bodies_[static_cast<size_t>(index)] == body;
}

void ktContactSolver::loadVelocities() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        velocities_[i].v = bodies_[i]->linearVelocity;
        velocities_[i].w = bodies_[i]->angularVelocity;
    }
}

void ktContactSolver::saveVelocities() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        bodies_[i]->linearVelocity = velocities_[i].v;
        bodies_[i]->angularVelocity = velocities_[i].w;
    }
}

KT_HOT_CLONES void ktContactSolver::reset(const ktTimeStep& timeStep, ktContact* const* contacts, int32_t contactCount,
                                          ktBody* const* bodies, int32_t bodyCount) {
    step = timeStep;
    // A contact makes at most one constraint, from its one manifold. Every
    // field a constraint's solve reads is written below; no clearing first.
    if (constraints.size() < static_cast<size_t>(contactCount)) {
        constraints.resize(static_cast<size_t>(contactCount));
        rest_.resize(static_cast<size_t>(contactCount));
        positionConstraints_.resize(static_cast<size_t>(contactCount));
    }
    bodies_.clear();
    if (bodies) {
        bodies_.assign(bodies, bodies + bodyCount);
        for (int32_t i = 0; i < bodyCount; ++i) bodies[i]->solverIndex = i;
    } else {
        for (int32_t i = 0; i < contactCount; ++i) {
            if (contacts[i]->manifoldCount == 0) continue;
            addVelocityOf(contacts[i]->body1);
            addVelocityOf(contacts[i]->body2);
        }
    }
    if (velocities_.size() < bodies_.size()) velocities_.resize(bodies_.size());

    // Here and above, a contact's fields rather than its getters: nothing
    // overrides them.
    int32_t next = 0;
    for (int32_t i = 0; i < contactCount; ++i) {
        ktContact* contact = contacts[i];
        if (contact->manifoldCount == 0) continue;
        ktShape* shape1 = contact->shape1;
        ktShape* shape2 = contact->shape2;
        ktBody* b1 = contact->body1;
        ktBody* b2 = contact->body2;
        const float im1 = b1->invMass, iI1 = b1->invI;
        const float im2 = b2->invMass, iI2 = b2->invI;
        const ktMatrix22& R1 = b1->transform.R;
        const ktMatrix22& R2 = b2->transform.R;

        ktManifold& manifold = contact->manifold;
        ktContactConstraintRest& r = rest_[static_cast<size_t>(next)];
        PositionConstraint& pc = positionConstraints_[static_cast<size_t>(next)];
        ktContactConstraint& c = constraints[static_cast<size_t>(next++)];
        r.manifold = &manifold;
        pc.index1 = b1->solverIndex;
        pc.index2 = b2->solverIndex;
        pc.static1 = b1->isStatic;
        pc.static2 = b2->isStatic;
        // The bodies' (mass, invMass, I, invI), declared side by side, and
        // their products m im, m iI: 1 for a dynamic body, 0 for a static one.
        assert(&b1->invMass == &b1->mass + 1 && &b1->I == &b1->mass + 2 && &b1->invI == &b1->mass + 3);
        const ktLanes body1 = loadLanes(&b1->mass), body2 = loadLanes(&b2->mass);
        const ktLanes masses12 = _mm_shuffle_ps(body1, body2, _MM_SHUFFLE(0, 0, 0, 0));
        const ktLanes invMasses12 = _mm_shuffle_ps(body1, body2, _MM_SHUFFLE(1, 1, 1, 1));
        const ktLanes invInertias12 = _mm_shuffle_ps(body1, body2, _MM_SHUFFLE(3, 3, 3, 3));
        const ktLanes scaledMasses = masses12 * invMasses12;     // (sm1, sm1, sm2, sm2)
        const ktLanes scaledInertias = masses12 * invInertias12; // (si1, si1, si2, si2)
        storeLanes(pc.normalTwice, _mm_movelh_ps(loadTwo(&manifold.normal.x), loadTwo(&manifold.normal.x)));
        storeLanes(pc.massLanes, _mm_xor_ps(scaledMasses, ktLanes{-0.0f, -0.0f, 0.0f, 0.0f}));
        storeLanes(pc.inertiaLanes,
                   _mm_xor_ps(_mm_and_ps(scaledInertias, _mm_castsi128_ps(_mm_setr_epi32(-1, 0, -1, 0))),
                              ktLanes{-0.0f, 0.0f, 0.0f, 0.0f}));
        // An island holds both bodies of each of its contacts.
        assert(holdsVelocityOf(b1) && holdsVelocityOf(b2));
        c.velocity1 = &velocities_[static_cast<size_t>(b1->solverIndex)];
        c.velocity2 = &velocities_[static_cast<size_t>(b2->solverIndex)];
        c.pointCount = manifold.pointCount;
        c.friction = mixFriction(shape1->friction, shape2->friction);
        c.restitution = mixRestitution(shape1->restitution, shape2->restitution);
        storeLanes(c.massLanes1, massLanesOf(body1));
        storeLanes(c.massLanes2, massLanesOf(body2));

        // Without restitution the bounce bias -0 * vRel is +0 for any finite
        // approach speed (velocities are bounded), the bias it starts from.
        const bool bounces = std::bit_cast<uint32_t>(c.restitution) != 0;
        const ktVec2 n = manifold.normal;
        const ktVec2 t = tangentOf(n);
        storeLanes(c.normalOne, lanesOf(n, 1.0f));
        // Per point, side by side: the arms, their crosses with the normal and
        // the tangent (rn1, rn2, rt1, rt2), and the normal, tangent and
        // position masses as 1 / (im1 + im2 + iI1 r1 r1 + iI2 r2 r2) with
        // the position correction's scaled masses in the third lane.
        const ktLanes centers = _mm_movelh_ps(loadTwo(&b1->sweep.localCenter.x), loadTwo(&b2->sweep.localCenter.x));
        const ktLanes rotation1 = loadLanes(&R1.col1.x), rotation2 = loadLanes(&R2.col1.x);
        const ktLanes ntY = {n.y, n.y, t.y, t.y}, ntX = {n.x, n.x, t.x, t.x};
        const ktLanes N = loadTwo(&manifold.normal.x), T = {t.x, t.y, 0.0f, 0.0f};
        // Lane 3 of these is not read.
        const ktLanes massSum = _mm_shuffle_ps(invMasses12, scaledMasses, _MM_SHUFFLE(0, 0, 0, 0)) +
                                _mm_shuffle_ps(invMasses12, scaledMasses, _MM_SHUFFLE(2, 2, 2, 2));
        const ktLanes inertia1 = _mm_shuffle_ps(invInertias12, scaledInertias, _MM_SHUFFLE(0, 0, 0, 0));
        const ktLanes inertia2 = _mm_shuffle_ps(invInertias12, scaledInertias, _MM_SHUFFLE(2, 2, 2, 2));
        float normalDenominator[2] = {};
        for (int32_t j = 0; j < c.pointCount; ++j) {
            const ktManifoldPoint& mp = manifold.points[j];
            ktConstraintPoint& cp = c.points[j];
            PositionConstraint::Point& pp = pc.points[j];
            cp.normalImpulse = mp.normalImpulse;
            cp.tangentImpulse = mp.tangentImpulse;
            pp.separation = mp.separation;
            // localArm = localPoint - localCenter; arm = mul(R, localArm)
            const ktLanes L = loadLanes(&mp.localPoint1.x) - centers;
            storeLanes(&pp.localArm1, L);
            ktLanes arm1 = rotation1 * lowPairs(L), arm2 = rotation2 * highPairs(L);
            arm1 += upperHalf(arm1);
            arm2 += upperHalf(arm2);
            const ktLanes arms = __builtin_shufflevector(arm1, arm2, 0, 1, 4, 5);
            storeLanes(&r.points[j], arms);

            // cross(arm, d) = arm.x d.y - arm.y d.x: (rn1, rn2, rt1, rt2)
            const ktLanes crosses = shuffleLanes<0, 2, 0, 2>(arms) * ntY - shuffleLanes<1, 3, 1, 3>(arms) * ntX;
            const ktLanes r1 = shuffleLanes<0, 2, 0, 0>(crosses);
            const ktLanes r2 = shuffleLanes<1, 3, 1, 1>(crosses);
            const ktLanes denominators = massSum + inertia1 * r1 * r1 + inertia2 * r2 * r2;
            const ktLanes masses = broadcast(1.0f) / denominators; // lane 3 unused
            normalDenominator[j] = denominators[0];
            std::memcpy(&cp.normalMass, &masses, 2 * sizeof(float)); // and tangentMass
            pp.negatedMass = -masses[2];
            storeLanes(cp.normalArms, __builtin_shufflevector(N, crosses, 0, 1, 4, 5));
            storeLanes(cp.tangentArms, __builtin_shufflevector(T, crosses, 0, 1, 6, 7));

            cp.bias = 0.0f;
            if (pp.separation > 0.0f) {
                cp.bias = -step.inverseDt * pp.separation;
            } else if (bounces) {
                const ktVec2 a1(arms[0], arms[1]), a2(arms[2], arms[3]);
                const float vRel = dot(n, b2->linearVelocity + cross(b2->angularVelocity, a2) - b1->linearVelocity -
                                              cross(b1->angularVelocity, a1));
                if (vRel < -bounceThreshold) cp.bias = -c.restitution * vRel;
            }
        }

        if (c.pointCount == 2) {
            const ktConstraintPoint& A = c.points[0];
            const ktConstraintPoint& B = c.points[1];
            const float k11 = normalDenominator[0];
            const float k22 = normalDenominator[1];
            const float k12 = im1 + im2 + iI1 * A.rn1() * B.rn1() + iI2 * A.rn2() * B.rn2();
            const float det = k11 * k22 - k12 * k12;
            if (k11 * k11 < maxBlockCondition * det) {
                const float inv = 1.0f / det;
                storeLanes(c.blockLanes, ktLanes{k11, k12, k12, k22});
                storeLanes(c.inverseLanes, ktLanes{inv * k22, -inv * k12, -inv * k12, inv * k11});
                storeLanes(c.blockState, ktLanes{A.bias, B.bias, A.normalImpulse, B.normalImpulse});
            } else {
                // Nearly redundant points: solve the first one alone.
                c.pointCount = 1;
            }
        }
        pc.pointCount = c.pointCount;
    }
    constraintCount = next;
}

namespace {

template <int i>
ktLanes broadcastLane(ktLanes a) {
    return shuffleLanes<i, i, i, i>(a);
}

// Four floats from a 16-byte aligned address: the constraints' lane
// fields, which arithmetic can then read straight from memory.
ktLanes loadAligned(const float* values) { return _mm_load_ps(values); }

// Lane i of a on its own.
template <int i>
float lane(ktLanes a) {
    if constexpr (i == 0) return _mm_cvtss_f32(a);
    return _mm_cvtss_f32(shuffleLanes<i, i, i, i>(a));
}

// The velocities of a constraint's two bodies while the pass works on them,
// with the bodies' mass lanes.
struct PairVelocities {
    ktLanes V1, V2;
    ktLanes M1, M2;

    // The relative velocity of a point along a direction d, for the point's
    // J = (d.x, d.y, r1, r2) with r1, r2 its arms' crosses with d:
    // dot(v2 + w2 x arm2 - v1 - w1 x arm1, d) = dot(v2 - v1, d) + w2 r2 - w1 r1.
    float along(const float* J) const {
        const ktLanes P = (V2 - V1) * loadAligned(J);
        const float dv = _mm_cvtss_f32(_mm_add_ss(P, shuffleLanes<1, 1, 1, 1>(P)));
        return dv + lane<2>(V2) * J[3] - lane<2>(V1) * J[2];
    }

    // An impulse lambda along the same J: (v1, w1) -= ((im1, iI1) * lambda) * (d, r1),
    // (v2, w2) += ((im2, iI2) * lambda) * (d, r2). The fourth lanes add zero
    // times the other cross.
    void apply(const float* J, float lambda) {
        const ktLanes D = loadAligned(J);
        const ktLanes L = broadcast(lambda);
        V1 -= (M1 * L) * D;
        V2 += (M2 * L) * _mm_shuffle_ps(D, D, _MM_SHUFFLE(2, 3, 1, 0));
    }
};

// The normal impulse of a single point. The relative velocity is along()'s
// sum spelt with scalar lane adds, which compiles to fewer register copies
// on this path (and more on the friction's).
void solveNormal(PairVelocities& p, ktConstraintPoint& cp) {
    const ktLanes P = (p.V2 - p.V1) * loadAligned(cp.normalArms);
    const float vn = (lane<0>(P) + lane<1>(P)) + lane<2>(p.V2) * cp.rn2() - lane<2>(p.V1) * cp.rn1();
    // maxss(x, 0) is x > 0 ? x : 0, as ktMax(x, 0), in one instruction.
    const float newImpulse =
        _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(cp.normalImpulse - cp.normalMass * (vn - cp.bias)), _mm_setzero_ps()));
    p.apply(cp.normalArms, newImpulse - cp.normalImpulse);
    cp.normalImpulse = newImpulse;
}

// The normal impulses of two points as a block when the first of the four
// complementarity cases, both points pushing, fails: the other three from
// b = (vnA - biasA, vnB - biasB) - K a, in order. False when none holds.
bool solveBlockEdge(const ktContactConstraint& c, float bx, float by, ktLanes& x) {
    const float k12 = c.blockLanes[1];
    float xx = -c.points[0].normalMass * bx;
    float xy = 0.0f;
    if (!(xx >= 0.0f && k12 * xx + by >= 0.0f)) {
        xx = 0.0f;
        xy = -c.points[1].normalMass * by;
        if (!(xy >= 0.0f && k12 * xy + bx >= 0.0f)) {
            xy = 0.0f;
            if (!(bx >= 0.0f && by >= 0.0f)) return false;
        }
    }
    x = _mm_unpacklo_ps(_mm_set_ss(xx), _mm_set_ss(xy));
    return true;
}

// The normal impulses of two points as a block, in lanes 0 and 1: for the
// old impulses a, b = (vn - bias) - K a and the new ones x = -K^-1 b, so that
// K x = K a - (vn - bias). The impulses are written to blockState, and with
// writePoints also to the points.
// Always inlined: as a call, the pair's velocities would go through memory.
template <bool writePoints>
[[gnu::always_inline]] inline void solveBlock(PairVelocities& p, ktContactConstraint& c) {
    ktConstraintPoint& cpA = c.points[0];
    ktConstraintPoint& cpB = c.points[1];
    const ktLanes JA = loadAligned(cpA.normalArms), JB = loadAligned(cpB.normalArms);
    const ktLanes P = (p.V2 - p.V1) * JA;
    const ktLanes dvn = broadcast(lane<0>(P) + lane<1>(P));
    // (w1, w1, w2, w2) (rnA1, rnB1, rnA2, rnB2), and vn = (dvn + w2 rn2) - w1 rn1 per point.
    const ktLanes WR = _mm_shuffle_ps(p.V1, p.V2, _MM_SHUFFLE(2, 2, 2, 2)) * _mm_unpackhi_ps(JA, JB);
    const ktLanes vn = (dvn + _mm_movehl_ps(WR, WR)) - WR;
    // K a = (k11 ax + k12 ay, k12 ax + k22 ay) from (k11, k12, k12, k22) (ax, ax, ay, ay).
    const ktLanes state = loadAligned(c.blockState);
    const ktLanes a = _mm_movehl_ps(state, state);
    const ktLanes KA = loadAligned(c.blockLanes) * _mm_unpacklo_ps(a, a);
    const ktLanes b = (vn - state) - (KA + _mm_movehl_ps(KA, KA));
    // -K^-1 b likewise from the inverse's columns.
    const ktLanes IB = loadAligned(c.inverseLanes) * _mm_unpacklo_ps(b, b);
    ktLanes x = -(IB + _mm_movehl_ps(IB, IB));
    if ((_mm_movemask_ps(_mm_cmpge_ps(x, _mm_setzero_ps())) & 3) != 3 && !solveBlockEdge(c, lane<0>(b), lane<1>(b), x))
        return;

    // v -= (im1 (dx + dy)) n; w -= iI1 (dx rnA1 + dy rnB1), the third lane
    // of normalOne multiplying by 1. Lanes 2 and 3 of
    // dx (nA, rnA1, rnA2) + dy (nB, rnB1, rnB2) are those sums of both
    // bodies; lanes 0 and 1 take dx + dy.
    const ktLanes d = x - a;
    const ktLanes S = _mm_add_ss(d, shuffleLanes<1, 1, 1, 1>(d));
    const ktLanes R = broadcastLane<0>(d) * JA + broadcastLane<1>(d) * JB;
    const ktLanes U1 = _mm_shuffle_ps(S, R, _MM_SHUFFLE(3, 2, 0, 0));
    const ktLanes U2 = _mm_shuffle_ps(S, R, _MM_SHUFFLE(2, 3, 0, 0));
    const ktLanes N1 = loadAligned(c.normalOne);
    p.V1 -= (p.M1 * U1) * N1;
    p.V2 += (p.M2 * U2) * N1;
    storeTwo(&c.blockState[2], x);
    if constexpr (writePoints) {
        cpA.normalImpulse = lane<0>(x);
        cpB.normalImpulse = lane<1>(x);
    }
}

// The friction impulse of a point, within friction times its normal impulse.
void solveFriction(PairVelocities& p, ktConstraintPoint& cp, float friction, float normalImpulse) {
    const float vt = p.along(cp.tangentArms);
    const float limit = friction * normalImpulse;
    const float newImpulse = clamp(cp.tangentImpulse - cp.tangentMass * vt, -limit, limit);
    p.apply(cp.tangentArms, newImpulse - cp.tangentImpulse);
    cp.tangentImpulse = newImpulse;
}

// A point's stored impulses scaled by the step ratio, P = pn n + pt t, and
// (v1, w1) -= (im1, iI1) (P, cross(arm1, P)), (v2, w2) += (im2, iI2) (P, cross(arm2, P)).
void warmStartPoint(PairVelocities& p, ktConstraintPoint& cp, const ktContactConstraintRest::Point& arms,
                    ktLanes ratio) {
    const ktLanes I = loadTwo(&cp.normalImpulse) * ratio;
    storeTwo(&cp.normalImpulse, I);
    const ktLanes P =
        broadcastLane<0>(I) * loadAligned(cp.normalArms) + broadcastLane<1>(I) * loadAligned(cp.tangentArms);
    // (a1.x P.y, a1.y P.x, a2.x P.y, a2.y P.x) less itself with neighbours swapped:
    // the crosses in lanes 0 and 2.
    const ktLanes X = loadLanes(&arms.arm1.x) * shuffleLanes<1, 0, 1, 0>(P);
    const ktLanes C = X - shuffleLanes<1, 0, 3, 2>(X);
    const ktLanes Q = _mm_shuffle_ps(P, C, _MM_SHUFFLE(2, 0, 1, 0));
    p.V1 -= p.M1 * Q;
    p.V2 += p.M2 * shuffleLanes<0, 1, 3, 2>(Q);
}

} // namespace

void ktContactSolver::warmStart(const ktTimeStep& warmStep) {
    if (!warmStep.warmStarting) {
        for (int32_t i = 0; i < constraintCount; ++i) {
            ktContactConstraint& c = constraints[static_cast<size_t>(i)];
            for (int32_t j = 0; j < c.pointCount; ++j) {
                c.points[j].normalImpulse = 0.0f;
                c.points[j].tangentImpulse = 0.0f;
                c.blockState[2 + j] = 0.0f;
            }
        }
        return;
    }
    if (constraintCount == 0) return;
    loadVelocities();
    warmStartPass(warmStep.dtRatio);
    saveVelocities();
}

void ktContactSolver::warmStartAndSolveVelocities(const ktTimeStep& warmStep, int32_t iterations) {
    if (!warmStep.warmStarting || constraintCount == 0) {
        warmStart(warmStep);
        solveVelocities(iterations);
        return;
    }
    loadVelocities();
    warmStartPass(warmStep.dtRatio);
    solveVelocityPasses(iterations);
    saveVelocities();
}

KT_HOT_CLONES void ktContactSolver::warmStartPass(float dtRatio) {
    const ktLanes ratio = broadcast(dtRatio);
    const ktContactConstraintRest* rest = rest_.data();
    ktContactConstraint* const end = constraints.data() + constraintCount;
    for (ktContactConstraint* cc = constraints.data(); cc != end; ++cc, ++rest) {
        ktContactConstraint& c = *cc;
        const ktContactConstraintRest& r = *rest;
        PairVelocities p{lanesOf(*c.velocity1), lanesOf(*c.velocity2), loadAligned(c.massLanes1),
                         loadAligned(c.massLanes2)};
        warmStartPoint(p, c.points[0], r.points[0], ratio);
        if (c.pointCount == 2) {
            warmStartPoint(p, c.points[1], r.points[1], ratio);
            c.blockState[2] = c.points[0].normalImpulse;
            c.blockState[3] = c.points[1].normalImpulse;
        }
        store(*c.velocity1, p.V1);
        store(*c.velocity2, p.V2);
    }
}

void ktContactSolver::solveVelocities() { solveVelocities(1); }

void ktContactSolver::solveVelocities(int32_t iterations) {
    if (iterations <= 0 || constraintCount == 0) return;
    loadVelocities();
    solveVelocityPasses(iterations);
    saveVelocities();
}

void ktContactSolver::solveVelocityPasses(int32_t iterations) {
    if (iterations <= 0) return;
    for (int32_t it = 1; it < iterations; ++it) solveVelocityPass();
    solveLastVelocityPass();
}

namespace {

// One Gauss-Seidel pass: per constraint the normal impulses, then friction
// point by point, each seeing the velocities as updated so far.
template <bool lastPass>
[[gnu::always_inline]] inline void solveConstraints(ktContactConstraint* begin, ktContactConstraint* end) {
    for (ktContactConstraint* cc = begin; cc != end; ++cc) {
        ktContactConstraint& c = *cc;
        // Held here: the velocity stores may alias the constraint, which
        // would otherwise be read again for the second pointer.
        ktBodyVelocity* const velocity1 = c.velocity1;
        ktBodyVelocity* const velocity2 = c.velocity2;
        PairVelocities p{lanesOf(*velocity1), lanesOf(*velocity2), loadAligned(c.massLanes1),
                         loadAligned(c.massLanes2)};
        if (c.pointCount == 1) {
            solveNormal(p, c.points[0]);
            solveFriction(p, c.points[0], c.friction, c.points[0].normalImpulse);
        } else {
            solveBlock<lastPass>(p, c);
            solveFriction(p, c.points[0], c.friction, c.blockState[2]);
            solveFriction(p, c.points[1], c.friction, c.blockState[3]);
        }
        store(*velocity1, p.V1);
        store(*velocity2, p.V2);
    }
}

} // namespace

KT_HOT_CLONES void ktContactSolver::solveVelocityPass() {
    solveConstraints<false>(constraints.data(), constraints.data() + constraintCount);
}

KT_HOT_CLONES void ktContactSolver::solveLastVelocityPass() {
    solveConstraints<true>(constraints.data(), constraints.data() + constraintCount);
}

// The normal and the tangent impulse sit side by side in both records:
// one 8-byte copy per point.
void ktContactSolver::storeImpulses() {
    static_assert(offsetof(ktManifoldPoint, tangentImpulse) == offsetof(ktManifoldPoint, normalImpulse) + 4);
    static_assert(offsetof(ktConstraintPoint, tangentImpulse) == offsetof(ktConstraintPoint, normalImpulse) + 4);
    const ktContactConstraintRest* rest = rest_.data();
    const ktContactConstraint* const end = constraints.data() + constraintCount;
    for (const ktContactConstraint* cc = constraints.data(); cc != end; ++cc, ++rest) {
        const ktContactConstraint& c = *cc;
        ktManifoldPoint* points = rest->manifold->points;
        // A constraint has one or two points, as its manifold.
        std::memcpy(&points[0].normalImpulse, &c.points[0].normalImpulse, 2 * sizeof(float));
        if (c.pointCount == 2) std::memcpy(&points[1].normalImpulse, &c.points[1].normalImpulse, 2 * sizeof(float));
    }
}

bool ktContactSolver::solvePositions(float baumgarte) {
    float minSeparation = 0.0f;
    for (int32_t i = 0; i < constraintCount; ++i) {
        const PositionConstraint& pc = positionConstraints_[static_cast<size_t>(i)];
        ktBody* b1 = bodies_[static_cast<size_t>(pc.index1)];
        ktBody* b2 = bodies_[static_cast<size_t>(pc.index2)];
        const float im1 = -pc.massLanes[0], iI1 = -pc.inertiaLanes[0];
        const float im2 = pc.massLanes[2], iI2 = pc.inertiaLanes[2];
        const ktVec2 n = pc.normal();
        for (int32_t j = 0; j < pc.pointCount; ++j) {
            const PositionConstraint::Point& cp = pc.points[j];
            const ktVec2 arm1 = mul(b1->transform.R, cp.localArm1);
            const ktVec2 arm2 = mul(b2->transform.R, cp.localArm2);
            const ktVec2 p1 = b1->sweep.c + arm1;
            const ktVec2 p2 = b2->sweep.c + arm2;
            const float s = dot(p2 - p1, n) + cp.separation;
            minSeparation = ktMin(minSeparation, s);
            const float corr = baumgarte * clamp(s + linearSlop, -maxPositionCorrection, 0.0f);
            // Within the slop nothing moves.
            if (corr == 0.0f) continue;
            const float impulse = cp.negatedMass * corr;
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

bool ktContactSolver::solvePositions(float baumgarte, int32_t iterations) {
    if (iterations <= 0) return false;
    if (constraintCount == 0) return true;
    if (positions_.size() < bodies_.size()) positions_.resize(bodies_.size());
    for (size_t i = 0; i < bodies_.size(); ++i) {
        const ktBody* b = bodies_[i];
        positions_[i] = Position{b->transform.R, b->sweep.c, b->sweep.a, b->sweep.a};
    }
    bool okay = false;
    for (int32_t it = 0; it < iterations && !okay; ++it) okay = solvePositionPass(baumgarte);
    for (size_t i = 0; i < bodies_.size(); ++i) {
        ktBody* b = bodies_[i];
        if (b->isStatic) continue;
        Position& p = positions_[i];
        b->setPose(p.c, p.a, rotationOf(p));
    }
    return okay;
}

inline void ktContactSolver::rebuildRotation(Position& p) {
    p.R = ktMatrix22::rotation(p.a);
    p.angleOfR = p.a;
}

// solvePositions on the position array. A body takes a new rotation only
// when its angle changed, as ktBody::rotation would, and only when the
// rotation is read next: at its next contact point or at the write-back.
// Both bodies' vectors sit side by side in one set of lanes, (body1, body2);
// each lane takes the scalar formula's operations.
KT_HOT_CLONES bool ktContactSolver::solvePositionPass(float baumgarte) {
    float minSeparation = 0.0f;
    Position* const positions = positions_.data();
    const PositionConstraint* const end = positionConstraints_.data() + constraintCount;
    for (const PositionConstraint* pc = positionConstraints_.data(); pc != end; ++pc) {
        Position& b1 = positions[pc->index1];
        Position& b2 = positions[pc->index2];
        const ktLanes N = loadAligned(pc->normalTwice);
        for (int32_t j = 0; j < pc->pointCount; ++j) {
            const PositionConstraint::Point& cp = pc->points[j];
            const ktMatrix22& R1 = rotationOf(b1);
            const ktMatrix22& R2 = rotationOf(b2);
            // mul(R, arm) = col1 arm.x + col2 arm.y, for both arms at once.
            const ktLanes L = loadLanes(&cp.localArm1.x);
            const ktLanes columns1 = loadPair(&R1.col1.x, &R2.col1.x);
            const ktLanes columns2 = loadPair(&R1.col2.x, &R2.col2.x);
            const ktLanes arms = columns1 * shuffleLanes<0, 0, 2, 2>(L) + columns2 * shuffleLanes<1, 1, 3, 3>(L);
            const ktLanes C = loadPair(&b1.c.x, &b2.c.x);
            // dot(p2 - p1, n) with p = c + arm
            const ktLanes points = C + arms;
            const ktLanes D = (_mm_movehl_ps(points, points) - points) * N;
            const float s = (lane<0>(D) + lane<1>(D)) + cp.separation;
            minSeparation = ktMin(minSeparation, s);
            const float corr = baumgarte * clamp(s + linearSlop, -maxPositionCorrection, 0.0f);
            if (corr == 0.0f) continue;
            const float impulse = cp.negatedMass * corr;
            // P = impulse n twice; c1 -= im1 P, c2 += im2 P.
            const ktLanes P = broadcast(impulse) * N;
            const ktLanes moved = C + loadAligned(pc->massLanes) * P;
            // cross(arm, P) = arm.x P.y - arm.y P.x in lanes 0 and 2, then
            // a1 -= iI1 cross(arm1, P), a2 += iI2 cross(arm2, P).
            const ktLanes X = arms * shuffleLanes<1, 0, 3, 2>(P);
            const ktLanes turns = loadAligned(pc->inertiaLanes) * (X - shuffleLanes<1, 0, 3, 2>(X));
            // A static body (zero scaled inverse masses) does not move.
            if (!pc->static1) {
                storeTwo(&b1.c.x, moved);
                b1.a += lane<0>(turns);
            }
            if (!pc->static2) {
                storeTwo(&b2.c.x, _mm_movehl_ps(moved, moved));
                b2.a += lane<2>(turns);
            }
        }
    }
    return minSeparation >= minAllowedSeparation;
}

} // namespace kinetra
