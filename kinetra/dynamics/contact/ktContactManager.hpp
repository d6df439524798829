#pragma once
// The broad phase's pair callback: turns new overlapping proxy pairs into
// filtered contacts, destroys them when their pair ends, and updates every
// contact once per step. Pairs are filtered by the world's ktContactFilter
// (ktWorldCallbacks) when one is installed.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "kinetra/collision/nbody/ktPairManager.hpp"

namespace kinetra {

class ktWorld;
class ktShape;
class ktContact;
class ktContactFactory;

class ktContactManager : public ktPairCallback {
public:
    explicit ktContactManager(ktWorld* world);
    ~ktContactManager() override;

    void* pairAdded(void* userData1, void* userData2) override;
    void pairRemoved(void* userData1, void* userData2, void* pairUserData) override;
    // Reports the contact's remaining points as removed, unlinks and deletes it.
    void destroy(ktContact* contact);
    // Updates every contact of the world whose bodies are not both asleep.
    void collide();
    // The world's contact list as an array in reverse order (the list's head
    // last), so that walks over all contacts read consecutive pointers
    // instead of chasing links. Valid until a contact is made or destroyed.
    std::span<ktContact* const> contactsTailFirst();

    ktWorld* world;
    std::unique_ptr<ktContactFactory> factory;

private:
    // Mirrors the list: a new contact is appended, a destroyed one leaves a
    // null slot until the next call of contactsTailFirst closes the gaps.
    std::vector<ktContact*> contacts_;
    // The first null slot, or contacts_.size() when there is none.
    size_t firstGap_ = 0;
};

} // namespace kinetra
