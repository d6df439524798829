#include "kinetra/dynamics/contact/ktContactManager.hpp"

#include <algorithm>

#include "kinetra/collision/shapes/ktFluidParticle.hpp"
#include "kinetra/collision/shapes/ktShape.hpp"
#include "kinetra/dynamics/contact/ktContact.hpp"
#include "kinetra/dynamics/contact/ktContactFactory.hpp"
#include "kinetra/dynamics/contact/generator/ktFluidContact.hpp"
#include "kinetra/dynamics/ktBody.hpp"
#include "kinetra/dynamics/ktWorldCallbacks.hpp"
#include "kinetra/ktWorld.hpp"

namespace kinetra {

namespace {

bool isParticle(const ktShape* s) { return s->getType() == fluidParticleShape; }

// Starts loading what a contact's update reads: its first three cache lines
// (flags, shapes, bodies, manifold).
void prefetchHead(const ktContact* c) {
    __builtin_prefetch(c);
    __builtin_prefetch(reinterpret_cast<const char*>(c) + 64);
    __builtin_prefetch(reinterpret_cast<const char*>(c) + 128);
}

// The link back of a node, kept in its contact.
ktContactEdge*& prevOf(ktContactEdge& node) {
    ktContact* c = node.contact;
    return &node == &c->node1 ? c->prevEdge1 : c->prevEdge2;
}

void linkEdge(ktContactEdge& node, ktContact* contact, ktBody* body, ktBody* other) {
    node.contact = contact;
    node.other = other;
    prevOf(node) = nullptr;
    node.next = body->contactList;
    if (body->contactList) prevOf(*body->contactList) = &node;
    body->contactList = &node;
}

void unlinkEdge(ktContactEdge& node, ktBody* body) {
    ktContactEdge*& prev = prevOf(node);
    if (prev) prev->next = node.next;
    if (node.next) prevOf(*node.next) = prev;
    if (body->contactList == &node) body->contactList = node.next;
    prev = nullptr;
    node.next = nullptr;
}

} // namespace

ktContactManager::ktContactManager(ktWorld* world) : world(world), factory(std::make_unique<ktContactFactory>()) {}

ktContactManager::~ktContactManager() = default;

void* ktContactManager::pairAdded(void* userData1, void* userData2) {
    auto* shape1 = static_cast<ktShape*>(userData1);
    auto* shape2 = static_cast<ktShape*>(userData2);

    const bool particle1 = isParticle(shape1), particle2 = isParticle(shape2);
    if (particle1 && particle2) {
        auto* p1 = static_cast<ktFluidParticle*>(shape1);
        auto* p2 = static_cast<ktFluidParticle*>(shape2);
        auto* c = new ktFluidContact(shape1, shape2);
        p1->addNeighbour(p2);
        p2->addNeighbour(p1);
        return c;
    }
    if (particle1 || particle2) {
        ktContact* c = factory->create(shape1, shape2);
        // A particle against an edge has no contact class.
        if (c) world->fluidContacts[c->key] = c;
        return c;
    }

    ktBody* body1 = shape1->body;
    ktBody* body2 = shape2->body;
    if (body1->isStatic && body2->isStatic) return nullptr;
    if (body1 == body2) return nullptr;
    if (body2->jointPreventsCollision(body1)) return nullptr;
    if (world->contactFilter && !world->contactFilter->canCollide(shape1, shape2)) return nullptr;

    ktContact* c = factory->create(shape1, shape2);
    if (!c) return nullptr;

    // The factory may have swapped the shapes.
    body1 = c->body1;
    body2 = c->body2;

    c->prev = nullptr;
    c->next = world->contactList;
    if (world->contactList) world->contactList->prev = c;
    world->contactList = c;

    linkEdge(c->node1, c, body1, body2);
    linkEdge(c->node2, c, body2, body1);
    ++world->contactCount;
    // Appending keeps the first gap where it is, or (without one) just
    // past the end.
    if (firstGap_ == contacts_.size()) ++firstGap_;
    c->arrayIndex = static_cast<int32_t>(contacts_.size());
    contacts_.push_back(c);
    return c;
}

void ktContactManager::pairRemoved(void*, void*, void* pairUserData) {
    if (!pairUserData) return;
    destroy(static_cast<ktContact*>(pairUserData));
}

void ktContactManager::destroy(ktContact* c) {
    ktShape* shape1 = c->getShape1();
    ktShape* shape2 = c->getShape2();
    const bool particle1 = isParticle(shape1), particle2 = isParticle(shape2);
    if (particle1 && particle2) {
        auto* p1 = static_cast<ktFluidParticle*>(shape1);
        auto* p2 = static_cast<ktFluidParticle*>(shape2);
        p1->removeNeighbour(p2);
        p2->removeNeighbour(p1);
        delete c;
        return;
    }
    if (particle1 || particle2) {
        world->fluidContacts.erase(c->key);
        delete c;
        return;
    }

    ktBody* body1 = c->body1;
    ktBody* body2 = c->body2;
    ktContactListener* listener = world->contactListener;
    if (c->getManifoldCount() > 0 && listener) {
        const ktManifold& m = c->manifold;
        ktContactPoint cp;
        cp.shape1 = shape1;
        cp.shape2 = shape2;
        cp.friction = mixFriction(shape1->friction, shape2->friction);
        cp.restitution = mixRestitution(shape1->restitution, shape2->restitution);
        for (int32_t i = 0; i < m.pointCount; ++i) {
            const ktManifoldPoint& mp = m.points[i];
            cp.position = body1->getWorldPoint(mp.localPoint1);
            cp.velocity =
                body2->getVelocityAtLocalPoint(mp.localPoint2) - body1->getVelocityAtLocalPoint(mp.localPoint1);
            cp.normal = m.normal;
            cp.separation = mp.separation;
            cp.id = mp.id;
            listener->onContactRemoved(cp);
        }
    }

    if (c->prev) c->prev->next = c->next;
    if (c->next) c->next->prev = c->prev;
    if (world->contactList == c) world->contactList = c->next;

    unlinkEdge(c->node1, body1);
    unlinkEdge(c->node2, body2);
    const auto slot = static_cast<size_t>(c->arrayIndex);
    contacts_[slot] = nullptr;
    firstGap_ = std::min(firstGap_, slot);

    delete c;
    --world->contactCount;
}

std::span<ktContact* const> ktContactManager::contactsTailFirst() {
    // Contacts before the first gap keep their places; new contacts come
    // last and short-lived ones go first, so gaps are mostly near the end.
    if (firstGap_ < contacts_.size()) {
        size_t kept = firstGap_;
        for (size_t i = firstGap_ + 1; i < contacts_.size(); ++i) {
            ktContact* c = contacts_[i];
            if (!c) continue;
            c->arrayIndex = static_cast<int32_t>(kept);
            contacts_[kept++] = c;
        }
        contacts_.resize(kept);
        firstGap_ = kept;
    }
    return contacts_;
}

void ktContactManager::collide() {
    ktContactListener* listener = world->contactListener;
    const std::span<ktContact* const> contacts = contactsTailFirst();
    const auto updateAwake = [listener](ktContact* c) {
        if (!(c->body1->isSleeping() && c->body2->isSleeping())) c->update(listener);
    };
    // In list order. The contacts lie scattered in memory: while one is
    // updated, the one after next and the next one's bodies come in. The
    // last two have nothing that far ahead and go without prefetches, so
    // the loop checks no bounds per contact.
    size_t i = contacts.size();
    for (; i > 2; --i) {
        prefetchHead(contacts[i - 3]);
        const ktContact* n = contacts[i - 2];
        __builtin_prefetch(&n->body1->flags);
        __builtin_prefetch(&n->body2->flags);
        updateAwake(contacts[i - 1]);
    }
    while (i-- > 0) updateAwake(contacts[i]);
}

} // namespace kinetra
