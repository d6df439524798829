/*
 * Checks how collision shapes are made from definitions, how a circle answers geometric questions,
 * and how a shape holds its broad-phase proxy. Definitions go through ktShape::create, which picks
 * the concrete class or throws. The circle tests take a body and a shape from the test kit and
 * compare mass, boxes, support points and ray hits with values worked out by hand. The last test
 * drives one circle through creating, synchronising, recreating and destroying its proxy, with
 * proxyId and the broad phase's count as the shared state to keep in step.
 */
#include "kinetra/collision/shapes/ktShape.hpp"

#include <gtest/gtest.h>

#include "kinetra/collision/nbody/ktBroadPhase.hpp"
#include "kinetra/collision/shapes/ktCircle.hpp"
#include "kinetra/collision/shapes/ktEdge.hpp"
#include "kinetra/collision/shapes/ktPolygon.hpp"
#include "tests/kinetra/collision/ktShapeKit.hpp"
#include "zq/core/Exception.hpp"

using namespace kinetra;
using namespace kinetra::testkit;

namespace {

// The broad phase is built with a pair callback, but no test here looks at pairs, so this one
// hands back null as the pair's user data and ignores removals.
class NoPairs : public ktPairCallback {
public:
    void* pairAdded(void*, void*) override { return nullptr; }
    void pairRemoved(void*, void*, void*) override {}
};

// Gives the message of the exception thrown by the factory, or an empty string when creation
// succeeds. A shape that does get built is deleted at once, so an unexpected success fails the
// comparison without leaking. Exceptions of another type pass through and fail the test.
std::string creationError(const ktShapeDef& def) {
    try {
        delete ktShape::create(def);
    } catch (const zq::core::Exception& e) {
        return e.message();
    }
    return "";
}

} // namespace

TEST(ktShapeDefTest, Defaults) {
    ktShapeDef def;
    EXPECT_EQ(def.type, undefinedShape);
    EXPECT_EQ(def.userData, nullptr);
    EXPECT_EQ(def.friction, 1.0f);
    EXPECT_EQ(def.restitution, 0.0f);
    EXPECT_EQ(def.density, 0.0f);
    EXPECT_FALSE(def.isSensor);
    EXPECT_EQ(def.filter.categoryBits, 1);
    EXPECT_EQ(def.filter.maskBits, 0xFFFF);
    EXPECT_EQ(def.filter.groupIndex, 0);

    ktCircleDef circle(2.0f, 0.5f);
    EXPECT_EQ(circle.type, circleShape);
    EXPECT_EQ(circle.density, 2.0f);
    EXPECT_EQ(circle.radius, 0.5f);
    EXPECT_EQ(circle.localPosition, ktVec2(0, 0));
    EXPECT_EQ(circle.friction, 1.0f);

    EXPECT_EQ(ktEdgeDef().type, edgeShape);
    // A default edge definition is a closed loop, so open chains have to clear this flag
    // themselves.
    EXPECT_TRUE(ktEdgeDef().isLoop);
    EXPECT_EQ(ktPolyDef(1.0f, {}).type, polygonShape);
}

TEST(ktShapeTest, FactoryBuildsCirclesAndPolygonsAndCopiesTheDefinition) {
    int tag = 0;
    ktCircleDef circleDef(1.0f, 2.0f);
    circleDef.userData = &tag;
    circleDef.friction = 0.3f;
    circleDef.restitution = 0.7f;
    circleDef.isSensor = true;
    circleDef.filter.groupIndex = -4;
    // The factory returns an owning raw pointer; the unique_ptr takes it over so that a failed
    // ASSERT below still frees the shape.
    std::unique_ptr<ktShape> circle(ktShape::create(circleDef));
    ASSERT_NE(dynamic_cast<ktCircle*>(circle.get()), nullptr);
    EXPECT_EQ(circle->getType(), circleShape);
    EXPECT_EQ(circle->userData, &tag);
    EXPECT_EQ(circle->friction, 0.3f);
    EXPECT_EQ(circle->restitution, 0.7f);
    EXPECT_TRUE(circle->isSensor());
    EXPECT_EQ(circle->filter.groupIndex, -4);
    // A new shape is in no broad phase and has no sweep radius yet: both stay at their empty
    // values until createProxy and computeSweepRadius are called.
    EXPECT_EQ(circle->proxyId, nullProxy);
    EXPECT_EQ(circle->getSweepRadius(), 0.0f);
    EXPECT_EQ(circle->next, nullptr);

    // Changing the definition afterwards changes nothing already created.
    circleDef.friction = 0.9f;
    EXPECT_EQ(circle->friction, 0.3f);

    ktPolyDef polyDef(1.0f, {});
    polyDef.makeBox(1.0f, 1.0f);
    std::unique_ptr<ktShape> polygon(ktShape::create(polyDef));
    EXPECT_NE(dynamic_cast<ktPolygon*>(polygon.get()), nullptr);
}

TEST(ktShapeTest, FactoryRefusesOtherTypes) {
    // A plain definition keeps the type undefinedShape, and edges are not built through this
    // factory, so both end in the same message.
    EXPECT_EQ(creationError(ktShapeDef()), "Unknown shape type!");
    EXPECT_EQ(creationError(ktEdgeDef()), "Unknown shape type!");
    // A type that does not match the definition's class is refused too.
    ktShapeDef mislabelled;
    mislabelled.type = circleShape;
    EXPECT_EQ(creationError(mislabelled), "Unknown shape type!");
    ktCircleDef circleAsPolygon(1.0f, 1.0f);
    // The reverse mismatch: the object really is a circle definition but claims to be a polygon.
    // Reading it as a polygon definition would touch fields it does not have, so the tag alone
    // must not decide.
    circleAsPolygon.type = polygonShape;
    EXPECT_EQ(creationError(circleAsPolygon), "Unknown shape type!");
}

TEST(ktCircleTest, MassProperties) {
    auto body = makeBody({0, 0});
    auto circle = makeCircle(*body, 2.0f, {3, 0});
    // Radius 2 gives pi * 4 = 12.566. With density 1 the mass has the same value.
    EXPECT_NEAR(circle->area, 12.566371f, 1e-5f);
    ktMassProperties md;
    circle->computeMassProperties(md);
    EXPECT_NEAR(md.mass, 12.566371f, 1e-5f);
    EXPECT_EQ(md.center, ktVec2(3, 0));
    // The inertia is taken about the body's origin, not the circle's centre: m * (r * r / 2 + d *
    // d) = 12.566 * (2 + 9) = 138.23, with the centre 3 away.
    EXPECT_NEAR(md.I, 138.23008f, 1e-3f);

    // Density is read at the moment of the call, so a later change shows up in the next result.
    // Zero density gives zero mass and inertia, and md is overwritten rather than added to.
    circle->density = 0.0f;
    circle->computeMassProperties(md);
    EXPECT_EQ(md.mass, 0.0f);
    EXPECT_EQ(md.I, 0.0f);
}

TEST(ktCircleTest, SweepRadiusBoxesAndSupport) {
    auto body = makeBody({10, 0}, 0.5f * ktPi);
    auto circle = makeCircle(*body, 1.0f, {2, 0});
    // The sweep radius is the distance from the given centre to the circle's centre, plus the
    // radius, less the collision margin. About (2, 0) that is 0 + 1, about the origin 2 + 1, and
    // the second call replaces the first value.
    circle->computeSweepRadius({2, 0});
    EXPECT_NEAR(circle->getSweepRadius(), 1.0f - collisionMargin, 1e-6f);
    circle->computeSweepRadius({0, 0});
    EXPECT_NEAR(circle->getSweepRadius(), 3.0f - collisionMargin, 1e-6f);

    // The local centre (2, 0) turned by 90 degrees lands at (10, 2).
    expectVec(circle->getWorldCenter(), 10, 2);
    ktAABB box;
    circle->computeAABB(box, body->transform);
    expectVec(box.lowerBound, 9, 1);
    expectVec(box.upperBound, 11, 3);
    // Computing a box also stores it in the shape, in the order right, left, top, bottom, which
    // differs from the lower and upper corners of ktAABB.
    EXPECT_NEAR(circle->cachedBox[0], 11, 1e-5f); // right
    EXPECT_NEAR(circle->cachedBox[1], 9, 1e-5f);  // left
    EXPECT_NEAR(circle->cachedBox[2], 3, 1e-5f);  // top
    EXPECT_NEAR(circle->cachedBox[3], 1, 1e-5f);  // bottom

    // The swept box covers the start and end positions together. The centre goes from (10, 2) to
    // (22, 0), so x runs from 10 - 1 to 22 + 1 and y from 0 - 1 to 2 + 1. The cached box then
    // follows the swept one.
    ktTransform moved({20, 0}, ktMatrix22::identity());
    circle->computeSweptAABB(box, body->transform, moved);
    expectVec(box.lowerBound, 9, -1);
    expectVec(box.upperBound, 23, 3);
    EXPECT_NEAR(circle->cachedBox[0], 23, 1e-5f);

    // The direction's length must not matter: (0, 5) is normalised to (0, 1), and one radius from
    // the centre (22, 0) gives (22, 1).
    expectVec(circle->supportPoint(moved, {0, 5}), 22, 1);
    // A direction too short to normalise is used as it is.
    expectVec(circle->supportPoint(moved, {0, 0}), 22, 0);
}

TEST(ktCircleTest, ContainsPoint) {
    ktTransform at({1, 1}, ktMatrix22::identity());
    auto body = makeBody({0, 0});
    auto circle = makeCircle(*body, 1.0f);
    // The transform passed in places the circle at (1, 1); the body's own transform at the origin
    // plays no part.
    EXPECT_TRUE(circle->containsPoint(at, {1, 1}));
    EXPECT_TRUE(circle->containsPoint(at, {2, 1})); // on the circle
    EXPECT_FALSE(circle->containsPoint(at, {2.01f, 1}));
    // This point lies inside the bounding box but 0.8 * 0.8 * 2 = 1.28 exceeds the squared radius
    // 1, so a box test alone would get it wrong.
    EXPECT_FALSE(circle->containsPoint(at, {1.8f, 1.8f}));
}

TEST(ktCircleTest, IntersectSegment) {
    auto body = makeBody({0, 0});
    auto circle = makeCircle(*body, 1.0f, {1, 0});
    ktTransform at({0, 1}, ktMatrix22::identity()); // centre (1, 1)

    struct Case {
        ktSegment segment;
        float maxLambda;
        ktSegmentCollide expected;
        float lambda;
        ktVec2 normal;
    };
    // Lambda is a fraction of the whole segment. The first one starts at x = -4, is 10 long and
    // meets the circle at x = 0, so lambda is 4 / 10 = 0.4. The second drops from y = 5 to the top
    // at y = 2, 3 / 10 = 0.3. Cutting the first at 0.3 turns its hit at 0.4 into a miss.
    const Case cases[] = {
        {{{-4, 1}, {6, 1}}, 1.0f, segmentHit, 0.4f, {-1, 0}},
        {{{1, 5}, {1, -5}}, 1.0f, segmentHit, 0.3f, {0, 1}},
        {{{1, 1.5f}, {10, 1.5f}}, 1.0f, segmentStartsInside, 0.0f, {}},
        // Stops short of the circle.
        {{{-4, 1}, {6, 1}}, 0.3f, segmentMiss, 0, {}},
        {{{-4, 1}, {-1, 1}}, 1.0f, segmentMiss, 0, {}},
        // Passes beside it, points away from it, or has no length.
        {{{-4, 3}, {6, 3}}, 1.0f, segmentMiss, 0, {}},
        {{{-4, 1}, {-6, 1}}, 1.0f, segmentMiss, 0, {}},
        {{{-4, 1}, {-4, 1}}, 1.0f, segmentMiss, 0, {}},
    };
    for (const Case& c : cases) {
        // Values that no case can produce, so that an output the function should leave alone is
        // seen to be untouched.
        float lambda = -7.0f;
        ktVec2 normal(9, 9);
        EXPECT_EQ(circle->intersectSegment(at, lambda, normal, c.segment, c.maxLambda), c.expected);
        if (c.expected == segmentMiss) {
            EXPECT_EQ(lambda, -7.0f);
            continue;
        }
        EXPECT_NEAR(lambda, c.lambda, 1e-5f);
        if (c.expected == segmentHit) {
            expectVec(normal, c.normal.x, c.normal.y);
        } else {
            EXPECT_EQ(normal, ktVec2(9, 9)); // not written when starting inside
        }
    }
}

TEST(ktShapeTest, ProxyLifeCycle) {
    NoPairs callback;
    // The world box reaches 100 each way. A circle at x = 500 can therefore never get a proxy,
    // while one at the origin can.
    ktBroadPhase broadPhase(ktAABB({-100, -100}, {100, 100}), &callback);
    auto body = makeBody({0, 0});
    auto inside = makeCircle(*body, 1.0f);
    auto outside = makeCircle(*body, 1.0f, {500, 0});

    // Creation outside the world box is no error: the shape just keeps nullProxy. The calls that
    // follow must all cope with that state, synchronize by returning false and destroyProxy by
    // doing nothing.
    outside->createProxy(&broadPhase, body->transform);
    EXPECT_EQ(outside->proxyId, nullProxy);
    EXPECT_FALSE(outside->synchronize(&broadPhase, body->transform, body->transform));
    outside->recreateProxy(&broadPhase, body->transform);
    EXPECT_EQ(outside->proxyId, nullProxy);
    outside->destroyProxy(&broadPhase);
    EXPECT_EQ(outside->proxyId, nullProxy);

    inside->createProxy(&broadPhase, body->transform);
    ASSERT_NE(inside->proxyId, nullProxy);
    // The proxy points back to its shape through userData, which is how code that starts from a
    // proxy finds the shape.
    EXPECT_EQ(broadPhase.getProxy(inside->proxyId)->userData, inside.get());
    EXPECT_EQ(broadPhase.proxyCount, 1);

    ktTransform nearby({50, 0}, ktMatrix22::identity());
    EXPECT_TRUE(inside->synchronize(&broadPhase, body->transform, nearby));
    // Out of the world box: refused, the proxy stays.
    ktTransform far({300, 0}, ktMatrix22::identity());
    int32_t id = inside->proxyId;
    EXPECT_FALSE(inside->synchronize(&broadPhase, far, far));
    EXPECT_EQ(inside->proxyId, id);

    // The old proxy is removed before the new one is added, so the count stays at 1. The id may
    // change, which is why it is compared only with nullProxy.
    inside->recreateProxy(&broadPhase, nearby);
    EXPECT_NE(inside->proxyId, nullProxy);
    EXPECT_EQ(broadPhase.proxyCount, 1);
    // Recreated where it now lies outside: no proxy any more.
    inside->recreateProxy(&broadPhase, far);
    EXPECT_EQ(inside->proxyId, nullProxy);
    EXPECT_EQ(broadPhase.proxyCount, 0);

    // A shape that lost its proxy by leaving the world box can be given a new one, since proxyId
    // was reset to nullProxy.
    inside->createProxy(&broadPhase, body->transform);
    inside->destroyProxy(&broadPhase);
    EXPECT_EQ(inside->proxyId, nullProxy);
    EXPECT_EQ(broadPhase.proxyCount, 0);
}
