/*
 * Checks how joints are built and how the small matrix solvers behave, without stepping a world.
 * One part hands definitions to ktJoint::create and expects either a joint of the right class or
 * an exception with a fixed text. The other part solves small linear systems and puts the answers
 * back into the equations. A test definition and joint from the helper header stand in for a real
 * joint kind, so the common part can be checked alone.
 */
#include <gtest/gtest.h>

#include "kinetra/dynamics/joints/ktJoint.hpp"
#include "tests/kinetra/dynamics/joints/ktTestJoint.hpp"
#include "tests/kinetra/dynamics/ktSceneHelpers.hpp"
#include "zq/core/Exception.hpp"

namespace kinetra {
namespace {

// Passes only when create throws zq::core::Exception with exactly this text. An exception of
// another type leaves the helper and fails the test in the framework.
void expectUnknownJointType(const ktJointDef& def) {
    try {
        // If create does return a joint, delete frees it before the failure is recorded, so the
        // failing path does not leak.
        delete ktJoint::create(def);
        ADD_FAILURE() << "type " << def.type << " was accepted";
    } catch (const zq::core::Exception& e) {
        EXPECT_STREQ(e.what(), "Unknown joint type.");
    }
}

TEST(ktJoint, FactoryRefusesUnknownTypesAndMismatchedDefinitions) {
    ktJointDef base;
    EXPECT_EQ(base.type, undefinedJoint);
    expectUnknownJointType(base);
    for (int32_t type : {-1, 8, 3}) {
        base.type = static_cast<ktJointType>(type);
        expectUnknownJointType(base);
    }
    // A definition whose class describes another kind than its type says.
    test::ktTestJointDef mismatched;
    // Under its own type this definition is accepted, as the next test shows, so the changed type
    // alone must cause the refusal.
    mismatched.type = distanceJoint;
    expectUnknownJointType(mismatched);
}

TEST(ktJoint, FactoryBuildsTheCommonPart) {
    auto world = test::makeWorld();
    ktBody* a = test::addCircle(*world, ktVec2(), 0.5f);
    ktBody* b = test::addCircle(*world, ktVec2(2, 0), 0.5f);
    int tag = 0;
    test::ktTestJointDef def;
    def.body1 = a;
    def.body2 = b;
    def.collideConnected = true;
    def.userData = &tag;
    // Declared after the world, the joint is destroyed first, while its two bodies still exist. It
    // comes straight from the factory and not from world->createJoint, so its list links and edges
    // are expected to be null still.
    std::unique_ptr<ktJoint> joint(ktJoint::create(def));
    EXPECT_NE(dynamic_cast<test::ktTestJoint*>(joint.get()), nullptr);
    EXPECT_EQ(joint->getType(), revoluteJoint);
    EXPECT_EQ(joint->getBody1(), a);
    EXPECT_EQ(joint->getBody2(), b);
    EXPECT_TRUE(joint->getCollideConnected());
    EXPECT_FALSE(joint->getIslandFlag());
    EXPECT_EQ(joint->userData, &tag);
    EXPECT_EQ(joint->prev, nullptr);
    EXPECT_EQ(joint->next, nullptr);
    EXPECT_EQ(joint->getEdge1()->joint, nullptr);
    EXPECT_EQ(joint->getEdge2()->next, nullptr);
    // NaN marks a value that is not worked out yet. It compares unequal even to itself, so
    // EXPECT_EQ could not test for it.
    EXPECT_TRUE(std::isnan(joint->invMass1));
}

TEST(ktJoint, SmallLinearSolves) {
    // K is not symmetric, so a solver that mixed up rows and columns would miss (8, 7) when its
    // answer is multiplied back.
    ktMatrix22 K(ktVec2(4.0f, 1.0f), ktVec2(2.0f, 3.0f));
    ktVec2 x = solve22(K, ktVec2(8.0f, 7.0f));
    ktVec2 back = mul(K, x);
    EXPECT_NEAR(back.x, 8.0f, 1e-5f);
    EXPECT_NEAR(back.y, 7.0f, 1e-5f);

    ktMatrix33 M;
    M.col1 = {2.0f, 0.0f, 1.0f};
    M.col2 = {0.0f, 3.0f, 0.0f};
    M.col3 = {1.0f, 0.0f, 4.0f};
    // Written out by rows, the system is 2x + z = 5, 3y = 6 and x + 4z = 9, with the solution
    // (11/7, 2, 13/7).
    ktVec3 y = solve33(M, {5.0f, 6.0f, 9.0f});
    EXPECT_NEAR(2.0f * y.x + y.z, 5.0f, 1e-5f);
    EXPECT_NEAR(3.0f * y.y, 6.0f, 1e-5f);
    EXPECT_NEAR(y.x + 4.0f * y.z, 9.0f, 1e-5f);
    // Only the upper left 2 by 2 part counts here: 2x = 4 and 3y = 6 give (2, 2), and the 1 in
    // col1.z plays no role.
    ktVec2 z = solve22(M, ktVec2(4.0f, 6.0f));
    EXPECT_NEAR(z.x, 2.0f, 1e-6f);
    EXPECT_NEAR(z.y, 2.0f, 1e-6f);
}

} // namespace
} // namespace kinetra
