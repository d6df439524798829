/*
 * Tests the rectangle arithmetic, the Rectangle shape, and the renderer's offset, clip stack and
 * culling, then the exception formatting and the stderr trace. The renderer tests drive a
 * RecordingRenderer, which keeps the calls that reach it in vectors such as rects and vertices, so
 * the tests compare stored coordinates instead of pixels. Each test, and each row of the culling
 * table, makes its own renderer, so no clip or offset carries over. Clips follow from one another:
 * intersectClip narrows the current one, pushClip and popClip save and restore it, and isCulled
 * judges a widget against it.
 */
#include "zq/wendel/GuiRenderer.hpp"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "zq/wendel/Misc.hpp"
#include "zq/wendel/WendelException.hpp"

namespace zq::wendel {
namespace {

using test::RecordingRenderer;

// Compares bits, not values: 0.0f and -0.0f differ here, while a NaN equals a NaN with the same
// bits.
bool sameBytes(const Rect& a, const Rect& b) { return std::memcmp(&a, &b, sizeof(Rect)) == 0; }

// Takes two corners, not a position and a size, and leaves them unordered, so box(20, 0, 10, 10)
// gives an empty rectangle.
Rect box(float x0, float y0, float x1, float y1) { return makeRect(vec2(x0, y0), vec2(x1, y1)); }

TEST(RectTest, NoneIsTheDefaultAndComparesByBytes) {
    const Rect r;
    EXPECT_EQ(r.min.x, FLT_MAX);
    EXPECT_EQ(r.min.y, FLT_MAX);
    EXPECT_EQ(r.max.x, -FLT_MAX);
    EXPECT_EQ(r.max.y, -FLT_MAX);
    EXPECT_TRUE(r.isNone());
    EXPECT_TRUE(Rect::none().isNone());
    // One bit away from none is a rectangle.
    Rect almost = Rect::none();
    // nextafter gives the largest float below FLT_MAX, so the negated value lies one step above
    // none's -FLT_MAX. A comparison with a tolerance would wrongly accept it.
    almost.max.y = -std::nextafter(FLT_MAX, 0.0f);
    EXPECT_FALSE(almost.isNone());
}

// Sorting the corners would turn an empty rectangle into one that covers points, and disjoint
// intersections rely on staying inverted.
TEST(RectTest, MakeRectKeepsCornersAsGiven) {
    const Rect r = makeRect(vec2(5, 6), vec2(1, 2));
    EXPECT_EQ(r.min.x, 5);
    EXPECT_EQ(r.min.y, 6);
    EXPECT_EQ(r.max.x, 1);
    EXPECT_EQ(r.max.y, 2);
}

TEST(RectTest, IntersectionTable) {
    struct Case {
        Rect a, b, expected;
    };
    // Expected corners are the larger min and the smaller max. In the first row, min is max(0, 5)
    // = 5 and max is min(10, 20) = 10. With none, FLT_MAX wins each min and -FLT_MAX each max,
    // which gives none again.
    const Case cases[] = {
        {box(0, 0, 10, 10), box(5, 5, 20, 20), box(5, 5, 10, 10)},
        {box(0, 0, 10, 10), box(2, 3, 4, 5), box(2, 3, 4, 5)},
        // Disjoint: the result is empty and kept as it is.
        {box(0, 0, 10, 10), box(20, 0, 30, 10), box(20, 0, 10, 10)},
        // None holds no point, so nothing is common to it and a rectangle.
        {box(0, 0, 10, 10), Rect::none(), Rect::none()},
    };
    for (const auto& c : cases) {
        // Both argument orders are checked, as the result must not depend on which rectangle comes
        // first.
        EXPECT_TRUE(sameBytes(intersection(c.a, c.b), c.expected));
        EXPECT_TRUE(sameBytes(intersection(c.b, c.a), c.expected));
    }
}

TEST(ShapeTest, RectangleOutlineAndEdges) {
    const Rectangle shape;
    std::vector<vec2> outline;
    int calls = 0;
    // The points are copied out because a span is a mere view, and the comparisons run after the
    // callback has returned.
    shape.polygon(vec2(4, 3), [&](std::span<const vec2> points) {
        ++calls;
        outline.assign(points.begin(), points.end());
    });
    ASSERT_EQ(calls, 1);
    // The order matters: from the origin along the left side to (0, 3), then to (4, 3), and back
    // up the right side to (4, 0).
    const vec2 expected[] = {vec2(0, 0), vec2(0, 3), vec2(4, 3), vec2(4, 0)};
    ASSERT_EQ(outline.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(outline[i].x, expected[i].x);
        EXPECT_EQ(outline[i].y, expected[i].y);
    }
    std::vector<std::pair<vec2, vec2>> edges;
    shape.edges(vec2(4, 3), [&](vec2 a, vec2 b) { edges.emplace_back(a, b); });
    ASSERT_EQ(edges.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Each edge runs from one outline point to the next, closing the loop.
        EXPECT_EQ(edges[i].first.x, expected[i].x);
        EXPECT_EQ(edges[i].first.y, expected[i].y);
        // The modulo closes the loop: for i = 3 the edge must end at expected[0], the origin.
        EXPECT_EQ(edges[i].second.x, expected[(i + 1) % 4].x);
        EXPECT_EQ(edges[i].second.y, expected[(i + 1) % 4].y);
    }
    EXPECT_NE(dynamic_cast<Rectangle*>(shape.dup().get()), nullptr);
}

TEST(ShapeTest, RectangleContainsTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        vec2 point;
        bool inside;
    };
    // The area is half open: 0 is inside, but x = 10 and y = 5 are outside, so two adjoining
    // shapes don't both claim their common edge. Comparisons with NaN are false, so such a point
    // must come out as outside.
    const Case cases[] = {
        {vec2(0, 0), true},       {vec2(9.9f, 4.9f), true}, {vec2(10, 0), false},  {vec2(0, 5), false},
        {vec2(-0.01f, 1), false}, {vec2(1, -0.01f), false}, {vec2(nan, 1), false}, {vec2(1, nan), false},
    };
    const Rectangle shape;
    for (const auto& c : cases)
        EXPECT_EQ(shape.contains(vec2(10, 5), c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST(GuiRendererTest, StartsWithoutOffsetOrClip) {
    RecordingRenderer r;
    EXPECT_EQ(r.getOffset().x, 0.0f);
    EXPECT_EQ(r.getOffset().y, 0.0f);
    EXPECT_TRUE(r.getClip().isNone());
    EXPECT_FALSE(r.isCulled(vec2(-1e30f, -1e30f), vec2(1, 1)));
}

// translate adds to the offset that setOffset stored: (10, 20) + (1, 2) = (11, 22). A vertex has
// to arrive with the coordinates it was given.
TEST(GuiRendererTest, OffsetAppliesToRectPointLineButNotVertex) {
    RecordingRenderer r;
    r.setOffset(vec2(10, 20));
    r.translate(vec2(1, 2));
    EXPECT_EQ(r.getOffset().x, 11.0f);
    EXPECT_EQ(r.getOffset().y, 22.0f);
    r.rect(box(0, 0, 5, 5));
    r.point(vec2(1, 1), 2);
    r.line(vec2(0, 0), vec2(3, 4), 1);
    r.vertex(vec2(7, 8));
    ASSERT_EQ(r.rects.size(), 1u);
    EXPECT_TRUE(sameBytes(r.rects[0].rect, box(11, 22, 16, 27)));
    EXPECT_EQ(r.points[0].x, 12.0f);
    // The line's far end is moved too: 4 + 22 = 26.
    EXPECT_EQ(r.lines[0].second.y, 26.0f);
    EXPECT_EQ(r.vertices[0].x, 7.0f);
    EXPECT_EQ(r.vertices[0].y, 8.0f);
}

TEST(GuiRendererTest, ColorComponentsReverseTheFirstThree) {
    RecordingRenderer r;
    // Four different values are used so that a swapped or unswapped component shows up.
    r.colorComponents(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(r.lastColor.x, 0.75f);
    EXPECT_EQ(r.lastColor.y, 0.5f);
    EXPECT_EQ(r.lastColor.z, 0.25f);
    EXPECT_EQ(r.lastColor.w, 1.0f);
}

TEST(GuiRendererTest, IntersectClip) {
    RecordingRenderer r;
    // As a clip, none means no limit, so intersecting with it must change nothing. Plain
    // intersection() would give none here and, at the later call, lose the clip that was set.
    r.intersectClip(Rect::none());
    EXPECT_TRUE(r.getClip().isNone());
    r.intersectClip(box(0, 0, 100, 50));
    EXPECT_TRUE(sameBytes(r.getClip(), box(0, 0, 100, 50)));
    r.intersectClip(Rect::none());
    EXPECT_TRUE(sameBytes(r.getClip(), box(0, 0, 100, 50)));
    // Narrows each side on its own: x from max(0, 50) to min(100, 200), y from max(0, 10) to
    // min(50, 20).
    r.intersectClip(box(50, 10, 200, 20));
    EXPECT_TRUE(sameBytes(r.getClip(), box(50, 10, 100, 20)));
}

TEST(GuiRendererTest, CullingTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Rect clip;
        vec2 pos, size;
        bool culled;
    };
    // Touching is not overlapping: a widget at x = -10 with width 10 ends at 0 and is culled, with
    // width 10.01 it ends just inside. The empty clip from 20 to 10 needs a check of its own,
    // since a widget from 0 to 100 passes a plain overlap test: 0 < 10 and 100 > 20.
    const Case cases[] = {
        {"no clip", Rect::none(), vec2(1e9f, 1e9f), vec2(1, 1), false},
        {"inside", box(0, 0, 100, 100), vec2(10, 10), vec2(5, 5), false},
        {"overlaps by a little", box(0, 0, 100, 100), vec2(-10, 50), vec2(10.01f, 5), false},
        {"right edge on clip's left", box(0, 0, 100, 100), vec2(-10, 50), vec2(10, 5), true},
        {"left edge on clip's right", box(0, 0, 100, 100), vec2(100, 50), vec2(10, 5), true},
        {"bottom edge on clip's top", box(0, 0, 100, 100), vec2(50, -5), vec2(5, 5), true},
        {"below", box(0, 0, 100, 100), vec2(50, 200), vec2(5, 5), true},
        {"empty clip", box(20, 0, 10, 10), vec2(0, 0), vec2(100, 100), true},
        {"zero-height clip", box(0, 5, 10, 5), vec2(0, 0), vec2(100, 100), true},
        {"clip covering the widget", box(-1e6f, -1e6f, 1e6f, 1e6f), vec2(0, 0), vec2(1, 1), false},
        // A NaN extent is not an empty clip; the overlap test then fails.
        {"NaN clip width", box(nan, 0, 10, 10), vec2(0, 0), vec2(5, 5), true},
    };
    for (const auto& c : cases) {
        RecordingRenderer r;
        r.setClip(c.clip);
        EXPECT_EQ(r.isCulled(c.pos, c.size), c.culled) << c.name;
    }
}

TEST(GuiRendererTest, IsCulledIgnoresTheOffset) {
    RecordingRenderer r;
    r.setClip(box(0, 0, 10, 10));
    // With the offset added, the widget would lie at (1001, 1001) and be culled. The position
    // therefore has to be in the clip's own coordinates.
    r.setOffset(vec2(1000, 1000));
    EXPECT_FALSE(r.isCulled(vec2(1, 1), vec2(2, 2)));
}

TEST(GuiRendererTest, DisjointClipsCullEverything) {
    RecordingRenderer r;
    r.intersectClip(box(0, 0, 10, 10));
    // Leaves a clip from (20, 20) to (10, 10). The widget at (0, 0) covers both original boxes and
    // must still be culled.
    r.intersectClip(box(20, 20, 30, 30));
    for (const vec2 pos : {vec2(0, 0), vec2(5, 5), vec2(20, 20), vec2(-100, -100)})
        EXPECT_TRUE(r.isCulled(pos, vec2(1000, 1000)));
}

TEST(GuiRendererTest, ClipStackRestoresAndResets) {
    RecordingRenderer r;
    r.pushClip();
    r.intersectClip(box(0, 0, 100, 100));
    r.pushClip();
    r.intersectClip(box(50, 50, 200, 200));
    EXPECT_TRUE(sameBytes(r.getClip(), box(50, 50, 100, 100)));
    r.popClip();
    EXPECT_TRUE(sameBytes(r.getClip(), box(0, 0, 100, 100)));
    r.popClip();
    // The first push was made without a clip, so the last pop brings back none.
    EXPECT_TRUE(r.getClip().isNone());

    r.pushClip();
    r.setClip(box(1, 2, 3, 4));
    // Drops the saved entry along with the clip, so a popClip after it would have no entry to
    // restore.
    r.resetClip();
    EXPECT_TRUE(r.getClip().isNone());
    EXPECT_TRUE(r.savedClips().empty());
}

TEST(GuiRendererTest, PopClipOnEmptyStackThrowsAndKeepsTheClip) {
    RecordingRenderer r;
    r.setClip(box(1, 2, 3, 4));
    EXPECT_EQ(zq::test::thrownMessage([&] { r.popClip(); }), "GuiRenderer.popClip: the clip stack is empty");
    // A failed pop leaves the stack empty, so a second one throws again.
    EXPECT_THROW(r.popClip(), WendelException);
    EXPECT_TRUE(sameBytes(r.getClip(), box(1, 2, 3, 4)));
}

TEST(WendelExceptionTest, FormatsArgumentsAndNeverTheirBraces) {
    try {
        // The argument holds braces of its own; formatting the finished text a second time would
        // take them for fields.
        throwWendelException("widget '{}' at {}", std::string("a{}b{0}"), 3);
        // Without this, the test would pass when no exception is thrown.
        FAIL() << "nothing thrown";
    } catch (const WendelException& e) {
        EXPECT_EQ(e.message(), "widget 'a{}b{0}' at 3");
        EXPECT_STREQ(e.typeName(), "zq.wendel.WendelException.WendelException");
        EXPECT_NE(dynamic_cast<const zq::core::Exception*>(&e), nullptr);
    }
}

TEST(TraceLineTest, WritesOneFormattedLineEndedByCrLf) {
    // Capturing has to start before the first trace; GetCapturedStderr ends it and returns both
    // lines at once.
    testing::internal::CaptureStderr();
    traceLine("reshape [{} {}]", 640, 480);
    traceLine("Could not load '{}'", std::string("{}.cfg"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "reshape [640 480]\r\nCould not load '{}.cfg'\r\n");
}

} // namespace
} // namespace zq::wendel
