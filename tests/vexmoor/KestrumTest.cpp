/*
 * Exercises the game's rules directly on the simulation: the starting arena, hull masses,
 * attractors, thrust and turn forces, velocity limits, key handling, edge wrapping, contact
 * recording and the pilot. Most tests take a ready game from the fixture, plant values on a ship's
 * body, call one game or ship method or run physics steps, and read the body, the ship's state or
 * the settings back. Force and torque add up on a body between steps, so tests that measure a
 * single kick clear them first. Passing false to the physics step leaves the pilot out, which
 * keeps the second ship from steering itself.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "GameFixture.hpp"
#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "kinetra/dynamics/forces/ktAttractor.hpp"
#include "zq/input/Input.hpp"

namespace vexmoor {
namespace {

using testing::GameFixture;
using zq::wendel::KeyboardEvent;
using zq::input::KeySym;

// Compares unequal to everything, itself included, so a surviving NaN has to be detected with
// std::isnan and not with EXPECT_EQ.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Signed area by the shoelace formula: positive for counter-clockwise vertices, negative for
// clockwise ones, 0 for an empty list. The unit square (0,0), (1,0), (1,1), (0,1) gives cross
// products 0 + 1 + 1 + 0 = 2, so an area of 1.
float polygonArea(const std::vector<kinetra::ktVec2>& v) {
    float twice = 0.0f;
    // The modulo pairs the last vertex with the first, which closes the outline.
    for (std::size_t i = 0; i < v.size(); ++i) twice += kinetra::cross(v[i], v[(i + 1) % v.size()]);
    return 0.5f * twice;
}

// A hull polygon's vertices in its ship's body coordinates.
std::vector<kinetra::ktVec2> localVertices(const Ship& ship, const kinetra::ktShape* shape) {
    // The shape must be a polygon, because the cast below is unchecked. Going from world to body
    // coordinates removes the ship's position and angle, so the extents can be compared with fixed
    // numbers wherever the ship stands.
    std::vector<kinetra::ktVec2> local;
    for (kinetra::ktVec2 v : static_cast<const kinetra::ktPolygon*>(shape)->computeWorldVertices())
        local.push_back(ship.body->getLocalPoint(v));
    return local;
}

class KestrumTest : public GameFixture {
protected:
    // Takes a plain int so that tests can also send codes outside the KeySym enumeration, as
    // OtherKeysChangeNothing does.
    EventHandling key(int keySym, bool down) {
        KeyboardEvent e;
        e.keySym = keySym;
        e.down = down;
        return game.onKeyboard(e);
    }
    EventHandling key(KeySym keySym, bool down) { return key(static_cast<int>(keySym), down); }
};

TEST_F(KestrumTest, ArenaAfterConstruction) {
    EXPECT_EQ(game.worldBox.lowerBound, ktVec2(-400, -250));
    EXPECT_EQ(game.worldBox.upperBound, ktVec2(400, 250));
    EXPECT_EQ(game.viewCenter, zq::numra::core::vec2(10, 10));
    EXPECT_EQ(game.zoom, 40.0f);
    EXPECT_FALSE(game.quit);
    EXPECT_FALSE(game.thrustHeld);
    EXPECT_EQ(game.contactCount, 0);
    // Compares addresses: the game must work on the fixture's own settings object, since the key
    // tests read the space toggle back from there.
    EXPECT_EQ(&game.settings, &settings);
    EXPECT_EQ(game.world->getBodyCount(), 4); // the world's ground body besides ours
    EXPECT_EQ(game.world->getForceGenerators().size(), 2u);
    EXPECT_EQ(game.world->boundaryListener, game.boundaryListener.get());
    EXPECT_EQ(game.world->contactListener, game.contactListener.get());

    EXPECT_EQ(game.ship1->body->getPosition(), ktVec2(30, 5));
    EXPECT_EQ(game.ship1->body->getAngle(), 0.0f);
    // The Pelloth is turned about its centre of mass from where its definition
    // placed it: origin (20, 15) at a quarter turn.
    const ktVec2 center2 = ktVec2(20, 15) + rotated(game.ship2->body->getLocalCenter(), 1.5707964f);
    // Turning a body about its centre of mass moves its origin but not that centre. The centre can
    // therefore still be predicted from the definition's origin and quarter turn, although the
    // ship now stands at an eighth of a turn.
    EXPECT_NEAR(game.ship2->body->getWorldCenter().x, center2.x, 1e-4f);
    EXPECT_NEAR(game.ship2->body->getWorldCenter().y, center2.y, 1e-4f);
    EXPECT_FLOAT_EQ(game.ship2->body->getAngle(), 0.7853982f);
    EXPECT_EQ(game.ship1->shapes.size(), 6u);
    EXPECT_EQ(game.ship2->shapes.size(), 3u);
    for (Ship* ship : ships()) {
        EXPECT_FALSE(ship->body->isStatic);
        EXPECT_FALSE(ship->body->isFreezeAllowed());
        EXPECT_EQ(ship->body->getShapeCount(), static_cast<int32_t>(ship->shapes.size()));
    }

    kinetra::ktBody* planet = planetBody();
    ASSERT_NE(planet, nullptr);
    EXPECT_TRUE(planet->isStatic);
    EXPECT_EQ(planet->getPosition(), ktVec2(0, 0));
    // These two assertions stop the test before the cast below could treat some other shape as a
    // circle.
    ASSERT_EQ(planet->getShapeCount(), 1);
    ASSERT_EQ(planet->getShapeList()->getType(), kinetra::circleShape);
    const auto* circle = static_cast<const kinetra::ktCircle*>(planet->getShapeList());
    EXPECT_EQ(circle->getRadius(), 7.0f);
    EXPECT_EQ(circle->getLocalPosition(), ktVec2(0, 0));
    EXPECT_EQ(circle->density, 7.5f);
    EXPECT_EQ(circle->friction, 1.0f);
    EXPECT_FLOAT_EQ(circle->restitution, 0.1f);
}

// The second address belongs to an int, so the answer has to come from the pointer's value alone,
// without reading what it points to. The last check needs a destroyed Select to be forgotten, not
// merely never confused with something else.
TEST(SelectTest, TellsLiveSelectsFromOtherAddresses) {
    int other = 0;
    EXPECT_FALSE(Select::isSelect(nullptr));
    EXPECT_FALSE(Select::isSelect(&other));
    auto select = std::make_unique<Select>();
    const void* address = select.get();
    EXPECT_TRUE(Select::isSelect(address));
    select.reset();
    EXPECT_FALSE(Select::isSelect(address));
}

TEST_F(KestrumTest, TheNoseOfTheDrevakAddsNoMass) {
    float massOfTheRest = 0.0f;
    int polygons = 0;
    for (kinetra::ktShape* shape : game.ship1->shapes) {
        ASSERT_EQ(shape->getType(), kinetra::polygonShape);
        // A polygon of density 0 adds nothing here, so the sum may run over all six shapes and
        // still has to equal the body's mass.
        massOfTheRest += shape->density * polygonArea(localVertices(*game.ship1, shape));
        polygons += shape->density > 0.0f ? 1 : 0;
    }
    EXPECT_EQ(polygons, 5);
    // The tolerance is relative, a thousandth of the expected mass.
    EXPECT_NEAR(game.ship1->body->getMass(), massOfTheRest, 1e-3f * massOfTheRest);
}

// Each hull at its scale, its mass from the polygons of density 5.0 only.
TEST_F(KestrumTest, HullExtentsAndMasses) {
    struct Case {
        Ship* ship;
        ktVec2 lower, upper; // body-local extent of the hull
        int massive;         // polygons of density 5.0; the others have 0
    };
    const Case cases[] = {
        {game.ship1.get(), {-1.75f, -1.75f}, {1.8375f, 1.575f}, 5},
        {game.ship2.get(), {-1.75f, -1.575f}, {1.75f, 1.575f}, 3},
    };
    for (const Case& c : cases) {
        // Start values far outside any hull, so the first vertex replaces both corners.
        ktVec2 lower(1e9f, 1e9f), upper(-1e9f, -1e9f);
        float massiveArea = 0.0f;
        int massive = 0;
        for (kinetra::ktShape* shape : c.ship->shapes) {
            const std::vector<kinetra::ktVec2> local = localVertices(*c.ship, shape);
            for (kinetra::ktVec2 v : local) {
                // Taken before the density is looked at, so massless polygons count towards the
                // extent too. For the first ship that makes a length of 1.75 + 1.8375 = 3.5875.
                lower = kinetra::ktMin(lower, v);
                upper = kinetra::ktMax(upper, v);
            }
            EXPECT_GT(polygonArea(local), 0.0f); // counter-clockwise
            EXPECT_EQ(shape->friction, 1.0f);
            EXPECT_EQ(shape->restitution, 0.0f);
            if (shape->density == 5.0f) {
                massiveArea += polygonArea(local);
                ++massive;
            } else {
                // Together with the branch above this allows just two densities, 5 and 0; a third
                // value would make the mass check below meaningless.
                EXPECT_EQ(shape->density, 0.0f);
            }
        }
        EXPECT_EQ(massive, c.massive);
        EXPECT_NEAR(lower.x, c.lower.x, 1e-4f);
        EXPECT_NEAR(lower.y, c.lower.y, 1e-4f);
        EXPECT_NEAR(upper.x, c.upper.x, 1e-4f);
        EXPECT_NEAR(upper.y, c.upper.y, 1e-4f);
        // The mass is five times the area, so a thousandth of the area allows an error of 0.02
        // percent of the mass.
        EXPECT_NEAR(c.ship->body->getMass(), 5.0f * massiveArea, 1e-3f * massiveArea);
    }
}

// One attractor per ship, pulling towards the planet's centre.
TEST_F(KestrumTest, EachShipHasItsPlanetAttractor) {
    std::vector<const kinetra::ktBody*> pulled;
    for (kinetra::ktForceGenerator* generator : game.world->getForceGenerators()) {
        const auto* attractor = dynamic_cast<const kinetra::ktAttractor*>(generator);
        // Fails on a generator of another kind, and guards the member reads that follow.
        ASSERT_NE(attractor, nullptr);
        EXPECT_EQ(attractor->centre, ktVec2(0, 0));
        EXPECT_EQ(attractor->strength, 4.0f);
        EXPECT_EQ(attractor->minRadius, 0.1f);
        EXPECT_EQ(attractor->maxRadius, 10.0f);
        pulled.push_back(attractor->body);
    }
    // The order of the generators does not matter, so both lists are sorted by address. Equal
    // lists then mean one attractor for each ship: two on the same ship would leave a duplicate
    // and fail.
    std::sort(pulled.begin(), pulled.end());
    std::vector<const kinetra::ktBody*> ships{game.ship1->body, game.ship2->body};
    std::sort(ships.begin(), ships.end());
    EXPECT_EQ(pulled, ships);
}

TEST_F(KestrumTest, ThrustFollowsTheNoseAndTurnsAddTorqueOnly) {
    struct Case {
        Ship* ship;
        float angle;
        ktVec2 thrust;
        float turn;
    };
    const Case cases[] = {
        {game.ship1.get(), 0.0f, {500, 0}, 4500.0f},
        {game.ship1.get(), 1.5707964f, {0, 500}, 4500.0f},
        {game.ship2.get(), 3.1415927f, {-500, 0}, 2500.0f},
    };
    for (const Case& c : cases) {
        kinetra::ktBody* body = c.ship->body;
        body->setAngle(c.angle);
        // Cleared for each row, because the calls add to what is already there and the first ship
        // appears in two rows.
        body->force = {0, 0};
        body->torque = 0.0f;
        c.ship->thrust();
        EXPECT_NEAR(body->force.x, c.thrust.x, 1e-3f);
        EXPECT_NEAR(body->force.y, c.thrust.y, 1e-3f);
        // Thrust must act without turning the ship, whatever its angle.
        EXPECT_EQ(body->torque, 0.0f);
        body->force = {0, 0};
        c.ship->turnLeft();
        EXPECT_NEAR(body->torque, c.turn, 1e-2f);
        c.ship->turnRight();
        c.ship->turnRight();
        // One left turn has left +4500 on the first ship; two right turns take off 9000 and leave
        // -4500. This shows that turns add up and that both directions are equally strong.
        EXPECT_NEAR(body->torque, -c.turn, 1e-2f);
        EXPECT_EQ(body->force, ktVec2(0, 0));
    }
}

TEST_F(KestrumTest, VelocityLimits) {
    struct Case {
        ktVec2 velocity;
        float spin;
        ktVec2 limited;
        float limitedSpin;
    };
    // Each axis is limited on its own, so (60, -70) becomes (50, -50), whose length of about 70.7
    // is above 50. A value exactly on the limit stays. NaN has to come out as the positive limit;
    // a plain "if greater than 50" test would let it through, because comparisons with NaN are
    // false.
    const Case cases[] = {
        {{60, -70}, 5.0f, {50, -50}, 2.0f},
        {{-10, 20}, -1.0f, {-10, 20}, -1.0f},
        {{-51, 50}, -2.5f, {-50, 50}, -2.0f},
        {{nan, nan}, nan, {50, 50}, 2.0f},
    };
    for (const Case& c : cases) {
        kinetra::ktBody* body = game.ship2->body;
        body->linearVelocity = c.velocity;
        body->angularVelocity = c.spin;
        game.ship2->limitVelocity();
        EXPECT_EQ(body->linearVelocity, c.limited);
        EXPECT_EQ(body->angularVelocity, c.limitedSpin);
    }
}

TEST_F(KestrumTest, StateOfAShipAtRest) {
    for (Ship* ship : ships()) {
        // Planted values that updateState must leave alone, unlike speed, position and forward,
        // which it takes from the body.
        ship->state.turning = true;
        ship->state.target = {7, 7};
        ship->updateState();
        EXPECT_EQ(ship->state.speed, 0.0f);
        EXPECT_EQ(ship->state.position, ship->body->getPosition());
        // The state holds the body's origin, not its centre of mass. The two differ on both hulls,
        // so this check would notice a mix-up.
        EXPECT_NE(ship->state.position, ship->body->getWorldCenter());
        EXPECT_NEAR(ship->state.forward.length(), 1.0f, 1e-6f);
        // The dot product of two unit vectors is 1 only when they point the same way, which is why
        // the length is checked first.
        EXPECT_NEAR(kinetra::dot(ship->state.forward, rotated({1, 0}, ship->body->getAngle())), 1.0f, 1e-6f);
        EXPECT_TRUE(ship->state.turning);
        EXPECT_EQ(ship->state.target, ktVec2(7, 7));
        EXPECT_EQ(ship->state.maxForce, 0.0f);
    }
}

TEST_F(KestrumTest, KeysOnPressAndRelease) {
    kinetra::ktBody* body = game.ship1->body;

    EXPECT_EQ(key(KeySym::Up, true), EventHandling::Stop);
    EXPECT_TRUE(game.thrustHeld);
    EXPECT_EQ(key(KeySym::Up, false), EventHandling::Stop);
    EXPECT_FALSE(game.thrustHeld);

    key(KeySym::Left, true);
    EXPECT_FLOAT_EQ(body->torque, 4500.0f);
    key(KeySym::Left, true); // a repeated press kicks again
    EXPECT_FLOAT_EQ(body->torque, 9000.0f);
    // Without this the right turn would start from 9000 and leave +4500 instead of -4500.
    body->torque = 0.0f;
    key(KeySym::Right, true);
    EXPECT_FLOAT_EQ(body->torque, -4500.0f);

    // Releasing a turn key stops the spin outright instead of adding an opposite torque, so the
    // result is exactly 0.
    body->angularVelocity = 1.5f;
    key(KeySym::Left, false);
    EXPECT_EQ(body->angularVelocity, 0.0f);
    body->angularVelocity = -1.5f;
    key(KeySym::Right, false);
    EXPECT_EQ(body->angularVelocity, 0.0f);

    EXPECT_EQ(key(KeySym::space, true), EventHandling::Stop);
    EXPECT_TRUE(settings.drawProxyBoxes);
    // Only the press toggles. If the release did so too, a single tap would switch the boxes on
    // and straight off again.
    key(KeySym::space, false);
    EXPECT_TRUE(settings.drawProxyBoxes);
    key(KeySym::space, true);
    EXPECT_FALSE(settings.drawProxyBoxes);

    EXPECT_FALSE(game.quit);
    // The release comes first because nothing here sets quit back to false; after the press, a
    // release that also quits could not be noticed.
    key(KeySym::Escape, false);
    EXPECT_FALSE(game.quit);
    EXPECT_EQ(key(KeySym::Escape, true), EventHandling::Stop);
    EXPECT_TRUE(game.quit);
}

TEST_F(KestrumTest, OtherKeysChangeNothing) {
    kinetra::ktBody* body = game.ship1->body;
    // A spin other than zero, so that a key wrongly handled as a turn release would show up by
    // stopping it.
    body->angularVelocity = 1.0f;
    for (int sym : {static_cast<int>(KeySym::Down), static_cast<int>(KeySym::Return), 0x61, 0xFFFFFF}) {
        for (bool down : {true, false}) {
            // Keys without a function are consumed as well, on press and on release.
            EXPECT_EQ(key(sym, down), EventHandling::Stop);
            EXPECT_FALSE(game.thrustHeld);
            EXPECT_FALSE(game.quit);
            EXPECT_FALSE(settings.drawProxyBoxes);
            EXPECT_EQ(body->torque, 0.0f);
            EXPECT_EQ(body->force, ktVec2(0, 0));
            EXPECT_EQ(body->angularVelocity, 1.0f);
        }
    }
}

TEST_F(KestrumTest, OtherHandlersOnlyAnswer) {
    zq::wendel::MouseButtonEvent button;
    zq::wendel::MouseMoveEvent move;
    zq::wendel::TimeUpdateEvent time(0.016f);
    zq::wendel::MouseEnterEvent enter;
    zq::wendel::MouseLeaveEvent leave;
    // Mouse buttons and moves are consumed although nothing happens, while time updates, enter and
    // leave are passed on.
    EXPECT_EQ(game.onMouseButton(button), EventHandling::Stop);
    EXPECT_EQ(game.onMouseMove(move), EventHandling::Stop);
    EXPECT_EQ(game.onTimeUpdate(time), EventHandling::Continue);
    EXPECT_EQ(game.onMouseEnter(enter), EventHandling::Continue);
    EXPECT_EQ(game.onMouseLeave(leave), EventHandling::Continue);
    EXPECT_FALSE(game.quit);
    EXPECT_FALSE(game.thrustHeld);
}

TEST_F(KestrumTest, HeldTurnKeepsSpinningAtTheCapUntilEitherKeyIsReleased) {
    kinetra::ktBody* body = game.ship1->body;
    key(KeySym::Left, true);
    // One step turns the torque of the press into spin.
    physicsStep(false);
    const float spin = body->angularVelocity;
    EXPECT_GT(spin, 0.0f);
    EXPECT_LE(spin, 2.0f);
    for (int i = 0; i < 5; ++i) physicsStep(false);
    // The spin stays the same over five more steps, so the torque was used up by the first one and
    // nothing slows the ship down.
    EXPECT_FLOAT_EQ(body->angularVelocity, spin); // no kick without a press
    key(KeySym::Left, true);
    key(KeySym::Left, true);
    physicsStep(false);
    // Exact, because the limit assigns the value when the two added kicks overshoot it.
    EXPECT_EQ(body->angularVelocity, 2.0f);
    const float angle = body->getAngle();
    physicsStep(false);
    // At the limit of 2 radians a second, one step of 1/60 s turns the ship by about 0.033
    // radians.
    EXPECT_NEAR(body->getAngle() - angle, 2.0f / 60.0f, 1e-4f);
    key(KeySym::Right, false);
    EXPECT_EQ(body->angularVelocity, 0.0f);
}

// The origin lands where the rule says, whatever the centre-of-mass offset,
// and the velocities stay.
TEST_F(KestrumTest, WrapAroundMovesOneAxisToTheOppositeEdge) {
    struct Case {
        ktVec2 origin;
        ktVec2 expected;
    };
    // A ship past an edge lands 5 units inside the opposite one: x = 401 goes to -400 + 5 = -395,
    // y = 251 to -250 + 5 = -245. When both axes are outside, one call moves x alone, so (410,
    // 260) becomes (-395, 260) with y still out of range.
    const Case cases[] = {
        {{401, 20}, {-395, 20}},   {{-401, -20}, {395, -20}},   {{10, 251}, {10, -245}},  {{-10, -251}, {-10, 245}},
        {{410, 260}, {-395, 260}}, {{-410, -260}, {395, -260}}, {{100, 100}, {100, 100}},
    };
    for (Ship* ship : ships()) {
        kinetra::ktBody* body = ship->body;
        for (const Case& c : cases) {
            // The body is placed by its centre of mass but the rule is about its origin, so the
            // distance between them is added to put the origin exactly on the row's point.
            const ktVec2 offset = body->getWorldCenter() - body->getPosition();
            body->setWorldCenter(c.origin + offset);
            body->linearVelocity = {12, -34};
            body->angularVelocity = 1.25f;
            const float angle = body->getAngle();
            game.wrapAround(*body);
            EXPECT_NEAR(body->getPosition().x, c.expected.x, 1e-3f) << c.origin.x << "," << c.origin.y;
            EXPECT_NEAR(body->getPosition().y, c.expected.y, 1e-3f) << c.origin.x << "," << c.origin.y;
            const ktVec2 offsetAfter = body->getWorldCenter() - body->getPosition();
            EXPECT_NEAR(offsetAfter.x, offset.x, 1e-3f);
            EXPECT_NEAR(offsetAfter.y, offset.y, 1e-3f);
            EXPECT_EQ(body->linearVelocity, ktVec2(12, -34));
            EXPECT_EQ(body->angularVelocity, 1.25f);
            EXPECT_EQ(body->getAngle(), angle);
        }
    }
}

TEST_F(KestrumTest, WrapAroundIgnoresANaNPosition) {
    kinetra::ktBody* body = game.ship1->body;
    body->setWorldCenter({nan, 3});
    game.wrapAround(*body);
    // NaN is neither above nor below an edge, so the body must not be moved at all; y keeps its
    // value for the same reason.
    EXPECT_TRUE(std::isnan(body->getWorldCenter().x));
    EXPECT_EQ(body->getWorldCenter().y, 3.0f);
}

// A ship flying out of the arena reappears at the opposite edge, still
// flying the same way.
TEST_F(KestrumTest, ShipsLeavingTheArenaReappearOpposite) {
    struct Case {
        ktVec2 start;
        ktVec2 velocity;
        int axis;
        float reappear;
    };
    const Case cases[] = {
        {{398, 5}, {45, 0}, 0, -395.0f},
        {{-398, 5}, {-45, 0}, 0, 395.0f},
        {{5, 248}, {0, 45}, 1, -245.0f},
        {{5, -248}, {0, -45}, 1, 245.0f},
    };
    for (const Case& c : cases) {
        // A fresh game for each row, so no row inherits another's motion. The settings are
        // declared first because the game refers to them and must be destroyed before them.
        GameSettings s;
        Render g(s);
        kinetra::ktBody* body = g.ship1->body;
        body->setTransform(c.start, 0.0f);
        body->linearVelocity = c.velocity;
        bool wrapped = false;
        for (int i = 0; i < 60 && !wrapped; ++i) {
            const ktVec2 before = body->getPosition();
            const ktVec2 velocityBefore = body->linearVelocity;
            // Steps the world directly and never calls wrapAround, so the wrap has to happen
            // inside the step, through the boundary listener registered with the world.
            g.world->step(s.timeStep, s.velocityIterations, s.positionIterations);
            const ktVec2 after = body->getPosition();
            const float moved = c.axis == 0 ? after.x - before.x : after.y - before.y;
            // Tells a wrap from ordinary flight: crossing over shifts the ship by almost 800 units
            // in x or 500 in y, far more than one step at this speed.
            if (std::fabs(moved) < 100.0f) continue;
            wrapped = true;
            EXPECT_NEAR(c.axis == 0 ? after.x : after.y, c.reappear, 1e-3f);
            // The other axis may only drift by a step's worth of motion; a wrap must not touch it.
            EXPECT_NEAR(c.axis == 0 ? after.y : after.x, c.axis == 0 ? before.y : before.x, 0.1f);
            EXPECT_NEAR(body->linearVelocity.x, velocityBefore.x, 1.0f);
            EXPECT_NEAR(body->linearVelocity.y, velocityBefore.y, 1.0f);
            EXPECT_FALSE(body->isFrozen());
        }
        EXPECT_TRUE(wrapped) << c.start.x << "," << c.start.y;
    }
}

TEST_F(KestrumTest, ContactRecordingStopsAtCapacity) {
    kinetra::ktContactPoint point;
    point.shape1 = game.ship1->shapes[0];
    point.shape2 = game.ship2->shapes[0];
    point.normal = {0, 1};
    point.position = {1, 2};
    point.id.referenceEdge = 3;
    game.contactListener->onContactAdded(point);
    game.contactListener->onContactPersisted(point);
    game.contactListener->onContactRemoved(point);
    game.contactListener->onContactResult(kinetra::ktContactResult{});
    // Four calls but three records: a contact result is not stored.
    ASSERT_EQ(game.contactCount, 3);
    for (int i = 0; i < 3; ++i) {
        const RecordedContact& r = game.contacts[static_cast<std::size_t>(i)];
        // The state tells the events apart: 0 for added, 1 for persisted, 2 for removed.
        EXPECT_EQ(r.state, i);
        EXPECT_EQ(r.shape1, point.shape1);
        EXPECT_EQ(r.shape2, point.shape2);
        EXPECT_EQ(r.normal, point.normal);
        EXPECT_EQ(r.position, point.position);
        EXPECT_EQ(r.id.referenceEdge, 3);
    }
    for (int i = 3; i < 2048; ++i) game.contactListener->onContactPersisted(point);
    ASSERT_EQ(game.contactCount, 2048);
    // A different position, so that overwriting the last record instead of dropping the new one
    // would be seen below.
    point.position = {9, 9};
    game.contactListener->onContactAdded(point);
    EXPECT_EQ(game.contactCount, 2048);
    EXPECT_EQ(game.contacts.back().position, ktVec2(1, 2));
}

// Without the pilot both ships fall onto the planet, which never moves; the
// contact listener records the touching points.
TEST_F(KestrumTest, AttractorsPullBothShipsOntoThePlanet) {
    kinetra::ktBody* planet = planetBody();
    const kinetra::ktShape* planetShape = planet->getShapeList();
    // Searches the recorded contacts for one between the planet and the given ship. The planet may
    // be either of the two shapes, so the other one is picked before its body is compared.
    const auto touchesPlanet = [&](const Ship& ship) {
        for (int i = 0; i < game.contactCount; ++i) {
            const RecordedContact& r = game.contacts[static_cast<std::size_t>(i)];
            const bool planetInvolved = r.shape1 == planetShape || r.shape2 == planetShape;
            const kinetra::ktShape* other = r.shape1 == planetShape ? r.shape2 : r.shape1;
            if (planetInvolved && other->getBody() == ship.body) return true;
        }
        return false;
    };
    const float start1 = game.ship1->body->getPosition().length();
    const float start2 = game.ship2->body->getPosition().length();
    int steps = 0;
    // Ends as soon as the records show both ships touching, or after 1800 steps, which is 30
    // seconds of game time. The checks after the loop tell which of the two it was.
    while (steps < 1800 && !(touchesPlanet(*game.ship1) && touchesPlanet(*game.ship2))) {
        physicsStep(false);
        ++steps;
        ASSERT_EQ(planet->getPosition(), ktVec2(0, 0));
        ASSERT_EQ(planet->getAngle(), 0.0f);
    }
    EXPECT_TRUE(touchesPlanet(*game.ship1));
    EXPECT_TRUE(touchesPlanet(*game.ship2));
    EXPECT_LT(game.ship1->body->getPosition().length(), start1);
    EXPECT_LT(game.ship2->body->getPosition().length(), start2);
    for (int i = 0; i < game.contactCount; ++i) {
        const RecordedContact& r = game.contacts[static_cast<std::size_t>(i)];
        EXPECT_NE(r.shape1, nullptr);
        EXPECT_NE(r.shape2, nullptr);
        EXPECT_GE(r.state, 0);
        EXPECT_LE(r.state, 2);
        EXPECT_NEAR(r.normal.length(), 1.0f, 1e-3f);
    }
}

// The pilot swings its nose onto the player's ship and closes in on it.
TEST_F(KestrumTest, PilotTurnsTowardsAndPursuesThePlayer) {
    const auto distance = [&] { return (game.ship1->body->getPosition() - game.ship2->body->getPosition()).length(); };
    // The player's position in the pilot's body coordinates, where the nose points along +x. The
    // angle is 0 when the player is dead ahead and pi when directly behind.
    const auto noseError = [&] {
        const ktVec2 local = game.ship2->body->getLocalPoint(game.ship1->body->getPosition());
        return std::fabs(std::atan2(local.y, local.x));
    };
    const float startDistance = distance();
    const float startError = noseError();
    // At the start the player lies roughly a quarter turn off the nose, about 1.57. Without a
    // large error to begin with, the small one expected at the end would prove nothing.
    ASSERT_GT(startError, 1.0f);
    float bestError = startError;
    float closest = startDistance;
    const kinetra::ktBody* planet = planetBody();
    for (int i = 0; i < 600; ++i) {
        physicsStep();
        // Keeps the best values of the whole run instead of the last ones, since the pilot may
        // swing past its target or fly by it.
        bestError = std::fmin(bestError, noseError());
        closest = std::fmin(closest, distance());
        ASSERT_EQ(planet->getPosition(), ktVec2(0, 0));
    }
    EXPECT_LT(bestError, 0.2f);
    EXPECT_LT(closest, 0.5f * startDistance);
}

// Thrust and spin held for many steps never push a velocity past its cap.
TEST_F(KestrumTest, VelocityLimitsHoldUnderThrust) {
    key(KeySym::Left, true);
    for (int i = 0; i < 600; ++i) {
        // Called on every step without the Up key, so the ship is pushed towards its limit
        // throughout; the second ship is steered by the pilot meanwhile.
        game.ship1->thrust();
        physicsStep();
        for (Ship* ship : ships()) {
            ASSERT_LE(std::fabs(ship->body->linearVelocity.x), 50.0f);
            ASSERT_LE(std::fabs(ship->body->linearVelocity.y), 50.0f);
            ASSERT_LE(std::fabs(ship->body->angularVelocity), 2.0f);
            // The stored speed has to match the velocity after limiting; a state taken before the
            // limit would report too high a speed.
            ASSERT_NEAR(ship->state.speed, ship->body->linearVelocity.length(), 1e-4f);
        }
    }
}

} // namespace
} // namespace vexmoor
