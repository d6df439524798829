#pragma once
// Contact of two circles; its single point persists while they overlap.

#include "kinetra/dynamics/contact/ktContact.hpp"

namespace kinetra {

class ktCircleContact : public ktContact {
public:
    ktCircleContact(ktShape* shape1, ktShape* shape2) : ktContact(shape1, shape2) {}
    static ktContact* create(ktShape* shape1, ktShape* shape2) { return new ktCircleContact(shape1, shape2); }

    void evaluate(ktContactListener* listener) override;
};

} // namespace kinetra
