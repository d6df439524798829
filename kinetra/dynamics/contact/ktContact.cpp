/*
 * Holds the part of a contact that does not depend on the shape types. update() runs the
 * subclass's evaluate(), which rebuilds the manifold and may report through the helpers here, then
 * compares the old and new manifoldCount to see whether touching ended. The reporting helpers
 * compare the new manifold with a copy of the old one, so that copy must be taken before the
 * rebuild.
 */
#include "kinetra/dynamics/contact/ktContact.hpp"

#include "kinetra/collision/shapes/ktShape.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

namespace {

// Keys are handed out in sequence; a 32-bit counter repeats only after
// 2^32 creations, far beyond the number of contacts alive at once.
uint32_t nextContactKey() {
    static uint32_t counter = 0;
    // Incremented before use, so the first key is 1 and differs from the field's default of 0.
    return ++counter;
}

} // namespace

ktContact::ktContact(ktShape* shape1, ktShape* shape2)
    : flags(shape1->isSensor() || shape2->isSensor() ? nonSolidFlag : 0u),
      shape1(shape1),
      shape2(shape2),
      body1(shape1->body),
      body2(shape2->body),
      key(nextContactKey()) {}

void ktContact::update(ktContactListener* listener) {
    int32_t oldCount = manifoldCount;
    evaluate(listener);
    // A particle has no body, so the code below would dereference null. Checking shape2 is enough
    // because the factory puts the particle second.
    if (shape2->type == fluidParticleShape) return;

    // One of the bodies may be asleep, and it has to move again once its support is gone.
    if (manifoldCount == 0 && oldCount > 0) {
        body1->wakeUp();
        body2->wakeUp();
    }
    // Only a pair of moving bodies, neither of them a bullet, gets slowFlag.
    if (body1->isBullet() || body1->isStatic || body2->isStatic || body2->isBullet())
        flags &= ~uint32_t(slowFlag);
    else
        flags |= slowFlag;
}

ktContactPoint ktContact::makeContactPoint(const ktManifoldPoint& mp, const ktVec2& normal) const {
    ktContactPoint cp;
    cp.shape1 = shape1;
    cp.shape2 = shape2;
    cp.friction = mixFriction(shape1->friction, shape2->friction);
    cp.restitution = mixRestitution(shape1->restitution, shape2->restitution);
    cp.position = body1->getWorldPoint(mp.localPoint1);
    // Velocity of body2 relative to body1, each taken at its own local copy of the point.
    cp.velocity = body2->getVelocityAtLocalPoint(mp.localPoint2) - body1->getVelocityAtLocalPoint(mp.localPoint1);
    cp.normal = normal;
    cp.separation = mp.separation;
    cp.id = mp.id;
    return cp;
}

void ktContact::reportSinglePointTo(ktContactListener& listener, const ktManifold& m0) {
    if (manifold.pointCount > 0) {
        const ktManifoldPoint& mp = manifold.points[0];
        if (carrySinglePoint(m0))
            listener.onContactPersisted(makeContactPoint(mp, manifold.normal));
        else
            listener.onContactAdded(makeContactPoint(mp, manifold.normal));
        manifoldCount = 1;
        return;
    }
    manifoldCount = 0;
    // Built from m0, as the new manifold has no point left to describe.
    if (m0.pointCount > 0) listener.onContactRemoved(makeContactPoint(m0.points[0], m0.normal));
}

void ktContact::reportMatchedPointsTo(ktContactListener& listener, const ktManifold& m0) {
    // Marks old points already paired, so each is used once even when keys repeat. Old keys 3, 5
    // and new keys 5, 7 report 5 as persisted, 7 as added and 3 as removed.
    bool persisted[2] = {false, false};
    for (int32_t i = 0; i < manifold.pointCount; ++i) {
        ktManifoldPoint& mp = manifold.points[i];
        if (carryImpulses(mp, m0, persisted))
            listener.onContactPersisted(makeContactPoint(mp, manifold.normal));
        else
            listener.onContactAdded(makeContactPoint(mp, manifold.normal));
    }
    // Counts manifolds, not points: two points still give 1.
    manifoldCount = manifold.pointCount > 0 ? 1 : 0;
    for (int32_t j = 0; j < m0.pointCount; ++j) {
        if (!persisted[j]) listener.onContactRemoved(makeContactPoint(m0.points[j], m0.normal));
    }
}

} // namespace kinetra
