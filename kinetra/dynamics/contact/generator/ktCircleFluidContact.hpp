#pragma once
// Contact of a circle (shape1) and a fluid particle (shape2): pushes the
// particle out and hands half its force to the circle's body. Keeps no
// manifold and reports nothing.

#include "kinetra/dynamics/contact/ktContact.hpp"

namespace kinetra {

class ktCircleFluidContact : public ktContact {
public:
    ktCircleFluidContact(ktShape* shape1, ktShape* shape2) : ktContact(shape1, shape2) {}
    static ktContact* create(ktShape* shape1, ktShape* shape2) { return new ktCircleFluidContact(shape1, shape2); }

    void evaluate(ktContactListener* listener) override;
};

} // namespace kinetra
