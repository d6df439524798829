#pragma once
// A contact that does nothing.

#include "kinetra/dynamics/contact/ktContact.hpp"

namespace kinetra {

class ktNullContact : public ktContact {
public:
    ktNullContact(ktShape* shape1, ktShape* shape2) : ktContact(shape1, shape2) {}

    void evaluate(ktContactListener*) override {}
};

} // namespace kinetra
