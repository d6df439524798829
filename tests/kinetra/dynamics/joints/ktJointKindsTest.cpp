/*
 * Runs the same checks over every joint kind by means of a table that pairs a definition builder
 * with a test of the resulting class. Each pass builds a fresh scene, lets the table entry make a
 * definition for it and hands that to the world, so one kind cannot disturb the next. The shared
 * checks cover creation, refusal, list links and warm starting. Separate tests look at unset
 * defaults, at limits that are switched off and at joints removed together with their bodies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "tests/kinetra/dynamics/joints/ktJointScenes.hpp"
#include "zq/core/Exception.hpp"

namespace kinetra {
namespace {

using test::anchoredAt;

// A small scene of two wheels pinned to the ground, where every joint kind can
// be built between the ground and a hanging bob.
struct Scene {
    // Members are initialised in declaration order, and pin() uses both world and ground, so those
    // two have to stay above the wheels.
    std::unique_ptr<ktWorld> world = test::makeWorld();
    ktBody* ground = world->getGroundBody();
    ktBody* bob = test::addCircle(*world, ktVec2(2.0f, -1.0f), 0.25f);
    ktRevoluteJoint* wheel1 = pin(ktVec2(-3.0f, 0.0f));
    ktRevoluteJoint* wheel2 = pin(ktVec2(-6.0f, 0.0f));

    ktRevoluteJoint* pin(ktVec2 at) {
        ktBody* wheel = test::addCircle(*world, at, 0.5f);
        return static_cast<ktRevoluteJoint*>(
            world->createJoint(anchoredAt<ktRevoluteJointDef>(revoluteJoint, ground, wheel, at)));
    }
};

// One row of the table. The builder takes the scene as an argument because the bodies and wheel
// joints it refers to differ for each scene.
struct Kind {
    const char* name;
    std::function<std::unique_ptr<ktJointDef>(Scene&)> def;
    std::function<bool(const ktJoint*)> isClass;
};

template <typename Joint>
bool is(const ktJoint* joint) {
    return dynamic_cast<const Joint*>(joint) != nullptr;
}

// Copies the definition to the heap under its full type. Returning a ktJointDef by value would
// slice off the fields of the derived definition.
template <typename Def>
std::unique_ptr<ktJointDef> own(Def def) {
    return std::make_unique<Def>(def);
}

std::vector<Kind> kinds() {
    // The builders run after kinds() has returned, so they capture this point by value; a
    // reference would dangle.
    const ktVec2 pivot(2.0f, 0.0f);
    return {
        {"revolute",
         [=](Scene& s) { return own(anchoredAt<ktRevoluteJointDef>(revoluteJoint, s.ground, s.bob, pivot)); },
         is<ktRevoluteJoint>},
        {"prismatic",
         [=](Scene& s) {
             auto def = anchoredAt<ktPrismaticJointDef>(prismaticJoint, s.ground, s.bob, pivot);
             def.localAxis1 = ktVec2(1.0f, 0.0f);
             // This field starts as NaN in a prismatic definition, so it has to be set; the
             // revolute definition starts it at 0 and needs no such line.
             def.referenceAngle = 0.0f;
             return own(def);
         },
         is<ktPrismaticJoint>},
        {"distance",
         [=](Scene& s) {
             auto def = anchoredAt<ktDistanceJointDef>(distanceJoint, s.ground, s.bob, pivot);
             // Moves the anchor from the pivot to the bob's origin. From (2, 0) to (2, -1) the
             // distance is 1, which matches the length below; with both anchors at the pivot it
             // would be 0.
             def.localAnchor2 = ktVec2();
             def.length = 1.0f;
             return own(def);
         },
         is<ktDistanceJoint>},
        {"pulley",
         [](Scene& s) {
             ktPulleyJointDef def;
             def.type = pulleyJoint;
             def.body1 = s.bob;
             def.body2 = s.wheel1->getBody2();
             def.groundAnchor1 = ktVec2(2.0f, 1.0f);
             def.groundAnchor2 = ktVec2(-3.0f, 2.0f);
             // Both lengths fit the starting positions: the bob at (2, -1) lies 2 below its ground
             // anchor at (2, 1), and the wheel at (-3, 0) lies 2 below (-3, 2).
             def.length1 = 2.0f;
             def.length2 = 2.0f;
             def.ratio = 1.0f;
             return own(def);
         },
         is<ktPulleyJoint>},
        {"mouse",
         [](Scene& s) {
             ktMouseJointDef def;
             def.type = mouseJoint;
             def.body1 = s.ground;
             def.body2 = s.bob;
             // The target is the bob's starting position, so the joint begins without a pull.
             def.target = ktVec2(2.0f, -1.0f);
             def.maxForce = 100.0f;
             def.frequencyHz = 5.0f;
             def.dampingRatio = 0.7f;
             return own(def);
         },
         is<ktMouseJoint>},
        {"gear",
         [](Scene& s) {
             ktGearJointDef def;
             def.joint1 = s.wheel1;
             def.joint2 = s.wheel2;
             return own(def);
         },
         is<ktGearJoint>},
        {"line",
         [=](Scene& s) {
             auto def = anchoredAt<ktLineJointDef>(lineJoint, s.ground, s.bob, pivot);
             def.localAxis1 = ktVec2(0.0f, 1.0f);
             return own(def);
         },
         is<ktLineJoint>},
    };
}

// Expects creation to throw with exactly this message and to leave the joint count as it was. A
// missing exception is recorded as a non-fatal failure, so the count is still compared afterwards.
void expectRefused(ktWorld& world, const ktJointDef& def, const std::string& message) {
    const int32_t before = world.getJointCount();
    try {
        world.createJoint(def);
        ADD_FAILURE() << "type " << def.type << " was accepted";
    } catch (const zq::core::Exception& e) {
        // The std::string operand makes this compare the text; two char pointers would be compared
        // by address.
        EXPECT_EQ(e.what(), message);
    }
    EXPECT_EQ(world.getJointCount(), before);
}

TEST(ktJointKinds, CreateBuildsTheClassOfEachTypeAndRefusesOthers) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Scene scene;
        std::unique_ptr<ktJointDef> def = kind.def(scene);
        const ktJointType type = def->type;
        // The first three values lie outside 1 to 7. The last is another number within that range,
        // for example 4 for type 3 and 1 for type 7, so the type no longer fits the definition's
        // class; this must be refused with the same message.
        for (int32_t wrong : {0, -1, 8, type % 7 + 1}) {
            def->type = static_cast<ktJointType>(wrong);
            expectRefused(*scene.world, *def, "Unknown joint type.");
        }
        // The same definition has to work once its type is restored, after four refused attempts.
        def->type = type;
        ktJoint* joint = scene.world->createJoint(*def);
        ASSERT_NE(joint, nullptr);
        EXPECT_TRUE(kind.isClass(joint));
        EXPECT_EQ(joint->getType(), type);
        // The scene's two pins were created earlier, so this shows that a new joint goes to the
        // front of the world's list.
        EXPECT_EQ(scene.world->getJointList(), joint);
        EXPECT_EQ(joint->getEdge1()->joint, joint);
        // The second edge is the second body's link to the joint, so its other end is the first
        // body.
        EXPECT_EQ(joint->getEdge2()->other, joint->getBody1());
        EXPECT_FALSE(joint->getIslandFlag());
        test::run(*scene.world, 5);
        EXPECT_TRUE(std::isfinite(joint->getWorldAnchor1().x));
        EXPECT_TRUE(std::isfinite(joint->getWorldAnchor2().y));
    }
}

TEST(ktJointKinds, DefinitionsWithoutBodiesAreRefused) {
    for (const Kind& kind : kinds()) {
        if (std::string(kind.name) == "gear") continue; // takes its bodies from its joints
        SCOPED_TRACE(kind.name);
        Scene scene;
        std::unique_ptr<ktJointDef> def = kind.def(scene);
        // Clearing one body is enough for the refusal; the rest of the definition stays valid, so
        // the message can only concern the body.
        def->body2 = nullptr;
        expectRefused(*scene.world, *def, "Joint needs two bodies.");
    }
}

TEST(ktJointKinds, StepWithoutWarmStartingStartsFromZeroImpulses) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Scene scene;
        ktJoint* joint = scene.world->createJoint(*kind.def(scene));
        // Moving the bob and spinning the wheel loads the joints during the ten steps, so that
        // there are stored impulses for the cold step to drop.
        scene.bob->linearVelocity = ktVec2(3.0f, -2.0f);
        scene.wheel1->getBody2()->angularVelocity = 4.0f;
        test::run(*scene.world, 10);
        ktTimeStep cold;
        cold.dt = test::stepDt;
        cold.inverseDt = 1.0f / test::stepDt;
        cold.dtRatio = 1.0f;
        cold.warmStarting = false;
        joint->prepareVelocitySolve(cold);
        if (joint->getType() == mouseJoint) continue; // keeps its impulse regardless
        // The comparison is exact because the impulses are reset to zero, not merely reduced. No
        // velocity iteration runs after the preparation, so nothing builds them up again.
        EXPECT_EQ(joint->getReactionForce(cold.inverseDt), ktVec2());
        EXPECT_EQ(joint->getReactionTorque(cold.inverseDt), 0.0f);
    }
}

TEST(ktJointKinds, DefinitionFloatsStartUnset) {
    // NaN marks a value the caller has not supplied, so it can be told apart from a deliberate 0.
    // The revolute reference angle is an exception and starts at 0.
    EXPECT_TRUE(std::isnan(ktRevoluteJointDef().lowerAngle));
    EXPECT_EQ(ktRevoluteJointDef().referenceAngle, 0.0f);
    EXPECT_TRUE(std::isnan(ktPrismaticJointDef().referenceAngle));
    EXPECT_TRUE(std::isnan(ktDistanceJointDef().frequencyHz));
    EXPECT_TRUE(std::isnan(ktMouseJointDef().maxForce));
    EXPECT_TRUE(std::isnan(ktPulleyJointDef().maxLength2));
    EXPECT_TRUE(std::isnan(ktLineJointDef().motorSpeed));
    EXPECT_EQ(ktLineJointDef().type, undefinedJoint);
    EXPECT_EQ(ktLineJointDef().localAxis1, ktVec2());
}

// A slide along x on the ground through the origin, limited to [0, 2].
template <typename Def>
ktJoint* limitedSlide(ktWorld& world, ktBody* body, ktJointType type) {
    Def def = anchoredAt<Def>(type, world.getGroundBody(), body, ktVec2());
    def.localAxis1 = ktVec2(1.0f, 0.0f);
    // The line joint's definition has no reference angle. The requires test is evaluated for each
    // Def, so the assignment is dropped where the field does not exist and one template serves
    // both kinds.
    if constexpr (requires { def.referenceAngle; }) def.referenceAngle = 0.0f;
    def.enableLimit = true;
    def.lowerTranslation = 0.0f;
    def.upperTranslation = 2.0f;
    return world.createJoint(def);
}

TEST(ktJointKinds, DisabledLimitKeepsNoImpulse) {
    struct Case {
        const char* name;
        std::function<ktJoint*(ktWorld&, ktBody*)> make;
        std::function<void(ktJoint*)> disable;
        // The body starts exactly at the lower limit, coordinate 0, so a negative velocity meets
        // the limit in the first step.
        ktVec2 push; // velocity into the lower limit
        float spin;
    };
    const Case cases[] = {
        {"revolute",
         [](ktWorld& world, ktBody* body) {
             auto def = anchoredAt<ktRevoluteJointDef>(revoluteJoint, world.getGroundBody(), body, ktVec2());
             def.enableLimit = true;
             def.lowerAngle = 0.0f;
             def.upperAngle = 1.0f;
             return world.createJoint(def);
         },
         [](ktJoint* joint) { static_cast<ktRevoluteJoint*>(joint)->enableLimit(false); }, ktVec2(), -2.0f},
        {"prismatic",
         [](ktWorld& world, ktBody* body) { return limitedSlide<ktPrismaticJointDef>(world, body, prismaticJoint); },
         [](ktJoint* joint) { static_cast<ktPrismaticJoint*>(joint)->enableLimit(false); }, ktVec2(-2.0f, 0.0f), 0.0f},
        {"line", [](ktWorld& world, ktBody* body) { return limitedSlide<ktLineJointDef>(world, body, lineJoint); },
         [](ktJoint* joint) { static_cast<ktLineJoint*>(joint)->enableLimit(false); }, ktVec2(-2.0f, 0.0f), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto world = test::makeWorld(ktVec2());
        ktBody* body = test::addCircle(*world, ktVec2(), 0.5f);
        ktJoint* joint = c.make(*world, body);
        body->linearVelocity = c.push;
        body->angularVelocity = c.spin;
        world->step(test::stepDt, 10, 8);
        // An inverse time step of 1 returns the stored impulses unscaled. Adding force and torque
        // lets one check serve both the angular and the sliding limits, and it proves that there
        // was an impulse to lose.
        ASSERT_NE(joint->getReactionForce(1.0f).length() + std::abs(joint->getReactionTorque(1.0f)), 0.0f)
            << "the limit stopped the body";
        // Without its limit the joint has nothing left to push the resting body with.
        c.disable(joint);
        // Stopping the body by hand in a world without gravity means that any later velocity has
        // to come from the joint, such as an old limit impulse applied again by warm starting.
        body->linearVelocity = ktVec2();
        body->angularVelocity = 0.0f;
        test::run(*world, 5);
        EXPECT_NEAR(body->linearVelocity.length(), 0.0f, 1e-5f);
        EXPECT_NEAR(body->angularVelocity, 0.0f, 1e-5f);
    }
}

TEST(ktJointKinds, DestroyingAJointedBodyTakesItsJointsAlong) {
    Scene scene;
    ktWorld& world = *scene.world;
    ktBody* wheel1 = scene.wheel1->getBody2();
    ktBody* wheel2 = scene.wheel2->getBody2();
    std::vector<ktJoint*> kept;
    // Together with the two pins this makes nine joints.
    for (const Kind& kind : kinds()) kept.push_back(world.createJoint(*kind.def(scene)));
    test::run(world, 5);

    // The bob carries every kind but the gear; wheel1 the gear, the pulley and its pin.
    world.destroyBody(scene.bob);
    world.destroyBody(wheel1);
    // Destroying the bob removes six of the nine joints, the pulley included. Destroying the first
    // wheel then takes its pin and the gear, which leaves the second wheel's pin.
    ASSERT_EQ(world.getJointCount(), 1);
    EXPECT_EQ(world.getJointList(), scene.wheel2);
    EXPECT_EQ(scene.wheel2->next, nullptr);
    EXPECT_EQ(scene.wheel2->prev, nullptr);
    EXPECT_EQ(wheel2->getJointList(), scene.wheel2->getEdge2());
    // The gear was also linked to this surviving wheel, so its edge has to be gone from here too,
    // or the list would lead to a destroyed joint.
    EXPECT_EQ(wheel2->getJointList()->next, nullptr);
    EXPECT_EQ(scene.ground->getJointList(), scene.wheel2->getEdge1());
    EXPECT_EQ(scene.ground->getJointList()->next, nullptr);
    wheel2->angularVelocity = 1.0f;
    test::run(world, 10);
    // Only the pin still acts on the wheel and it leaves rotation free, so the spin has to survive
    // the ten steps.
    EXPECT_NEAR(wheel2->angularVelocity, 1.0f, 1e-4f);
}

} // namespace
} // namespace kinetra
