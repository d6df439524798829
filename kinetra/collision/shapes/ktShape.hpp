#pragma once
// Collision geometry fixed to a body: the shared base of circles, polygons,
// edges and fluid particles, with its creation record, collision filter,
// mass-properties record and segment-test result.

#include <array>
#include <cstdint>
#include <vector>

#include "kinetra/collision/nbody/ktBroadPhase.hpp"
#include "kinetra/collision/shapes/ktShapeType.hpp"
#include "kinetra/common/ktMath.hpp"

namespace kinetra {

class ktBody;

// Result of a segment test.
enum ktSegmentCollide : int32_t {
    segmentStartsInside = -1, // the segment starts inside; no point or normal
    segmentMiss = 0,
    segmentHit = 1,
};

// Which shapes may collide; interpreted by ktContactFilter.
struct ktCollisionFilter {
    int32_t categoryBits = 1;
    int32_t maskBits = 0xFFFF;
    int32_t groupIndex = 0;
};

// Mass, centre of mass and rotational inertia about the body origin.
struct ktMassProperties {
    float mass = 0.0f;
    ktVec2 center;
    float I = 0.0f;
};

// A segment from p1 to p2; a segment test reports the hit as the fraction
// lambda of the way from p1 to p2.
struct ktSegment {
    ktVec2 p1;
    ktVec2 p2;
};

// Base creation record of every shape; the shape copies what it needs.
class ktShapeDef {
public:
    ktShapeDef() = default;
    virtual ~ktShapeDef() = default;

    // Does nothing here; the polygon definition fills itself with a box.
    virtual void makeBox(float hx, float hy);

    ktShapeType type = undefinedShape;
    void* userData = nullptr;
    float friction = 1.0f;
    float restitution = 0.0f;
    float density = 0.0f;
    bool isSensor = false;
    ktCollisionFilter filter;
};

class ktShape {
public:
    // Builds a circle (type 0) or a polygon (type 1) from its definition;
    // throws zq::core::Exception "Unknown shape type!" for anything else.
    // The caller owns the result.
    static ktShape* create(const ktShapeDef& def);

    virtual ~ktShape() = default;
    ktShape(const ktShape&) = delete;
    ktShape& operator=(const ktShape&) = delete;

    virtual float getSweepRadius() const { return sweepRadius; }
    virtual ktShapeType getType() const { return type; }
    virtual const std::vector<ktTri2>& getVertexCache() const { return vertexCache; }
    virtual bool isSensor() const { return sensor; }

    // Moves the proxy to the box swept between the two transforms; false
    // (proxy left where it was) when the shape has no proxy or the box lies
    // outside the world box.
    // Defined here: no shape class overrides it, so the compiler can run it
    // inline behind a check of the target at the callers.
    virtual bool synchronize(ktBroadPhase* broadPhase, const ktTransform& transform1, const ktTransform& transform2) {
        if (proxyId == nullProxy) return false;
        ktAABB box;
        computeSweptAABB(box, transform1, transform2);
        if (!broadPhase->inRange(box)) return false;
        broadPhase->moveProxy(proxyId, box);
        return true;
    }
    // Replaces an existing proxy by a new one at the transform's box, which
    // ends all its pairs; a shape without a proxy stays without one.
    virtual void recreateProxy(ktBroadPhase* broadPhase, const ktTransform& transform);

    // True when the world point lies inside the shape (outline included).
    virtual bool containsPoint(const ktTransform& transform, const ktVec2& point) const = 0;
    virtual ktSegmentCollide intersectSegment(const ktTransform& transform, float& lambda, ktVec2& normal,
                                              const ktSegment& segment, float maxLambda) const = 0;
    // World box under the transform, also kept in cachedBox (fluid particles ignore the transform).
    virtual void computeAABB(ktAABB& box, const ktTransform& transform) = 0;
    // Sets sweepRadius from the body's centre of mass.
    virtual void computeSweepRadius(const ktVec2& center) = 0;
    virtual void computeSweptAABB(ktAABB& box, const ktTransform& transform1, const ktTransform& transform2) = 0;
    virtual void computeMassProperties(ktMassProperties& massData) = 0;
    virtual void updateVertexCache() {}
    // The shape's centre under its body's current transform.
    virtual ktVec2 getWorldCenter() const = 0;
    // The point of the shape's core farthest along the direction.
    virtual ktVec2 supportPoint(const ktTransform& transform, const ktVec2& direction) const = 0;

    // Gives the shape a proxy when its box lies inside the world box.
    virtual void createProxy(ktBroadPhase* broadPhase, const ktTransform& transform);
    virtual void destroyProxy(ktBroadPhase* broadPhase);

    ktBody* getBody() const { return body; }
    ktShape* getNext() const { return next; }
    void* getUserData() const { return userData; }

    void* userData = nullptr;
    float area = 0.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
    ktShape* next = nullptr;
    ktBody* body = nullptr;
    ktCollisionFilter filter;
    int32_t proxyId = nullProxy;
    // Right x, left x, top y, bottom y of the last computed world box.
    std::array<float, 4> cachedBox{};
    ktShapeType type = undefinedShape;
    float sweepRadius = 0.0f;
    float density = 0.0f;
    bool sensor = false;
    std::vector<ktTri2> vertexCache;

protected:
    // Copies the material, filter, sensor flag and user data of the definition.
    explicit ktShape(const ktShapeDef& def);

    void storeCachedBox(const ktAABB& box);
};

} // namespace kinetra
