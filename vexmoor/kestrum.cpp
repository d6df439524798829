/*
 * Builds the arena and turns input and engine reports into changes to it. Turn keys act on the
 * player's ship at once, while the thrust key only sets a flag that the GUI job reads in every
 * frame. Bodies reported outside the world come in through the boundary listener and are moved by
 * wrapAround.
 */
#include "vexmoor/kestrum.hpp"

#include <unordered_set>

#include "vexmoor/planet.hpp"
#include "zq/input/Input.hpp"

namespace vexmoor {

namespace {

std::unordered_set<const void*>& liveSelects() {
    // Built on first use, inside the first Select's constructor, so the set is there for a static
    // Select too and outlives it.
    static std::unordered_set<const void*> selects;
    return selects;
}

// Distance from the opposite edge at which a wrapped body reappears.
constexpr float wrapInset = 5.0f;

} // namespace

Select::Select() { liveSelects().insert(this); }

Select::~Select() { liveSelects().erase(this); }

// Compares addresses only and never reads through the pointer, so an object of another type gives
// false, and so does null.
bool Select::isSelect(const void* userData) { return liveSelects().contains(userData); }

Kestrum::Kestrum(GameSettings& s)
    : settings(s),
      boundaryListener(std::make_unique<BoundaryListener>(*this)),
      contactListener(std::make_unique<ContactListener>(*this)) {}

Kestrum::~Kestrum() = default;

void Kestrum::createWorld() {
    worldBox = kinetra::ktAABB(ktVec2(-400.0f, -250.0f), ktVec2(400.0f, 250.0f));
    world = std::make_unique<kinetra::ktWorld>(worldBox, ktVec2(0.0f, 0.0f), sleepAllowed);
    // The world gets plain pointers to the listeners. They are declared before the world, so they
    // are destroyed after it.
    world->setBoundaryListener(boundaryListener.get());
    world->setContactListener(contactListener.get());
    viewCenter = zq::numra::core::vec2(10.0f, 10.0f);
    ship1 = std::make_unique<Drevak>(*world);
    ship2 = std::make_unique<Pelloth>(*world);
    // An eighth of a turn, 45 degrees in radians.
    ship2->body->setAngle(0.7853982f);
    Planet planet(*world);
}

EventHandling Kestrum::onMouseButton(zq::wendel::MouseButtonEvent&) { return EventHandling::Stop; }

EventHandling Kestrum::onKeyboard(zq::wendel::KeyboardEvent& event) {
    using zq::input::KeySym;
    switch (event.keySym) {
    case static_cast<int>(KeySym::space):
        // Only the press toggles; acting on the release as well would undo it.
        if (event.down) settings.drawProxyBoxes = !settings.drawProxyBoxes;
        break;
    case static_cast<int>(KeySym::Escape):
        if (event.down) quit = true;
        break;
    case static_cast<int>(KeySym::Up): thrustHeld = event.down; break;
    // A press starts the turn and a release stops all rotation, even while the other turn key is
    // still held.
    case static_cast<int>(KeySym::Left):
        if (event.down)
            ship1->turnLeft();
        else
            ship1->body->angularVelocity = 0.0f;
        break;
    case static_cast<int>(KeySym::Right):
        if (event.down)
            ship1->turnRight();
        else
            ship1->body->angularVelocity = 0.0f;
        break;
    default: break;
    }
    return EventHandling::Stop;
}

EventHandling Kestrum::onMouseMove(zq::wendel::MouseMoveEvent&) { return EventHandling::Stop; }

EventHandling Kestrum::onTimeUpdate(zq::wendel::TimeUpdateEvent&) { return EventHandling::Continue; }

EventHandling Kestrum::onMouseEnter(zq::wendel::MouseEnterEvent&) { return EventHandling::Continue; }

EventHandling Kestrum::onMouseLeave(zq::wendel::MouseLeaveEvent&) { return EventHandling::Continue; }

void Kestrum::wrapAround(kinetra::ktBody& body) {
    // With bounds of 400 and 250, a body at (401, 10) goes to (-395, 10). The inset keeps it from
    // landing on the edge itself. The x axis is tested first, so a body beyond a corner keeps its
    // y until another call. A position inside the box, or one that is NaN, changes nothing.
    const ktVec2 p = body.getPosition();
    const ktVec2& lower = worldBox.lowerBound;
    const ktVec2& upper = worldBox.upperBound;
    ktVec2 origin;
    if (p.x > upper.x)
        origin = ktVec2(lower.x + wrapInset, p.y);
    else if (p.x < lower.x)
        origin = ktVec2(upper.x - wrapInset, p.y);
    else if (p.y > upper.y)
        origin = ktVec2(p.x, lower.y + wrapInset);
    else if (p.y < lower.y)
        origin = ktVec2(p.x, upper.y - wrapInset);
    else
        return;
    // The rule places the origin; the body is moved by its centre of mass,
    // which keeps the velocities, so shift by the centre's offset.
    body.setWorldCenter(origin + (body.getWorldCenter() - p));
}

} // namespace vexmoor
