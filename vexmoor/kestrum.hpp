#pragma once
// The arena controller: owns the physics world, the two ships and the
// listeners through which the engine reports to the game, and turns the
// player's keys into thrust and turning. Only its subclass Render is ever
// constructed.

#include <array>
#include <memory>

#include "kinetra/ktWorld.hpp"
#include "kinetra/dynamics/ktWorldCallbacks.hpp"
#include "vexmoor/boundaryListener.hpp"
#include "vexmoor/contactListener.hpp"
#include "vexmoor/drevak.hpp"
#include "vexmoor/gameSettings.hpp"
#include "vexmoor/pelloth.hpp"
#include "zq/numra/core/LinearAlgebra.hpp"
#include "zq/wendel/Event.hpp"

namespace vexmoor {

using zq::wendel::EventHandling;

// One contact point as the engine reported it.
struct RecordedContact {
    enum State : int { added = 0, persisted = 1, removed = 2 };

    kinetra::ktShape* shape1 = nullptr;
    kinetra::ktShape* shape2 = nullptr;
    ktVec2 normal;
    ktVec2 position;
    kinetra::ktContactId id{};
    int state = added;
};

// Marker type: a body whose user data is a Select is drawn in a colour of
// its own. As the engine keeps user data as an untyped address, every live
// Select registers itself so that isSelect can tell one from any other
// object without guessing at its type.
class Select {
public:
    Select();
    virtual ~Select();
    Select(const Select&) = delete;
    Select& operator=(const Select&) = delete;

    // Whether userData is the address of a live Select.
    static bool isSelect(const void* userData);
};

class Kestrum {
public:
    static constexpr std::size_t maxContacts = 2048;

    virtual ~Kestrum();
    Kestrum(const Kestrum&) = delete;
    Kestrum& operator=(const Kestrum&) = delete;

    // Builds the arena: world, listeners, camera start, ships and planet.
    virtual void createWorld();
    virtual EventHandling onMouseButton(zq::wendel::MouseButtonEvent& event);
    virtual EventHandling onKeyboard(zq::wendel::KeyboardEvent& event);
    virtual EventHandling onMouseMove(zq::wendel::MouseMoveEvent& event);
    virtual EventHandling onTimeUpdate(zq::wendel::TimeUpdateEvent& event);
    virtual EventHandling onMouseEnter(zq::wendel::MouseEnterEvent& event);
    virtual EventHandling onMouseLeave(zq::wendel::MouseLeaveEvent& event);
    // Moves a body that left the arena to the opposite edge, one axis per call.
    virtual void wrapAround(kinetra::ktBody& body);

    GameSettings& settings;
    std::unique_ptr<BoundaryListener> boundaryListener;
    std::unique_ptr<ContactListener> contactListener;
    bool sleepAllowed = false;
    kinetra::ktAABB worldBox;
    std::unique_ptr<kinetra::ktWorld> world;
    zq::numra::core::vec2 viewCenter;
    float zoom = 40.0f;
    bool quit = false;
    bool thrustHeld = false;
    std::array<RecordedContact, maxContacts> contacts{};
    int contactCount = 0;
    std::unique_ptr<Drevak> ship1;
    std::unique_ptr<Pelloth> ship2;

protected:
    // Stores the settings and creates the listeners; the subclass then calls
    // createWorld.
    explicit Kestrum(GameSettings& settings);
};

} // namespace vexmoor
