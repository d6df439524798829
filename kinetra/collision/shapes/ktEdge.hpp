#pragma once
// Edge chains: each segment of a polyline or closed loop is one ktEdge that
// knows its neighbours and the corners it shares with them. Edges have no
// area or mass, contain no points and are hit by segments from their normal
// side only.

#include <vector>

#include "kinetra/collision/shapes/ktShape.hpp"

namespace kinetra {

class ktEdgeDef : public ktShapeDef {
public:
    ktEdgeDef();

    std::vector<ktVec2> vertices; // the chain's points in body coordinates
    bool isLoop = true;           // the last point connects back to the first
};

class ktEdge : public ktShape {
public:
    // The segment from start to end (body coordinates) with the material of the chain's definition.
    ktEdge(const ktVec2& start, const ktVec2& end, const ktEdgeDef& def);

    bool containsPoint(const ktTransform& transform, const ktVec2& point) const override;
    ktSegmentCollide intersectSegment(const ktTransform& transform, float& lambda, ktVec2& normal,
                                      const ktSegment& segment, float maxLambda) const override;
    void computeAABB(ktAABB& box, const ktTransform& transform) override;
    void computeSweepRadius(const ktVec2& center) override;
    void computeSweptAABB(ktAABB& box, const ktTransform& transform1, const ktTransform& transform2) override;
    void computeMassProperties(ktMassProperties& massData) override;
    ktVec2 getWorldCenter() const override;
    ktVec2 supportPoint(const ktTransform& transform, const ktVec2& direction) const override;

    // Area of the triangle (offset * normal, P1, P2) below the line
    // dot(normal, x) = offset, and its centroid (not written when the segment
    // lies wholly above the line).
    virtual float computeSubmergedArea(const ktVec2& normal, float offset, const ktTransform& transform,
                                       ktVec2& centroid) const;
    virtual float getLength() const { return length; }
    virtual ktVec2 getVertex1() const { return vertex1; }
    virtual ktVec2 getVertex2() const { return vertex2; }
    virtual ktVec2 getCoreVertex1() const { return coreVertex1; }
    virtual ktVec2 getCoreVertex2() const { return coreVertex2; }
    virtual ktVec2 getNormalVector() const { return normal; }
    virtual ktVec2 getDirectionVector() const { return direction; }
    virtual ktVec2 getCorner1Vector() const { return corner1Dir; }
    virtual ktVec2 getCorner2Vector() const { return corner2Dir; }
    virtual bool isCorner1Convex() const { return corner1Convex; }
    virtual bool isCorner2Convex() const { return corner2Convex; }
    virtual ktVec2 getFirstWorldVertex(const ktTransform& transform) const { return mul(transform, coreVertex1); }
    virtual ktEdge* getNextEdge() const { return nextEdge; }
    virtual ktEdge* getPrevEdge() const { return prevEdge; }
    virtual void setPrevEdge(ktEdge* edge, const ktVec2& core, const ktVec2& cornerDir, bool convex);
    virtual void setNextEdge(ktEdge* edge, const ktVec2& core, const ktVec2& cornerDir, bool convex);

    ktVec2 vertex1, vertex2;
    ktVec2 coreVertex1, coreVertex2;
    float length = 0.0f;
    ktVec2 normal;    // (direction.y, -direction.x): right of the direction of travel
    ktVec2 direction; // unit vector from vertex1 to vertex2
    ktVec2 corner1Dir, corner2Dir;
    bool corner1Convex = false, corner2Convex = false;
    // The chain's links (the body's shape list runs through ktShape::next).
    ktEdge* nextEdge = nullptr;
    ktEdge* prevEdge = nullptr;
};

} // namespace kinetra
