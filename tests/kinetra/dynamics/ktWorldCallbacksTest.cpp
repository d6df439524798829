/*
 * Checks the plain records passed to world callbacks, the mixing of surface materials, the contact
 * key and the default collision filter. None of it needs a world: the shapes are built straight
 * from definitions and handed to the filter.
 */
#include "kinetra/dynamics/ktWorldCallbacks.hpp"

#include <gtest/gtest.h>

#include "kinetra/collision/shapes/ktCircle.hpp"

using namespace kinetra;

namespace {

// Only the filter fields matter here; density and radius are placeholders.
ktCircle circleWith(int32_t category, int32_t mask, int32_t group) {
    ktCircleDef def(1.0f, 1.0f);
    def.filter.categoryBits = category;
    def.filter.maskBits = mask;
    def.filter.groupIndex = group;
    return ktCircle(def);
}

} // namespace

TEST(ktWorldCallbacksTest, DefaultRecordsAreEmpty) {
    ktContactPoint p;
    EXPECT_EQ(p.shape1, nullptr);
    EXPECT_EQ(p.shape2, nullptr);
    EXPECT_EQ(p.position, ktVec2(0, 0));
    EXPECT_EQ(p.velocity, ktVec2(0, 0));
    EXPECT_EQ(p.normal, ktVec2(0, 0));
    EXPECT_EQ(p.separation, 0.0f);
    EXPECT_EQ(p.friction, 0.0f);
    EXPECT_EQ(p.restitution, 0.0f);
    EXPECT_EQ(p.id.key(), 0);
    EXPECT_EQ(p.id.flip, 0);

    ktContactResult r;
    EXPECT_EQ(r.shape1, nullptr);
    EXPECT_EQ(r.position, ktVec2(0, 0));
    EXPECT_EQ(r.normalImpulse, 0.0f);
    EXPECT_EQ(r.tangentImpulse, 0.0f);
    EXPECT_EQ(r.id.incidentEdge, 0);

    ktManifold m;
    EXPECT_EQ(m.pointCount, 0);
    // Even a point beyond pointCount starts with a zero impulse.
    EXPECT_EQ(m.points[1].normalImpulse, 0.0f);
}

// Friction is the geometric mean, sqrt(0.25 * 1) = 0.5, so one frictionless surface makes the pair
// frictionless. Restitution takes the larger value, so one bouncy surface is enough.
TEST(ktWorldCallbacksTest, MixingOfMaterials) {
    EXPECT_EQ(mixFriction(0.0f, 0.8f), 0.0f);
    EXPECT_NEAR(mixFriction(0.25f, 1.0f), 0.5f, 1e-7f);
    EXPECT_EQ(mixRestitution(0.0f, 0.5f), 0.5f);
    EXPECT_EQ(mixRestitution(0.5f, 0.0f), 0.5f);
    EXPECT_EQ(mixRestitution(0.0f, 0.0f), 0.0f);
}

// The first two ids share only their leading 3 and still have equal keys; changing that value
// alone to 4 changes the key.
TEST(ktWorldCallbacksTest, KeyIsTheReferenceSideAlone) {
    ktContactId a{3, 1, 0, 0};
    ktContactId b{3, 255, 7, 1};
    ktContactId c{4, 1, 0, 0};
    EXPECT_EQ(a.key(), b.key());
    EXPECT_NE(a.key(), c.key());
}

// A shared group other than zero decides alone: positive collides, negative does not. Otherwise
// each mask must contain the other's category, so mask 0x4 against category 2 gives 0 and refuses.
TEST(ktContactFilterTest, GroupsThenCategoriesAndMasks) {
    struct Case {
        const char* what;
        ktCollisionFilter f1, f2;
        bool collide;
    };
    const Case cases[] = {
        {"defaults", {1, 0xFFFF, 0}, {1, 0xFFFF, 0}, true},
        {"same positive group overrides masks", {1, 0, 3}, {2, 0, 3}, true},
        {"same negative group never collides", {1, 0xFFFF, -3}, {1, 0xFFFF, -3}, false},
        {"different groups use the masks", {1, 0xFFFF, 3}, {2, 0xFFFF, -3}, true},
        {"first mask excludes", {1, 0x4, 0}, {2, 0xFFFF, 0}, false},
        {"second mask excludes", {1, 0xFFFF, 0}, {2, 0x2, 0}, false},
        {"masks accept each other", {1, 0x2, 0}, {2, 0x1, 0}, true},
    };
    ktContactFilter filter;
    for (const Case& c : cases) {
        ktCircle s1 = circleWith(c.f1.categoryBits, c.f1.maskBits, c.f1.groupIndex);
        ktCircle s2 = circleWith(c.f2.categoryBits, c.f2.maskBits, c.f2.groupIndex);
        EXPECT_EQ(filter.canCollide(&s1, &s2), c.collide) << c.what;
        // The result must not depend on the order of the shapes.
        EXPECT_EQ(filter.canCollide(&s2, &s1), c.collide) << c.what << " (swapped)";
    }
}

TEST(ktContactFilterTest, RayHitWithoutUserDataAlwaysHits) {
    ktContactFilter filter;
    // This target has mask 0 and would be refused by the masks, so the hit with null user data
    // shows that the filter is skipped then.
    ktCircle target = circleWith(2, 0x0, -1);
    ktCircle excluded = circleWith(1, 0x1, 0);
    ktCircle sameNegativeGroup = circleWith(2, 0xFFFF, -1);
    ktCircle accepted = circleWith(1, 0x2, 0);
    EXPECT_TRUE(filter.canRayHit(nullptr, &target));
    EXPECT_FALSE(filter.canRayHit(&excluded, &target));
    EXPECT_FALSE(filter.canRayHit(&sameNegativeGroup, &target));
    // A target with an open mask is needed for the accepted case: 0x2 contains category 2, and
    // 0xFFFF contains category 1.
    ktCircle open = circleWith(2, 0xFFFF, 0);
    EXPECT_TRUE(filter.canRayHit(&accepted, &open));
}
