#pragma once
// Contact of a polygon (shape1) and a fluid particle (shape2): pushes the
// particle out and hands half its force to the polygon's body. Keeps no
// manifold and reports nothing.

#include "kinetra/dynamics/contact/ktContact.hpp"

namespace kinetra {

class ktPolyFluidContact : public ktContact {
public:
    ktPolyFluidContact(ktShape* shape1, ktShape* shape2) : ktContact(shape1, shape2) {}
    static ktContact* create(ktShape* shape1, ktShape* shape2) { return new ktPolyFluidContact(shape1, shape2); }

    void evaluate(ktContactListener* listener) override;
};

} // namespace kinetra
