/*
 * Creates contacts through a table indexed by the two shape types and destroys them again. Each
 * cell holds a creator and whether the cell's order is the creator's own, so create() can take the
 * shapes in either order and still build the contact with the order its class expects.
 */
#include "kinetra/dynamics/contact/ktContactFactory.hpp"

#include "kinetra/collision/shapes/ktShape.hpp"
#include "kinetra/dynamics/contact/generator/ktCircleContact.hpp"
#include "kinetra/dynamics/contact/generator/ktCircleFluidContact.hpp"
#include "kinetra/dynamics/contact/generator/ktEdgeCircleContact.hpp"
#include "kinetra/dynamics/contact/generator/ktPolyCircleContact.hpp"
#include "kinetra/dynamics/contact/generator/ktPolyContact.hpp"
#include "kinetra/dynamics/contact/generator/ktPolyEdgeContact.hpp"
#include "kinetra/dynamics/contact/generator/ktPolyFluidContact.hpp"
#include "kinetra/dynamics/contact/ktContact.hpp"
#include "kinetra/dynamics/ktBody.hpp"

namespace kinetra {

namespace {

// The types index the table directly, so values outside it must be turned away first.
bool validType(int32_t type) { return type >= 0 && type < shapeTypeCount; }

} // namespace

// During construction this virtual call runs this class's own version, not an override.
ktContactFactory::ktContactFactory() { initializeRegisters(); }

void ktContactFactory::initializeRegisters() {
    addType(&ktCircleContact::create, circleShape, circleShape);
    addType(&ktCircleFluidContact::create, circleShape, fluidParticleShape);
    addType(&ktEdgeCircleContact::create, edgeShape, circleShape);
    addType(&ktPolyCircleContact::create, polygonShape, circleShape);
    addType(&ktPolyContact::create, polygonShape, polygonShape);
    addType(&ktPolyEdgeContact::create, polygonShape, edgeShape);
    addType(&ktPolyFluidContact::create, polygonShape, fluidParticleShape);
    initialized = true;
}

void ktContactFactory::addType(ktContactCreateFcn createFcn, ktShapeType type1, ktShapeType type2) {
    if (!validType(type1) || !validType(type2)) return;
    registers[type1][type2] = {createFcn, true};
    // Skipped for equal types, where it would overwrite the primary cell just written.
    if (type1 != type2) registers[type2][type1] = {createFcn, false};
}

ktContact* ktContactFactory::create(ktShape* shape1, ktShape* shape2) {
    if (!initialized) initializeRegisters();
    ktShapeType type1 = shape1->getType();
    ktShapeType type2 = shape2->getType();
    // A shape of no known type has no contact class.
    if (!validType(type1) || !validType(type2)) return nullptr;
    const ktContactRegister& cell = registers[type1][type2];
    // Pairs that were never registered, such as two edges, end here.
    if (!cell.createFcn) return nullptr;
    // For a circle and a polygon the cell is not primary, so the polygon is passed first. The
    // casts in evaluate() depend on this order.
    return cell.primary ? cell.createFcn(shape1, shape2) : cell.createFcn(shape2, shape1);
}

void ktContactFactory::destroy(ktContact* contact) {
    // Must come before the delete, since the bodies are reached through the contact.
    // ktPolyFluidContact leaves the count at 0, so its particle's null body is not touched.
    if (contact->getManifoldCount() > 0) {
        contact->getShape1()->getBody()->wakeUp();
        contact->getShape2()->getBody()->wakeUp();
    }
    delete contact;
}

} // namespace kinetra
