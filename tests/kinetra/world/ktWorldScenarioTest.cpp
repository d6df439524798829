// Whole-world scenarios: each checks a physical invariant over many steps.

#include <gtest/gtest.h>

#include <cmath>

#include "kinetra/kinetra.hpp"
#include "tests/kinetra/dynamics/joints/ktTestJoint.hpp"
#include "tests/kinetra/dynamics/ktSceneHelpers.hpp"

namespace kinetra {
namespace {

using test::addBox;
using test::addCircle;
using test::makeWorld;
using test::run;

// Plays small scenes through many steps and checks what must hold afterwards: resting heights,
// momentum, no tunnelling, sleeping and waking in groups, and the order of callbacks. Each test
// builds its own world, so nothing carries over between tests; listeners and the step log are
// locals that the world reaches through plain pointers. Positions are compared with a margin,
// often a few linearSlop, where contacts may keep some penetration, and velocities exactly where
// nothing may have acted on a body.
bool finite(ktVec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

TEST(ktWorldScenario, DroppedBoxComesToRestOnTheGroundAndSleeps) {
    auto world = makeWorld();
    addBox(*world, ktVec2(0.0f, -1.0f), 20.0f, 1.0f, 0.0f);
    // With a half height of 0.5 the centre rests at y = 0.5, because the ground box reaches up to
    // -1 + 1 = 0.
    ktBody* box = addBox(*world, ktVec2(0.3f, 4.0f), 0.5f, 0.5f);
    run(*world, 300);
    // Resting on the surface y = 0, sunk by no more than a few linearSlop.
    EXPECT_NEAR(box->getPosition().y, 0.5f, 3.0f * linearSlop);
    // The remainder drops the nearest multiple of a quarter turn, so a box that tumbled onto
    // another side passes too: an angle of 1.58 leaves about 0.009.
    EXPECT_NEAR(std::remainder(box->getAngle(), ktPi / 2.0f), 0.0f, 0.01f);
    EXPECT_TRUE(box->isSleeping());
    EXPECT_EQ(box->linearVelocity, ktVec2());
}

TEST(ktWorldScenario, PyramidOfTwentyRowsStands) {
    auto world = makeWorld();
    addBox(*world, ktVec2(0.0f, -1.0f), 40.0f, 1.0f, 0.0f);
    const int rows = 20;
    ktBody* top = nullptr;
    for (int row = 0; row < rows; ++row) {
        // Row 0 holds 20 boxes and row 19 a single one, so the last box created is the apex and
        // top ends up pointing at it.
        const int count = rows - row;
        for (int i = 0; i < count; ++i) {
            // Centres the row on x = 0 with gaps of 0.125 between the unit boxes. Row 18 has two
            // boxes, at -0.5625 and 0.5625.
            float x = (i - (count - 1) * 0.5f) * 1.125f;
            float y = 0.5f + row * 1.0f;
            top = addBox(*world, ktVec2(x, y), 0.5f, 0.5f);
        }
    }
    // 212 in all: the world's own ground body, the floor box and 210 pyramid boxes.
    ASSERT_EQ(world->getBodyCount(), 2 + rows * (rows + 1) / 2);
    const ktVec2 start = top->getPosition();
    // The first second settles each layer into the allowed penetration.
    run(*world, 60, 1.0f / 60.0f, 10, 8);
    const ktVec2 settled = top->getPosition();
    // Penetration adds up from layer to layer, so the apex may sink by one linearSlop for each of
    // the 20 rows.
    EXPECT_LT((settled - start).length(), rows * linearSlop);
    run(*world, 1000, 1.0f / 60.0f, 10, 8);
    // Measured from the settled position, so that the first sinking does not count as drift.
    const ktVec2 drift = top->getPosition() - settled;
    EXPECT_LT(drift.length(), 0.05f) << drift.x << ", " << drift.y;
    for (ktBody* b = world->getBodyList(); b; b = b->next) ASSERT_TRUE(finite(b->getPosition()));
}

TEST(ktWorldScenario, FrictionlessHeadOnCollisionKeepsMomentum) {
    auto world = makeWorld(ktVec2());
    ktBody* a = addCircle(*world, ktVec2(-5.0f, 0.0f), 0.5f, 1.0f, 0.0f, 0.5f);
    ktBody* b = addCircle(*world, ktVec2(5.0f, 0.0f), 1.0f, 2.0f, 0.0f, 0.5f);
    a->linearVelocity = ktVec2(6.0f, 0.0f);
    b->linearVelocity = ktVec2(-2.0f, 0.0f);
    auto momentum = [&] { return a->getMass() * a->linearVelocity + b->getMass() * b->linearVelocity; };
    // Taking mass as density times area, a brings about 4.71 and b about -12.57. The sum of about
    // -7.85 is well away from zero, which the relative tolerance below needs.
    const ktVec2 before = momentum();
    run(*world, 180);
    const ktVec2 after = momentum();
    // They met and bounced: a now moves left.
    EXPECT_LT(a->linearVelocity.x, 0.0f);
    EXPECT_NEAR(after.x, before.x, 1e-3f * std::abs(before.x));
    EXPECT_NEAR(after.y, 0.0f, 1e-4f);
    // Without friction, and with both centres on one line, nothing can turn the circles, so the
    // spin must be exactly zero.
    EXPECT_EQ(a->angularVelocity, 0.0f);
    // Not moving into each other any more.
    EXPECT_LE(a->linearVelocity.x, b->linearVelocity.x);
}

TEST(ktWorldScenario, BulletDoesNotTunnelThroughAThinWall) {
    for (bool continuous : {true, false}) {
        auto world = makeWorld(ktVec2());
        world->setContinuousPhysics(continuous);
        addBox(*world, ktVec2(0.0f, 0.0f), 0.05f, 5.0f, 0.0f);
        ktBodyDef def;
        def.isBullet = true;
        ktBody* bullet = addCircle(*world, ktVec2(-5.0f, 0.3f), 0.1f, 1.0f, 0.6f, 0.0f, def);
        // At 60 steps a second this is 2.5 per step, far more than the wall's thickness of 0.1 and
        // the bullet's width of 0.2 together.
        bullet->linearVelocity = ktVec2(150.0f, 0.0f);
        run(*world, 60);
        if (continuous) {
            EXPECT_LT(bullet->getPosition().x, 0.0f);
        } else {
            // Without the continuous pass the same shot passes through.
            EXPECT_GT(bullet->getPosition().x, 0.0f);
        }
    }
}

TEST(ktWorldScenario, SwitchingTheContinuousPassOffAndOnKeepsEveryBodyInItsIsland) {
    auto world = makeWorld();
    // A sleeping stack would keep its height without being solved and so hide a body that had
    // dropped out of its island.
    world->setSleepEnabled(false);
    addBox(*world, ktVec2(0.0f, -1.0f), 20.0f, 1.0f, 0.0f);
    ktBody* top = nullptr;
    for (int i = 0; i < 3; ++i) top = addBox(*world, ktVec2(0.0f, 0.5f + float(i)), 0.5f, 0.5f);
    // Stands clear of the stack and high enough to be still falling at the last check: under a
    // gravity of 10, 120 steps at 60 Hz cover only about 20.
    ktBody* falling = addCircle(*world, ktVec2(10.0f, 60.0f), 0.5f);
    // The sequence switches in both directions, and returns to each setting after the other has
    // been in use.
    for (bool continuous : {true, false, true, false}) {
        world->setContinuousPhysics(continuous);
        const float height = falling->getPosition().y;
        run(*world, 30);
        // Every body is still solved, with every contact it has.
        EXPECT_LT(falling->getPosition().y, height - 1.0f) << "continuous " << continuous;
        // Three contacts lie beneath the top box, so the margin allows two linearSlop for each.
        EXPECT_NEAR(top->getPosition().y, 2.5f, 6.0f * linearSlop) << "continuous " << continuous;
    }
}

// Keeps the reports in order and with repeats, so a test can tell how often a body was reported as
// well as which one. It leaves the body where it is, unlike a listener that wraps it around.
class CountingBoundaryListener : public ktBoundaryListener {
public:
    void onOutOfBounds(ktBody* body) override { reported.push_back(body); }
    std::vector<ktBody*> reported;
};

TEST(ktWorldScenario, BodyLeavingTheWorldBoxIsReported) {
    for (bool freeze : {true, false}) {
        auto world = makeWorld(ktVec2(), true, 20.0f);
        CountingBoundaryListener listener;
        world->setBoundaryListener(&listener);
        ktBodyDef def;
        def.allowFreeze = freeze;
        ktBody* body = addCircle(*world, ktVec2(15.0f, 0.0f), 0.5f, 1.0f, 0.6f, 0.0f, def);
        body->linearVelocity = ktVec2(60.0f, 0.0f);
        // At 60 Hz the body moves 1 per step and clears the edge at 20 after about six steps. The
        // rest of the run leaves room for the ten reports asked for below.
        run(*world, 20);
        // The loop that follows would pass on an empty list, so this has to stop the test first.
        ASSERT_FALSE(listener.reported.empty());
        for (ktBody* b : listener.reported) EXPECT_EQ(b, body);
        if (freeze) {
            EXPECT_EQ(listener.reported.size(), 1u);
            EXPECT_TRUE(body->isFrozen());
            EXPECT_EQ(body->linearVelocity, ktVec2());
            // The circle had the only proxy, since the ground body has no shapes; zero shows that
            // freezing took it out of the broad phase.
            EXPECT_EQ(world->getProxyCount(), 0);
        } else {
            // Reported at every step it stays outside, and it keeps flying.
            EXPECT_GE(listener.reported.size(), 10u);
            EXPECT_FALSE(body->isFrozen());
            EXPECT_EQ(body->linearVelocity, ktVec2(60.0f, 0.0f));
        }
    }
}

TEST(ktWorldScenario, ContactListenerHearsAddedPersistedRemovedInOrder) {
    auto world = makeWorld(ktVec2());
    test::RecordingContactListener listener;
    world->setContactListener(&listener);
    ktBody* sensorBody = world->createBody(ktBodyDef());
    ktCircleDef sensor(0.0f, 1.0f);
    sensor.isSensor = true;
    sensorBody->createShape(sensor);
    ktBody* ball = addCircle(*world, ktVec2(-3.0f, 0.0f), 0.5f);
    ball->linearVelocity = ktVec2(3.0f, 0.0f);
    // The radii add up to 1.5, so the ball overlaps the sensor from x = -1.5 to 1.5. At 60 Hz it
    // enters after half a second, leaves after one and a half, and the run ends at two.
    run(*world, 120);

    const auto kinds = listener.kinds();
    // Guards front and back against an empty list, and makes sure that at least one event lies
    // between the two.
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds.front(), "added");
    EXPECT_EQ(kinds.back(), "removed");
    for (size_t i = 1; i + 1 < kinds.size(); ++i) EXPECT_EQ(kinds[i], "persisted") << i;
    // A sensor reports but does not push.
    EXPECT_EQ(ball->linearVelocity, ktVec2(3.0f, 0.0f));
    EXPECT_TRUE(listener.results.empty());
    for (const auto& e : listener.events) {
        // The ball may be either shape of the pair; the test does not rely on their order.
        EXPECT_TRUE(e.point.shape1 == ball->getShapeList() || e.point.shape2 == ball->getShapeList());
    }
}

TEST(ktWorldScenario, RestingStackSleepsTogetherAndWakesTogether) {
    auto world = makeWorld();
    addBox(*world, ktVec2(0.0f, -1.0f), 20.0f, 1.0f, 0.0f);
    ktBody* lower = addBox(*world, ktVec2(0.0f, 0.5f), 0.5f, 0.5f);
    ktBody* upper = addBox(*world, ktVec2(0.0f, 1.5f), 0.5f, 0.5f);
    run(*world, 300);
    ASSERT_TRUE(lower->isSleeping());
    ASSERT_TRUE(upper->isSleeping());

    // The force wakes only the body it acts on. The box below is reached during the next step,
    // through their contact.
    upper->applyForce(ktVec2(1.0f, 0.0f), upper->getWorldCenter());
    EXPECT_FALSE(upper->isSleeping());
    EXPECT_TRUE(lower->isSleeping());
    run(*world, 1);
    EXPECT_FALSE(lower->isSleeping());
}

TEST(ktWorldScenario, TimeOfImpactIslandStaysWithinItsRoom) {
    // Forty bullet boxes in a row, all touching the ground and their
    // neighbours, hit by a fast bullet: far more than 32 fast contacts meet
    // in one impact. (Run under AddressSanitizer to see no overrun.)
    auto world = makeWorld();
    addBox(*world, ktVec2(0.0f, -1.0f), 60.0f, 1.0f, 0.0f);
    ktBodyDef def;
    def.isBullet = true;
    std::vector<ktBody*> row;
    for (int i = 0; i < 40; ++i)
        row.push_back(addBox(*world, ktVec2(i * 0.99f, 0.5f), 0.5f, 0.5f, 1.0f, 0.6f, 0.0f, def));
    // Chained by joints too: more than 32 joints reach the same impact.
    for (int i = 0; i + 1 < 40; ++i) {
        test::ktTestJointDef joint;
        joint.body1 = row[static_cast<size_t>(i)];
        joint.body2 = row[static_cast<size_t>(i + 1)];
        // Keeps the contacts between joined neighbours, which the scene needs in large numbers as
        // well as the joints.
        joint.collideConnected = true;
        world->createJoint(joint);
    }
    // Lets the row settle, so its contacts exist before the shot arrives.
    run(*world, 30);
    ktBody* shot = addCircle(*world, ktVec2(-6.0f, 0.5f), 0.2f, 5.0f, 0.6f, 0.0f, def);
    shot->linearVelocity = ktVec2(180.0f, 0.0f);
    run(*world, 60);
    EXPECT_LT(shot->getPosition().x, row.front()->getPosition().x);
    for (ktBody* b : row) {
        ASSERT_TRUE(finite(b->getPosition()));
        // A box lying flat has its centre at 0.5; lower than 0.3 means it was driven into the
        // ground.
        EXPECT_GT(b->getPosition().y, 0.3f);
    }
}

} // namespace
} // namespace kinetra

namespace kinetra {
namespace {

TEST(ktWorldScenario, FluidParticlesComeToRestOnABody) {
    auto world = makeWorld();
    test::addBox(*world, ktVec2(0.0f, -1.0f), 20.0f, 1.0f, 0.0f);
    ktBody* raft = test::addBox(*world, ktVec2(0.0f, 0.25f), 2.0f, 0.25f, 0.2f);
    for (int i = 0; i < 12; ++i) {
        // The particles start at x = -1.5 to 1.25, all above the raft, which spans -2 to 2. The
        // heights repeat as 2.0, 2.1 and 2.2, so neighbours do not start level.
        world->addFluidParticle(new ktFluidParticle(ktVec2(-1.5f + 0.25f * i, 2.0f + 0.1f * (i % 3)), 0.05f, 0.1f));
    }
    ASSERT_EQ(world->getFluidParticles().size(), 12u);
    test::run(*world, 180);
    for (ktFluidParticle* p : world->getFluidParticles()) {
        ASSERT_TRUE(std::isfinite(p->position.x) && std::isfinite(p->position.y));
        // Every particle fell onto the raft (top at y = 0.5) and stays on it.
        EXPECT_GT(p->position.y, 0.4f);
        EXPECT_LT(p->position.y, 0.7f);
    }
    EXPECT_NEAR(raft->getPosition().y, 0.25f, 3.0f * linearSlop);
}

} // namespace
} // namespace kinetra

namespace kinetra {
namespace {

// Writes what happens during a step into one shared log.
struct StepLog {
    std::vector<std::string> entries;
    // Must be set before the first step, because add uses it without a check.
    ktWorld* world = nullptr;
    // Turns false at the first entry written while the world is unlocked and stays false. Clearing
    // the entries does not reset it.
    bool alwaysLocked = true;
    void add(const char* what) {
        alwaysLocked = alwaysLocked && world->isLocked();
        // Folds a run of equal entries into one, so the log shows phases and not counts: two
        // contact points followed by a generator give "contact", "generator".
        if (entries.empty() || entries.back() != what) entries.push_back(what);
    }
};

// Added, persisted and removed share one word because the test asks only for the phase they come
// in. Results have their own word, since they come from the later solving.
class LoggingContacts : public ktContactListener {
public:
    explicit LoggingContacts(StepLog& log) : log(log) {}
    void onContactAdded(ktContactPoint) override { log.add("contact"); }
    void onContactPersisted(ktContactPoint) override { log.add("contact"); }
    void onContactRemoved(ktContactPoint) override { log.add("contact"); }
    void onContactResult(ktContactResult) override { log.add("result"); }
    StepLog& log;
};

class LoggingBounds : public ktBoundaryListener {
public:
    explicit LoggingBounds(StepLog& log) : log(log) {}
    void onOutOfBounds(ktBody*) override { log.add("boundary"); }
    StepLog& log;
};

// Applies no force, so registering it leaves the motion of the box as it would be.
class LoggingGenerator : public ktForceGenerator {
public:
    LoggingGenerator(ktBody* body, StepLog& log) : ktForceGenerator(body), log(log) {}
    void update() override { log.add("generator"); }
    StepLog& log;
};

TEST(ktWorldScenario, StepRunsContactsGeneratorsIslandsThenProxyMoves) {
    auto world = makeWorld(ktVec2(0.0f, -10.0f), false, 20.0f);
    StepLog log;
    log.world = world.get();
    LoggingContacts contacts(log);
    LoggingBounds bounds(log);
    world->setContactListener(&contacts);
    world->setBoundaryListener(&bounds);
    addBox(*world, ktVec2(0.0f, -1.0f), 10.0f, 1.0f, 0.0f);
    // The lower face lies at -0.01, so the box overlaps the ground from the start and has a
    // contact at once.
    ktBody* box = addBox(*world, ktVec2(0.0f, 0.49f), 0.5f, 0.5f);
    world->addForceGenerator(new LoggingGenerator(box, log));
    ktBodyDef def;
    // A frozen body would be reported in the first step and be missing from the second, which is
    // the one compared.
    def.allowFreeze = false;
    addCircle(*world, ktVec2(30.0f, 0.0f), 0.5f, 1.0f, 0.6f, 0.0f, def); // outside the box from the start

    run(*world, 1); // the new contact reports from the next step on
    log.entries.clear();
    run(*world, 1);
    // A result after the generator shows that forces are gathered before solving; the boundary at
    // the end shows that proxies move after it.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"contact", "generator", "result", "boundary"}));
    EXPECT_TRUE(log.alwaysLocked);
    EXPECT_FALSE(world->isLocked());
}

} // namespace
} // namespace kinetra

namespace kinetra {
namespace {

TEST(ktWorldScenario, DistanceJointKeepsAPendulumOnItsCircle) {
    auto world = makeWorld();
    ktBody* bob = addCircle(*world, ktVec2(2.0f, 5.0f), 0.25f);
    ktDistanceJointDef def;
    def.type = distanceJoint;
    def.body1 = world->getGroundBody();
    def.body2 = bob;
    // The anchor lies at (0, 5) and the bob starts at (2, 5), so the length of 2 holds from the
    // first step.
    def.localAnchor1 = ktVec2(0.0f, 5.0f);
    def.localAnchor2 = ktVec2();
    def.length = 2.0f;
    def.frequencyHz = 0.0f;
    def.dampingRatio = 0.0f;
    ASSERT_NE(world->createJoint(def), nullptr);
    // Kept as a minimum over the run because the bob swings on past the bottom, which lies at 5 -
    // 2 = 3.
    float lowest = bob->getPosition().y;
    for (int i = 0; i < 240; ++i) {
        world->step(1.0f / 60.0f, 10, 8);
        const float radius = (bob->getPosition() - ktVec2(0.0f, 5.0f)).length();
        ASSERT_NEAR(radius, 2.0f, 0.05f) << i;
        lowest = std::min(lowest, bob->getPosition().y);
    }
    // It swung down through the bottom of the circle.
    EXPECT_LT(lowest, 3.1f);
}

} // namespace
} // namespace kinetra

namespace kinetra {
namespace {

TEST(ktWorldScenario, ImpactBeyondTheWorldBoxFreezesItsBodiesCleanly) {
    // A bullet catches up with a box after both have left the world box, so
    // the continuous pass freezes them, which ends their contact while the
    // impact's island still lists it. (Run under AddressSanitizer.)
    auto world = makeWorld(ktVec2(), false, 10.0f);
    CountingBoundaryListener listener;
    world->setBoundaryListener(&listener);
    ktBody* box = addBox(*world, ktVec2(9.9f, 0.0f), 0.2f, 0.2f);
    box->linearVelocity = ktVec2(60.0f, 0.0f);
    ktBodyDef def;
    def.isBullet = true;
    ktBody* bullet = addCircle(*world, ktVec2(8.0f, 0.0f), 0.1f, 1.0f, 0.6f, 0.0f, def);
    // The gap is 9.7 - 8.1 = 1.6 and closes at 140 a second, so they meet after about 0.011 s,
    // within one step of 1/60 s. By then the bullet's centre is near 10.29 and the box's near
    // 10.59, both wholly past the edge at 10.
    bullet->linearVelocity = ktVec2(200.0f, 0.0f);
    run(*world, 1);
    EXPECT_EQ(listener.reported.size(), 2u);
    EXPECT_TRUE(box->isFrozen());
    EXPECT_TRUE(bullet->isFrozen());
    EXPECT_EQ(world->getContactCount(), 0);
    EXPECT_EQ(world->getProxyCount(), 0);
    // Frozen bodies must not be reported again, so the count stays at one report for each.
    run(*world, 2);
    EXPECT_EQ(listener.reported.size(), 2u);
}

} // namespace
} // namespace kinetra
