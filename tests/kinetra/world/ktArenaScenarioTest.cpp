// The game's use of the engine: two polygon ships and a static circle
// planet in a box without gravity, pulled by attractors, wrapped around by a
// boundary listener and watched by a contact listener, stepped at 60 Hz with
// 5 velocity iterations and 1 position iteration.

#include <gtest/gtest.h>

#include <cmath>

#include "kinetra/kinetra.hpp"
#include "tests/kinetra/dynamics/ktSceneHelpers.hpp"

namespace kinetra {
namespace {

constexpr float arenaHalfWidth = 400.0f;
constexpr float arenaHalfHeight = 250.0f;

// Moves a body that left the arena to the opposite side.
class WrapListener : public ktBoundaryListener {
public:
    void onOutOfBounds(ktBody* body) override {
        ++wraps;
        ktVec2 c = body->getWorldCenter();
        if (c.x > arenaHalfWidth)
            c.x -= 2.0f * arenaHalfWidth - 10.0f;
        else if (c.x < -arenaHalfWidth)
            c.x += 2.0f * arenaHalfWidth - 10.0f;
        if (c.y > arenaHalfHeight)
            c.y -= 2.0f * arenaHalfHeight - 10.0f;
        else if (c.y < -arenaHalfHeight)
            c.y += 2.0f * arenaHalfHeight - 10.0f;
        body->setWorldCenter(c);
    }
    int wraps = 0;
};

ktBody* addShip(ktWorld& world, ktVec2 at) {
    ktBodyDef def(at, 0.0f);
    def.allowFreeze = false;
    ktBody* ship = world.createBody(def);
    ship->createShape(ktPolyDef(1.0f, {ktVec2(-1, -1), ktVec2(1, -1), ktVec2(0, 2)}));
    ship->createShape(ktPolyDef(1.0f, {ktVec2(-2, -1.5f), ktVec2(-1, -1.5f), ktVec2(-1, 0.5f)}));
    ship->createShape(ktPolyDef(1.0f, {ktVec2(1, -1.5f), ktVec2(2, -1.5f), ktVec2(1, 0.5f)}));
    ship->computeMassFromShapes();
    return ship;
}

struct Arena {
    Arena()
        : world(ktAABB(ktVec2(-arenaHalfWidth, -arenaHalfHeight), ktVec2(arenaHalfWidth, arenaHalfHeight)), ktVec2(),
                false) {
        world.setBoundaryListener(&wrap);
        world.setContactListener(&contacts);
        planet = world.createBody(ktBodyDef(ktVec2(), 0.0f));
        ktCircleDef rock(0.0f, 20.0f);
        rock.friction = 0.2f;
        rock.restitution = 0.3f;
        planet->createShape(rock);
        planet->computeMassFromShapes();
        ships[0] = addShip(world, ktVec2(-100.0f, 60.0f));
        ships[1] = addShip(world, ktVec2(120.0f, -40.0f));
        for (ktBody* s : ships) world.addForceGenerator(new ktAttractor(s, ktVec2(), 40.0f, 0.0f, 300.0f));
    }

    void step() { world.step(1.0f / 60.0f, 5, 1); }

    ktWorld world;
    WrapListener wrap;
    test::RecordingContactListener contacts;
    ktBody* planet;
    ktBody* ships[2];
};

TEST(ktArenaScenario, AttractorsPullShipsOntoThePlanetWithoutSinkingIn) {
    Arena arena;
    const float startDistance = arena.ships[0]->getPosition().length();
    for (int i = 0; i < 120; ++i) arena.step();
    EXPECT_LT(arena.ships[0]->getPosition().length(), startDistance);
    const ktVec2 towardPlanet = -1.0f * arena.ships[0]->getPosition();
    EXPECT_GT(dot(arena.ships[0]->linearVelocity, towardPlanet), 0.0f);

    for (int i = 0; i < 1500; ++i) arena.step();
    EXPECT_FALSE(arena.contacts.events.empty());
    EXPECT_EQ(arena.planet->getPosition(), ktVec2());
    for (ktBody* ship : arena.ships) {
        // A ship reaches no deeper than its size into the planet of radius 20.
        EXPECT_GT(ship->getPosition().length(), 19.0f);
        EXPECT_TRUE(std::isfinite(ship->getAngle()));
        EXPECT_FALSE(ship->isFrozen());
    }
    for (const auto& e : arena.contacts.events) {
        EXPECT_TRUE(e.point.shape1 != nullptr && e.point.shape2 != nullptr);
    }
}

TEST(ktArenaScenario, ShipLeavingTheArenaIsWrappedAndKeepsFlying) {
    Arena arena;
    ktBody* ship = arena.ships[1];
    std::unique_ptr<ktForceGenerator> pull(ship->forceGenerator);
    ASSERT_TRUE(arena.world.removeForceGenerator(pull.get()));
    ship->setWorldCenter(ktVec2(380.0f, 100.0f));
    ship->linearVelocity = ktVec2(60.0f, 0.0f);
    for (int i = 0; i < 60; ++i) arena.step();
    EXPECT_GE(arena.wrap.wraps, 1);
    EXPECT_LT(ship->getPosition().x, 0.0f);
    EXPECT_NEAR(ship->linearVelocity.x, 60.0f, 1e-3f);
    EXPECT_FALSE(ship->isFrozen());
    // Its proxies followed it: the ship still has a proxy per shape.
    for (ktShape* s = ship->getShapeList(); s; s = s->next) EXPECT_NE(s->proxyId, nullProxy);
}

} // namespace
} // namespace kinetra
