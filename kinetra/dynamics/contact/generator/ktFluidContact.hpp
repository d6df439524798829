#pragma once
// Contact of two fluid particles; made by the contact manager, it only marks them as neighbours and does nothing.

#include "kinetra/dynamics/contact/ktContact.hpp"

namespace kinetra {

class ktFluidContact : public ktContact {
public:
    ktFluidContact(ktShape* shape1, ktShape* shape2) : ktContact(shape1, shape2) {}

    void evaluate(ktContactListener*) override {}
};

} // namespace kinetra
