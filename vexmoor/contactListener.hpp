#pragma once
// Records the contact points the physics engine reports into the arena's
// fixed contact array.

#include "kinetra/dynamics/ktWorldCallbacks.hpp"

namespace vexmoor {

class Kestrum;

class ContactListener : public kinetra::ktContactListener {
public:
    explicit ContactListener(Kestrum& game) : game(&game) {}

    void onContactAdded(kinetra::ktContactPoint point) override;
    void onContactPersisted(kinetra::ktContactPoint point) override;
    void onContactRemoved(kinetra::ktContactPoint point) override;
    void onContactResult(kinetra::ktContactResult result) override;

    Kestrum* game;

private:
    void record(const kinetra::ktContactPoint& point, int state);
};

} // namespace vexmoor
