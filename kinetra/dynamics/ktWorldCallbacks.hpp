#pragma once
// The records through which collision results travel (manifolds, feature
// identifiers, the points and results handed to a contact listener), the
// mixing of material values, and the classes through which the world calls
// the application: contact, destruction and boundary listeners and the
// contact filter.

#include <cmath>
#include <cstdint>

#include "kinetra/common/ktMath.hpp"

namespace kinetra {

class ktShape;
class ktBody;
class ktJoint;

// Stands for the absence of an edge or a vertex in a feature identifier.
inline constexpr int32_t nullFeature = 255;

// Identifies the features that produced a contact point, so that the same
// point can be recognised in the next step.
struct ktContactId {
    int32_t referenceEdge = 0;
    int32_t incidentEdge = 0;
    int32_t incidentVertex = 0;
    int32_t flip = 0;

    // Points are matched across steps by the reference-side word alone.
    int32_t key() const { return referenceEdge; }
};

struct ktManifoldPoint {
    ktVec2 localPoint1;      // in body1 coordinates
    ktVec2 localPoint2;      // in body2 coordinates
    float separation = 0.0f; // negative when penetrating
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
    ktContactId id;
};

// Up to two contact points with a common normal pointing from shape1 to shape2.
struct ktManifold {
    ktManifoldPoint points[2];
    ktVec2 normal;
    int32_t pointCount = 0;
};

// A contact point as a contact listener receives it.
struct ktContactPoint {
    ktShape* shape1 = nullptr;
    ktShape* shape2 = nullptr;
    ktVec2 position; // world position
    ktVec2 velocity; // of body2 relative to body1 at the point
    ktVec2 normal;
    float separation = 0.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
    ktContactId id;
};

// The solver's impulses at a contact point after an island is solved.
struct ktContactResult {
    ktShape* shape1 = nullptr;
    ktShape* shape2 = nullptr;
    ktVec2 position;
    ktVec2 normal;
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
    ktContactId id;
};

// Friction of two touching shapes: the geometric mean.
inline float mixFriction(float friction1, float friction2) { return std::sqrt(friction1 * friction2); }
// Restitution of two touching shapes: the larger one.
inline float mixRestitution(float restitution1, float restitution2) { return ktMax(restitution1, restitution2); }

class ktContactListener {
public:
    virtual ~ktContactListener() = default;
    virtual void onContactAdded(ktContactPoint point) = 0;
    virtual void onContactPersisted(ktContactPoint point) = 0;
    virtual void onContactRemoved(ktContactPoint point) = 0;
    virtual void onContactResult(ktContactResult result) = 0;
};

class ktDestructionListener {
public:
    virtual ~ktDestructionListener() = default;
    virtual void onJointDestroyed(ktJoint* joint) = 0;
    virtual void onShapeDestroyed(ktShape* shape) = 0;
};

class ktBoundaryListener {
public:
    virtual ~ktBoundaryListener() = default;
    virtual void onOutOfBounds(ktBody* body) = 0;
};

// Decides from the shapes' collision filters whether two shapes may collide.
class ktContactFilter {
public:
    virtual ~ktContactFilter() = default;
    // Same non-zero group: collide when the group is positive, never when
    // negative. Otherwise each shape's mask must accept the other's category.
    virtual bool canCollide(const ktShape* shape1, const ktShape* shape2);
    // True for no user data; otherwise canCollide(userData as a shape, shape).
    virtual bool canRayHit(const void* userData, const ktShape* shape);
};

} // namespace kinetra
