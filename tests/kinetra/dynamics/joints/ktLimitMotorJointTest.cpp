// The limit and motor controls the revolute, prismatic and line joints share,
// and a replay that pins their solver's results to the last bit.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kinetra/kinetra.hpp"
#include "tests/kinetra/dynamics/joints/ktJointScenes.hpp"

namespace kinetra {
namespace {

// One world with a ground body and one dynamic body per joint kind; each
// joint starts with its limit and motor on.
struct LimitMotorScene {
    // Members are initialised in the order they are declared, so the world has to stay first: the
    // ground and the bodies below are made from it.
    std::unique_ptr<ktWorld> world = test::makeWorld();
    ktBody* ground = world->getGroundBody();
    ktBody* pendulum = test::addBox(*world, ktVec2(0.0f, 8.0f), 0.25f, 2.0f);
    ktBody* slider = test::addBox(*world, ktVec2(5.0f, 10.0f), 1.0f, 0.5f);
    ktBody* bead = test::addCircle(*world, ktVec2(-5.0f, 10.0f), 0.5f);
    ktRevoluteJoint* hinge = nullptr;
    ktPrismaticJoint* rail = nullptr;
    ktLineJoint* line = nullptr;

    // Ties each body to the ground with its own joint, so the three do not act on each other
    // through a shared joint. The hinge sits 2 above the pendulum's centre, while the rail and the
    // line are anchored at the centres of their bodies.
    LimitMotorScene() {
        auto h = test::anchoredAt<ktRevoluteJointDef>(revoluteJoint, ground, pendulum, ktVec2(0.0f, 10.0f));
        h.enableLimit = true;
        h.lowerAngle = -0.5f;
        h.upperAngle = 0.7f;
        h.enableMotor = true;
        h.motorSpeed = 1.5f;
        h.maxMotorTorque = 50.0f;
        hinge = static_cast<ktRevoluteJoint*>(world->createJoint(h));

        auto r = test::anchoredAt<ktPrismaticJointDef>(prismaticJoint, ground, slider, ktVec2(5.0f, 10.0f));
        // A unit vector, as 0.64 + 0.36 = 1, so translations are plain distances. It points
        // upwards, so gravity and the motor speed of -1 both drive the slider towards the lower
        // limit.
        r.localAxis1 = ktVec2(0.8f, 0.6f);
        r.referenceAngle = 0.0f;
        r.enableLimit = true;
        r.lowerTranslation = -2.0f;
        r.upperTranslation = 3.0f;
        r.enableMotor = true;
        r.motorSpeed = -1.0f;
        r.maxMotorForce = 30.0f;
        rail = static_cast<ktPrismaticJoint*>(world->createJoint(r));

        auto l = test::anchoredAt<ktLineJointDef>(lineJoint, ground, bead, ktVec2(-5.0f, 10.0f));
        // This axis is also of unit length but points downwards, so gravity and the motor speed of
        // 2 both drive the bead towards the upper limit.
        l.localAxis1 = ktVec2(0.6f, -0.8f);
        l.enableLimit = true;
        l.lowerTranslation = -1.0f;
        l.upperTranslation = 1.0f;
        l.enableMotor = true;
        l.motorSpeed = 2.0f;
        l.maxMotorForce = 10.0f;
        line = static_cast<ktLineJoint*>(world->createJoint(l));
    }
};

// Copies the bytes, since reading a float through an integer pointer would be undefined behaviour.
// Comparing bits is stricter than comparing floats: 0 and -0 are equal as floats but differ here.
std::uint32_t bitsOf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Steps the scene, changing every limit and motor setting on the way, and
// returns the bit patterns of each moving body's position and angle.
std::vector<std::uint32_t> replay() {
    // Each call builds its own scene, so two replays share no state. The run takes 30 + 30 + 60 =
    // 120 steps, and the calls between them must keep their place and order for the recorded bits
    // to match.
    LimitMotorScene s;
    test::run(*s.world, 30);
    // In the second stretch the hinge motor turns round from 1.5 to -2, the rail runs on its limit
    // without a motor, and the line runs on its motor without a limit, now pulling up its slope.
    s.hinge->setLimits(-1.0f, 1.0f);
    s.hinge->setMotorSpeed(-2.0f);
    s.hinge->setMaxMotorTorque(80.0f);
    s.rail->enableMotor(false);
    s.rail->setLimits(-1.0f, 1.0f);
    s.line->enableLimit(false);
    s.line->setMaxMotorForce(20.0f);
    s.line->setMotorSpeed(-1.0f);
    test::run(*s.world, 30);
    // In the last stretch the combinations change again: the hinge has only its motor, the rail
    // has both limit and motor, and the line has only its limit.
    s.hinge->enableLimit(false);
    s.rail->enableMotor(true);
    s.rail->setMotorSpeed(0.5f);
    s.rail->setMaxMotorForce(40.0f);
    s.line->enableLimit(true);
    s.line->enableMotor(false);
    test::run(*s.world, 60);

    std::vector<std::uint32_t> bits;
    // The order of bodies and values is that of the recorded table: three values for each body
    // make nine in all, so index 4 is the slider's y.
    for (const ktBody* body : {s.pendulum, s.slider, s.bead}) {
        const ktVec2 p = body->getPosition();
        for (float f : {p.x, p.y, body->getAngle()}) bits.push_back(bitsOf(f));
    }
    return bits;
}

// Besides the solver, the scene's settings, the step counts and the way the compiler rounds float
// expressions feed into these bits. The slider's angle is recorded as exactly +0; a result of -0
// would have the bits 0x80000000 and fail.
TEST(ktLimitMotorJoint, ReplayKeepsEveryBitOfTheBodyPositions) {
    // Recorded from the joints' solver as it stands; any change to its order
    // of operations shows here. Per body (pendulum, slider, bead): x, y, angle.
    // clang-format off
    const std::vector<std::uint32_t> recorded = {
        0xbff6a22f, 0x412893a7, 0xbfebcb2b, // -1.92682445, 10.5360479, -1.84213769
        0x4092f1bc, 0x411b1aa7, 0x00000000, //  4.59200859,  9.69400692, 0
        0xc092dad9, 0x41173c91, 0x3fb98b66, // -4.5892148,   9.45228672,  1.4495666
    };
    // clang-format on
    const std::vector<std::uint32_t> now = replay();
    // Comparing two replays first tells two failures apart: if they differ, the run itself is not
    // repeatable; if they agree but miss the table, the results have changed.
    EXPECT_EQ(now, replay()) << "two runs of one scene differ";
    // Stops the test on a wrong size, because the loop below indexes both vectors with one
    // counter.
    ASSERT_EQ(now.size(), recorded.size());
    for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], recorded[i]) << "value " << i;
}

// Every limit and motor setter of every joint kind wakes both bodies and
// stores its value; the getters return it.
TEST(ktLimitMotorJoint, SettersWakeBothBodiesAndStoreTheirValue) {
    // One row per setter. The name is more than a label: its first word picks the body that must
    // wake, and a name starting with neither hinge nor rail counts as the line's. Each value set
    // differs from the one the scene's constructor chose, so a setter that stored nothing would
    // fail its check.
    struct Setter {
        std::string name;
        std::function<void(LimitMotorScene&)> set;
        std::function<void(LimitMotorScene&)> check;
    };
    // clang-format off
    const std::vector<Setter> setters = {
        {"hinge enableLimit", [](auto& s) { s.hinge->enableLimit(false); },
                              [](auto& s) { EXPECT_FALSE(s.hinge->isLimitEnabled()); }},
        {"hinge setLimits",   [](auto& s) { s.hinge->setLimits(-0.25f, 0.5f); },
                              [](auto& s) { EXPECT_EQ(s.hinge->getLowerLimit(), -0.25f);
                                            EXPECT_EQ(s.hinge->getUpperLimit(), 0.5f); }},
        {"hinge enableMotor", [](auto& s) { s.hinge->enableMotor(false); },
                              [](auto& s) { EXPECT_FALSE(s.hinge->isMotorEnabled()); }},
        {"hinge motorSpeed",  [](auto& s) { s.hinge->setMotorSpeed(-3.0f); },
                              [](auto& s) { EXPECT_EQ(s.hinge->getMotorSpeed(), -3.0f); }},
        {"hinge maxTorque",   [](auto& s) { s.hinge->setMaxMotorTorque(7.0f); },
                              [](auto& s) { EXPECT_EQ(s.hinge->maxMotorTorque, 7.0f); }},
        {"rail enableLimit",  [](auto& s) { s.rail->enableLimit(false); },
                              [](auto& s) { EXPECT_FALSE(s.rail->isLimitEnabled()); }},
        {"rail setLimits",    [](auto& s) { s.rail->setLimits(-4.0f, 6.0f); },
                              [](auto& s) { EXPECT_EQ(s.rail->getLowerLimit(), -4.0f);
                                            EXPECT_EQ(s.rail->getUpperLimit(), 6.0f); }},
        {"rail enableMotor",  [](auto& s) { s.rail->enableMotor(false); },
                              [](auto& s) { EXPECT_FALSE(s.rail->isMotorEnabled()); }},
        {"rail motorSpeed",   [](auto& s) { s.rail->setMotorSpeed(2.5f); },
                              [](auto& s) { EXPECT_EQ(s.rail->getMotorSpeed(), 2.5f); }},
        {"rail maxForce",     [](auto& s) { s.rail->setMaxMotorForce(9.0f); },
                              [](auto& s) { EXPECT_EQ(s.rail->maxMotorForce, 9.0f); }},
        {"line enableLimit",  [](auto& s) { s.line->enableLimit(false); },
                              [](auto& s) { EXPECT_FALSE(s.line->isLimitEnabled()); }},
        {"line setLimits",    [](auto& s) { s.line->setLimits(-0.5f, 2.0f); },
                              [](auto& s) { EXPECT_EQ(s.line->getLowerLimit(), -0.5f);
                                            EXPECT_EQ(s.line->getUpperLimit(), 2.0f); }},
        {"line enableMotor",  [](auto& s) { s.line->enableMotor(false); },
                              [](auto& s) { EXPECT_FALSE(s.line->isMotorEnabled()); }},
        {"line motorSpeed",   [](auto& s) { s.line->setMotorSpeed(-0.75f); },
                              [](auto& s) { EXPECT_EQ(s.line->getMotorSpeed(), -0.75f); }},
        {"line maxForce",     [](auto& s) { s.line->setMaxMotorForce(11.0f); },
                              [](auto& s) { EXPECT_EQ(s.line->maxMotorForce, 11.0f); }},
    };
    // clang-format on
    for (const Setter& setter : setters) {
        SCOPED_TRACE(setter.name);
        // A new scene for each row keeps one setter's change out of the next row's result.
        LimitMotorScene s;
        // The bodies must be put to sleep after the joints are created and before the setter runs,
        // so that an awake body can be put down to the setter.
        for (ktBody* body : {s.pendulum, s.slider, s.bead}) body->putToSleep();
        setter.set(s);
        // The setter's joint is the one named first: its body alone wakes.
        const ktBody* own = setter.name.starts_with("hinge")  ? s.pendulum
                            : setter.name.starts_with("rail") ? s.slider
                                                              : s.bead;
        // For "hinge setLimits", for example, the pendulum must be awake while the slider and the
        // bead still sleep. The comparison with own turns both demands into one check.
        for (const ktBody* body : {s.pendulum, s.slider, s.bead})
            EXPECT_EQ(body->isSleeping(), body != own) << (body == own ? "own body sleeps" : "other body woke");
        setter.check(s);
    }
}

} // namespace
} // namespace kinetra
