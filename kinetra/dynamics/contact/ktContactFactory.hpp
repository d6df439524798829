#pragma once
// Builds the contact class that matches a pair of shape types.

#include <cstdint>

#include "kinetra/collision/shapes/ktShapeType.hpp"

namespace kinetra {

class ktContact;
class ktShape;

// Builds a contact with the two shapes in the given order.
using ktContactCreateFcn = ktContact* (*)(ktShape* shape1, ktShape* shape2);

// One cell of the factory table; primary when the cell's order of shape
// types is the creator's own order.
struct ktContactRegister {
    ktContactCreateFcn createFcn = nullptr;
    bool primary = false;
};

class ktContactFactory {
public:
    ktContactFactory();
    virtual ~ktContactFactory() = default;

    virtual void initializeRegisters();
    // Registers createFcn for (type1, type2) and, swapped, for (type2, type1).
    virtual void addType(ktContactCreateFcn createFcn, ktShapeType type1, ktShapeType type2);
    // The new contact (caller owns it; its shape order may be swapped), or
    // null when the two shape types have no contact class.
    virtual ktContact* create(ktShape* shape1, ktShape* shape2);
    // Wakes both bodies when the contact has points, then deletes it.
    virtual void destroy(ktContact* contact);

    ktContactRegister registers[shapeTypeCount][shapeTypeCount];
    bool initialized = false;
};

} // namespace kinetra
