#pragma once
// A contact is the record of two shapes whose broad-phase boxes overlap. It
// keeps the manifold of its last evaluation (with the solver's impulses) and
// reports every point to the contact listener as added, persisted or removed.

#include <cstdint>
#include <limits>

#include "kinetra/dynamics/ktWorldCallbacks.hpp"

namespace kinetra {

class ktBody;
class ktShape;
class ktContact;

// The node through which a contact hangs in a body's contact list. Its
// link back is kept in the contact (ktContact::prevEdge1, prevEdge2), so
// that both nodes fit in the contact's first cache line with its flags.
struct ktContactEdge {
    ktBody* other = nullptr; // the other body of the contact
    ktContact* contact = nullptr;
    ktContactEdge* next = nullptr;
};

// Aligned to a cache line: the island search reads the first one only.
class alignas(64) ktContact {
public:
    enum : uint32_t {
        nonSolidFlag = 0x1, // a shape is a sensor
        slowFlag = 0x2,     // left to the discrete step by the time-of-impact pass
        islandFlag = 0x4,   // placed in the island being built
        toiFlag = 0x8,      // toi holds a valid value
    };

    ktContact(ktShape* shape1, ktShape* shape2);
    virtual ~ktContact() = default;
    ktContact(const ktContact&) = delete;
    ktContact& operator=(const ktContact&) = delete;

    virtual int32_t getManifoldCount() const { return manifoldCount; }
    virtual bool isSolid() const { return (flags & nonSolidFlag) == 0; }
    virtual ktShape* getShape1() const { return shape1; }
    virtual ktShape* getShape2() const { return shape2; }
    virtual void setTimeOfImpact(float t) { toi = t; }
    virtual float getTimeOfImpact() const { return toi; }
    // Evaluates, wakes both bodies when touching ended and refreshes slowFlag.
    // The listener may be null: then nothing is reported.
    virtual void update(ktContactListener* listener);
    // Recomputes the manifold and reports its points.
    virtual void evaluate(ktContactListener* listener) = 0;

    ktManifold* getManifold() { return &manifold; }
    const ktManifold* getManifold() const { return &manifold; }
    ktContact* getNext() const { return next; }

    // The listener's record of a manifold point under normal, with the mixed
    // material of the two shapes and the bodies' current state.
    ktContactPoint makeContactPoint(const ktManifoldPoint& point, const ktVec2& normal) const;

    // The vtable pointer, flags, point count and the two list nodes fill the
    // first cache line; the shapes, bodies and manifold the next two, and
    // what only making and destroying contacts read comes last.
    uint32_t flags = 0;
    int32_t manifoldCount = 0;
    ktContactEdge node1; // in body1's list; other = body2
    ktContactEdge node2; // in body2's list; other = body1
    ktShape* shape1 = nullptr;
    ktShape* shape2 = nullptr;
    // The shapes' bodies, which stay the same for the contact's life: a shape
    // changes body only without a proxy, hence without contacts. Null for a
    // fluid particle.
    ktBody* body1 = nullptr;
    ktBody* body2 = nullptr;
    ktManifold manifold;
    uint32_t key = 0; // unique among live contacts
    float toi = std::numeric_limits<float>::quiet_NaN();
    // The contact's place in its manager's array of the contact list.
    int32_t arrayIndex = -1;
    ktContact* prev = nullptr;
    ktContact* next = nullptr;
    // The nodes before node1 and node2 in their lists; null at a list's head.
    ktContactEdge* prevEdge1 = nullptr;
    ktContactEdge* prevEdge2 = nullptr;

protected:
    // Reporting of a routine that yields at most one point: the point
    // persists as long as the manifold keeps one.
    void reportSinglePoint(const ktManifold& oldManifold, ktContactListener* listener) {
        if (listener) {
            reportSinglePointTo(*listener, oldManifold);
            return;
        }
        // Nobody listens: only the impulses are carried over.
        if (manifold.pointCount > 0) carrySinglePoint(oldManifold);
        manifoldCount = manifold.pointCount > 0 ? 1 : 0;
    }
    // The unreported form of reportSinglePoint for a routine that left the
    // impulses of its point as they were: a point that persists keeps them,
    // a new one starts from zero.
    void carrySinglePointInPlace(bool hadPoint) {
        if (manifold.pointCount > 0 && !hadPoint) {
            manifold.points[0].normalImpulse = 0.0f;
            manifold.points[0].tangentImpulse = 0.0f;
        }
        manifoldCount = manifold.pointCount > 0 ? 1 : 0;
    }
    // The unreported form of reportMatchedPoints for a routine that gives all
    // points of a manifold one key and leaves their impulses as they were:
    // matching by key then gives new point i the impulses of old point i when
    // the key stayed and there was one (still in place), zero otherwise.
    void carryMatchedPointsInPlace(int32_t oldCount, int32_t oldKey) {
        const int32_t kept = manifold.points[0].id.key() == oldKey ? oldCount : 0;
        for (int32_t i = kept; i < manifold.pointCount; ++i) {
            manifold.points[i].normalImpulse = 0.0f;
            manifold.points[i].tangentImpulse = 0.0f;
        }
        manifoldCount = manifold.pointCount > 0 ? 1 : 0;
    }
    // Reporting that pairs new points with old ones by identifier key: new
    // points in manifold order (persisted when an unmatched old point has the
    // same key, else added), then the unmatched old points as removed.
    void reportMatchedPoints(const ktManifold& oldManifold, ktContactListener* listener) {
        if (listener) {
            reportMatchedPointsTo(*listener, oldManifold);
            return;
        }
        // Nobody listens: only the impulses are carried over.
        bool persisted[2] = {false, false};
        for (int32_t i = 0; i < manifold.pointCount; ++i) carryImpulses(manifold.points[i], oldManifold, persisted);
        manifoldCount = manifold.pointCount > 0 ? 1 : 0;
    }

private:
    // Gives a new point the impulses of the first old point not yet persisted
    // with the same key, or zero; true when there was one.
    static bool carryImpulses(ktManifoldPoint& mp, const ktManifold& oldManifold, bool (&persisted)[2]) {
        mp.normalImpulse = 0.0f;
        mp.tangentImpulse = 0.0f;
        for (int32_t j = 0; j < oldManifold.pointCount; ++j) {
            const ktManifoldPoint& old = oldManifold.points[j];
            if (persisted[j] || old.id.key() != mp.id.key()) continue;
            persisted[j] = true;
            mp.normalImpulse = old.normalImpulse;
            mp.tangentImpulse = old.tangentImpulse;
            return true;
        }
        return false;
    }
    // The single new point keeps the old point's impulses, or starts from
    // zero; true when there was an old point.
    bool carrySinglePoint(const ktManifold& oldManifold) {
        ktManifoldPoint& mp = manifold.points[0];
        const bool persisted = oldManifold.pointCount > 0;
        mp.normalImpulse = persisted ? oldManifold.points[0].normalImpulse : 0.0f;
        mp.tangentImpulse = persisted ? oldManifold.points[0].tangentImpulse : 0.0f;
        return persisted;
    }
    // reportSinglePoint with a listener.
    void reportSinglePointTo(ktContactListener& listener, const ktManifold& oldManifold);
    // reportMatchedPoints with a listener.
    void reportMatchedPointsTo(ktContactListener& listener, const ktManifold& oldManifold);
};

} // namespace kinetra
