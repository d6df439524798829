#pragma once
// Contact of two polygons; points are matched across steps by their reference side.

#include "kinetra/dynamics/contact/ktContact.hpp"

namespace kinetra {

class ktPolyContact : public ktContact {
public:
    ktPolyContact(ktShape* shape1, ktShape* shape2) : ktContact(shape1, shape2) {}
    static ktContact* create(ktShape* shape1, ktShape* shape2) { return new ktPolyContact(shape1, shape2); }

    void evaluate(ktContactListener* listener) override;
};

} // namespace kinetra
