#pragma once
// Contact of an edge (shape1) and a circle (shape2),
// with the edge's own routine that respects the chain's corners.

#include "kinetra/dynamics/contact/ktContact.hpp"

namespace kinetra {

class ktEdge;
class ktCircle;

class ktEdgeCircleContact : public ktContact {
public:
    ktEdgeCircleContact(ktShape* shape1, ktShape* shape2) : ktContact(shape1, shape2) {}
    static ktContact* create(ktShape* shape1, ktShape* shape2) { return new ktEdgeCircleContact(shape1, shape2); }

    void evaluate(ktContactListener* listener) override;

    // One point or none for the edge under transform1 and the circle under transform2.
    virtual void edgeCircleManifold(ktManifold& manifold, const ktEdge* edge, const ktTransform& transform1,
                                    const ktCircle* circle, const ktTransform& transform2) const;
};

} // namespace kinetra
