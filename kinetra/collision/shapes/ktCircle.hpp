/*
 * A definition carries the radius and centre, the ktCircle constructor copies them, and the
 * overrides answer the ktShape queries from the shape's own copies.
 */
#pragma once
// Circle shapes and their creation record.

#include "kinetra/collision/shapes/ktShape.hpp"

namespace kinetra {

class ktCircleDef : public ktShapeDef {
public:
    ktCircleDef(float density, float radius);

    ktVec2 localPosition; // centre in body coordinates
    float radius = 0.0f;
};

class ktCircle : public ktShape {
public:
    explicit ktCircle(const ktCircleDef& def);

    bool containsPoint(const ktTransform& transform, const ktVec2& point) const override;
    ktSegmentCollide intersectSegment(const ktTransform& transform, float& lambda, ktVec2& normal,
                                      const ktSegment& segment, float maxLambda) const override;
    void computeAABB(ktAABB& box, const ktTransform& transform) override;
    void computeSweepRadius(const ktVec2& center) override;
    void computeSweptAABB(ktAABB& box, const ktTransform& transform1, const ktTransform& transform2) override;
    void computeMassProperties(ktMassProperties& massData) override;
    ktVec2 getWorldCenter() const override;
    ktVec2 supportPoint(const ktTransform& transform, const ktVec2& direction) const override;

    virtual ktVec2 getLocalPosition() const { return localPosition; }
    virtual float getRadius() const { return radius; }

    ktVec2 localPosition;
    // The constructor derives area from this value and computeMassProperties() does not refresh
    // it, so a later change of radius leaves area as it was while mass, boxes and hit tests follow
    // the new radius.
    float radius = 0.0f;
};

} // namespace kinetra
