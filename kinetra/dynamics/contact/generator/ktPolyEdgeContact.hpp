#pragma once
// Contact of a polygon (shape1) and an edge (shape2),
// with the edge's own routine that respects the chain's corners.

#include "kinetra/dynamics/contact/ktContact.hpp"

namespace kinetra {

class ktEdge;
class ktPolygon;

class ktPolyEdgeContact : public ktContact {
public:
    ktPolyEdgeContact(ktShape* shape1, ktShape* shape2) : ktContact(shape1, shape2) {}
    static ktContact* create(ktShape* shape1, ktShape* shape2) { return new ktPolyEdgeContact(shape1, shape2); }

    void evaluate(ktContactListener* listener) override;

    // Up to two points for the polygon under transform1 and the edge under transform2.
    virtual void polygonEdgeManifold(ktManifold& manifold, const ktPolygon* polygon, const ktTransform& transform1,
                                     const ktEdge* edge, const ktTransform& transform2) const;
};

} // namespace kinetra
