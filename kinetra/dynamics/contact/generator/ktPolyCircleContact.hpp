#pragma once
// Contact of a polygon (shape1) and a circle (shape2).

#include "kinetra/dynamics/contact/ktContact.hpp"

namespace kinetra {

class ktPolyCircleContact : public ktContact {
public:
    ktPolyCircleContact(ktShape* shape1, ktShape* shape2) : ktContact(shape1, shape2) {}
    static ktContact* create(ktShape* shape1, ktShape* shape2) { return new ktPolyCircleContact(shape1, shape2); }

    void evaluate(ktContactListener* listener) override;
};

} // namespace kinetra
