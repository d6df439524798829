// The angle picker: the angle from a point with and without limits, the
// press, drag and release through the input routing, and its OpenGL
// drawing against a recording GL layer.

#include "tests/support/HeadlessGL.hpp"
#include "tests/zq/wendel/backend/RecordingGL.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/brenn/Common.hpp"
#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/platform/Win32.hpp"
#include "zq/wendel/widgets/Angle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zq::wendel::widgets {
namespace {

// Exercises the Angle widget at three levels: setAngleFromPoint called directly, pointer input
// sent through the GUI and read back after a frame, and drawAngle run against either recorded GL
// calls or a headless context. NaN marks a limit that is not set, as it does in the widget's own
// min and max. For the recorded drawings, brackets() cuts the call list into Begin/End groups,
// expected in the order disc, rim, needles, so that shapes and vertices can be counted.
constexpr float unset = std::numeric_limits<float>::quiet_NaN();

// Counts the releases its release handlers see.
class CountingAngle : public Angle {
public:
    // Passes each event on to the base class, presses included, so counting does not alter how the
    // picker behaves.
    bool handleGlobalRelease(MouseButtonEvent& event) override {
        if (!event.down) ++releaseCalls;
        return Angle::handleGlobalRelease(event);
    }
    int releaseCalls = 0;
};

class Angles : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // Comes before the configuration below, which creates the widget by this name.
        registerWidget<CountingAngle>("CountingAngle");
        gui().fixedTimeStep(1.0f / 60);
        // A 100 x 100 picker at the origin: its centre is (50, 50).
        useLibraryConfig("new CountingAngle a { size = 100 100; }");
        frame();
    }
    CountingAngle& a() { return widget<CountingAngle>("a"); }
};

// The result is the point's direction, counter-clockwise with y upwards, minus zero and wrapped
// into one turn: zero 90 at (1, 0) gives 0 - 90 = -90, hence 270. Limits clamp after that. With 10
// to 80, 350 degrees becomes 80 although 10 is nearer round the circle. A single limit leaves the
// other side free, so 270 stays with only a min of 10.
TEST_F(Angles, AngleFromPointWithAndWithoutLimits) {
    struct Case {
        float zero, min, max;
        float x, y;
        float angle;
    };
    // clang-format off
    const Case cases[] = {
        // zero  min    max     x   y      angle
        {0,      unset, unset,  0,  1,     90},
        {0,      unset, unset,  0,  -1,    270},
        {0,      unset, unset,  -1, 0,     180},
        {0,      unset, unset,  1,  0,     0},
        {90,     unset, unset,  0,  1,     0},
        {90,     unset, unset,  1,  0,     270},
        {0,      10,    80,     std::cos(2.0944f), std::sin(2.0944f), 80}, // 120 degrees
        {0,      10,    80,     std::cos(6.1087f), std::sin(6.1087f), 80}, // 350: the upper test comes first
        {0,      10,    80,     std::cos(0.0873f), std::sin(0.0873f), 10}, // 5
        {0,      10,    80,     1,  1,     45},
        {0,      unset, 80,     -1, 0,     80},
        {0,      unset, 80,     std::cos(0.0873f), std::sin(0.0873f), 5},
        {0,      10,    unset,  std::cos(0.0873f), std::sin(0.0873f), 10},
        {0,      10,    unset,  0,  -1,    270},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zero " << c.zero << " min " << c.min << " max " << c.max << " at " << c.x
                                        << ", " << c.y);
        // One widget serves all rows, so all three values are set each time; NaN takes back a
        // limit left by an earlier row.
        a().zero(c.zero).min(c.min).max(c.max);
        a().setAngleFromPoint(c.x, c.y);
        EXPECT_NEAR(a().angle(), c.angle, 0.01);
    }
}

TEST_F(Angles, PressAndDragSetTheAngleUntilTheReleaseAnywhere) {
    struct Step {
        const char* name;
        enum { Move, Press, Release } what;
        vec2i at;
        MouseInput::Button button;
        float angle;
        bool dragging;
    };
    using B = MouseInput::Button;
    // The steps build on each other, each starting from the angle and drag state the previous one
    // left. Positions have y downwards, so (50, 10) lies 40 above the centre and gives 90, while
    // (50, 400) lies below it and gives 270. The last move would give 0 if the drag were still on.
    const Step steps[] = {
        {"move without a press", Step::Move, vec2i(50, 10), B::Left, 0, false},
        {"right press", Step::Press, vec2i(50, 10), B::Right, 0, false},
        {"middle press", Step::Press, vec2i(50, 10), B::Middle, 0, false},
        {"left press above the centre", Step::Press, vec2i(50, 10), B::Left, 90, true},
        {"drag to the left", Step::Move, vec2i(10, 50), B::Left, 180, true},
        {"drag below, off the widget", Step::Move, vec2i(50, 400), B::Left, 270, true},
        {"release outside", Step::Release, vec2i(50, 400), B::Left, 270, false},
        {"move after the release", Step::Move, vec2i(90, 50), B::Left, 270, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Press and release carry no position of their own, so the pointer is moved first.
        move(s.at.x, s.at.y);
        if (s.what == Step::Press) press(s.button);
        if (s.what == Step::Release) release(s.button);
        frame();
        EXPECT_NEAR(gui().getProperty<float>("a.angle"), s.angle, 0.01);
        EXPECT_EQ(a().dragging(), s.dragging);
    }
}

// If each of the three presses added its own release handler, the single release would be counted
// three times.
TEST_F(Angles, OnePendingReleaseHandlerHoweverManyPresses) {
    move(50, 10);
    press();
    press();
    press();
    frame();
    release();
    frame();
    EXPECT_EQ(a().releaseCalls, 1);
    EXPECT_FALSE(a().dragging());
    // Gone after the release: further presses and releases start afresh.
    press();
    release();
    frame();
    // The count runs on: 1 from the first release plus 1 from this one. A stale handler beside the
    // new one would make it 3.
    EXPECT_EQ(a().releaseCalls, 2);
}

TEST_F(Angles, PropertiesReadAndWriteTheFields) {
    // NaN is not equal even to itself, so an unset limit needs isnan and not EXPECT_EQ.
    EXPECT_TRUE(std::isnan(gui().getProperty<float>("a.min")));
    EXPECT_TRUE(std::isnan(gui().getProperty<float>("a.max")));
    EXPECT_TRUE(gui().getProperty<bool>("a.filled"));
    EXPECT_EQ(gui().getProperty<std::uint32_t>("a.angleWidth"), 2u);
    EXPECT_EQ(gui().getProperty<std::uint32_t>("a.limitWidth"), 1u);
    // Written by property name and read through the accessors, which shows that both reach the
    // same field.
    gui().setProperty<float>("a.zero", 30);
    gui().setProperty<std::uint32_t>("a.angleWidth", 5);
    EXPECT_EQ(a().zero(), 30);
    EXPECT_EQ(a().angleWidth(), 5u);
    // The viewport is the widget's own, not a reachable sub-widget.
    EXPECT_EQ(a().getSub("glView"), nullptr);
}

TEST_F(Angles, ConfigSetsTheProperties) {
    useLibraryConfig(
        "new Angle b { zero = 90; min = 10; max = 80.5; filled = false; angleWidth = 3; limitWidth = 2; }");
    frame();
    auto& b = widget<Angle>("b");
    EXPECT_EQ(b.zero(), 90);
    EXPECT_EQ(b.min(), 10);
    EXPECT_EQ(b.max(), 80.5f);
    EXPECT_FALSE(b.filled());
    EXPECT_EQ(b.angleWidth(), 3u);
    EXPECT_EQ(b.limitWidth(), 2u);
    // Setting min to 10 does not pull the angle up: it keeps its initial 0, outside the limits.
    EXPECT_EQ(b.angle(), 0);
}

// Counts of the vertices inside each Begin ... End bracket, in order, and
// the arguments of the bracket's Begin.
struct Bracket {
    std::string begin;
    std::vector<std::string> vertices;
};
// Vertices outside a bracket are dropped. The inside flag also guards out.back(), as it is set
// only after a bracket has been added. The prefixes include the parenthesis, so a longer call name
// that starts with Begin or End does not match.
std::vector<Bracket> brackets(const std::vector<std::string>& calls) {
    std::vector<Bracket> out;
    bool inside = false;
    for (const std::string& call : calls) {
        if (call.starts_with("Begin(")) {
            out.push_back({call, {}});
            inside = true;
        } else if (call.starts_with("End(")) {
            inside = false;
        } else if (inside && call.starts_with("Vertex2f(")) {
            out.back().vertices.push_back(call);
        }
    }
    return out;
}

// The expected segments fit 8 + width / 2 in whole numbers, capped at 64: 20 gives 18, 111 gives
// 63, 112 gives 64 and so does 400. The limit needles come as a pair, and only when both limits
// are set; a row with just one has the angle's needle alone.
TEST_F(Angles, DrawsTheDiscRimNeedleAndLimits) {
    struct Case {
        int width;
        bool filled;
        float min, max;
        std::size_t segments;
        std::size_t needles;
    };
    // clang-format off
    const Case cases[] = {
        // width filled  min    max    segments needles
        {20,     true,   unset, unset, 18,      1},
        {20,     false,  10,    80,    18,      3},
        {111,    true,   10,    unset, 63,      1},
        {112,    true,   unset, 80,    64,      1},
        {400,    true,   0,     90,    64,      3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width);
        a().filled(c.filled).min(c.min).max(c.max);
        // Made anew in each round, so the call list holds this round's drawing only.
        zq::test::RecordingGL gl;
        a().drawAngle(vec2i(c.width, 31), zq::brenn::makeGL(std::make_shared<zq::brenn::GLHandle>()));
        EXPECT_EQ(a().viewportSize(), vec2i(c.width, 31));
        const auto drawn = brackets(gl.calls());
        // An ASSERT, because the indexing below relies on this count. The disc's bracket is there
        // only when filled.
        ASSERT_EQ(drawn.size(), (c.filled ? 2 : 1) + c.needles);
        std::size_t i = 0;
        if (c.filled) {
            EXPECT_EQ(drawn[i++].vertices.size(), c.segments + 2); // centre, then n + 1 rim points
        }
        // The loop closes itself, so 18 segments take 18 points, whereas the disc repeats its
        // first rim point and adds the centre, making 20.
        EXPECT_EQ(drawn[i++].vertices.size(), c.segments); // the rim loop
        for (; i < drawn.size(); ++i) EXPECT_EQ(drawn[i].vertices.size(), 2u);
        // The projection: one unit per pixel, the origin in the centre, the
        // halves cut to whole pixels.
        const int half = c.width / 2;
        // Width 111 gives -55 to 55 and height 31 gives -15 to 15; halving comes before the sign,
        // so both sides match.
        EXPECT_EQ(gl.callsNamed({"gluOrtho2D"}),
                  std::vector<std::string>{zq::utils::format("gluOrtho2D({}.00, {}.00, -15.00, 15.00)", -half, half)});
    }
}

TEST_F(Angles, NeedleFollowsZeroAndAngle) {
    // zero 90 and angle 0 point up; zero 0 and angle 180 point left.
    struct Case {
        float zero, angle;
        float x, y;
    };
    // The needle points to zero + angle, with a length of half the 20 pixel viewport: 30 + 60 = 90
    // ends at (0, 10).
    for (const Case& c : {Case{90, 0, 0, 10}, Case{0, 180, -10, 0}, Case{30, 60, 0, 10}}) {
        SCOPED_TRACE(testing::Message() << c.zero << " " << c.angle);
        // Without limits only the angle's needle is drawn, so it is the third bracket, after the
        // disc and the rim.
        a().zero(c.zero).angle(c.angle).min(unset).max(unset);
        zq::test::RecordingGL gl;
        a().drawAngle(vec2i(20, 20), zq::brenn::makeGL(std::make_shared<zq::brenn::GLHandle>()));
        const auto drawn = brackets(gl.calls());
        ASSERT_EQ(drawn.size(), 3u);
        const std::string& tip = drawn[2].vertices[1];
        float x = 0, y = 0;
        // sscanf returns the number of values it converted; anything but 2 means the text was not
        // a vertex of the expected form.
        ASSERT_EQ(std::sscanf(tip.c_str(), "Vertex2f(%f, %f)", &x, &y), 2) << tip;
        EXPECT_NEAR(x, c.x, 0.01);
        EXPECT_NEAR(y, c.y, 0.01);
    }
}

// Needs a real context, since GL itself judges the arguments: an orthographic projection whose
// left equals its right, or bottom its top, raises GL_INVALID_VALUE.
TEST_F(Angles, ViewportTooSmallForAProjectionDrawsNothingAndRaisesNoGLError) {
    zq::test::HeadlessGL context{32, 32};
    zq::brenn::initPlatformWin32();
    zq::brenn::loadOpenGL();
    while (zq::brenn::glGetError() != zq::brenn::GL_NO_ERROR) {}
    const zq::brenn::GL gl = zq::brenn::makeGL(std::make_shared<zq::brenn::GLHandle>());
    // Half of 0 or 1 pixels is 0 whole pixels: an empty projection.
    for (const vec2i size : {vec2i(0, 0), vec2i(1, 31), vec2i(20, 0), vec2i(20, 1)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        EXPECT_NO_THROW(a().drawAngle(size, gl));
        // The size is stored even when nothing is drawn.
        EXPECT_EQ(a().viewportSize(), size);
        EXPECT_EQ(zq::brenn::glGetError(), static_cast<zq::brenn::GLenum>(zq::brenn::GL_NO_ERROR));
    }
    // A usable size in the same context still draws without an error after the skipped ones.
    EXPECT_NO_THROW(a().drawAngle(vec2i(20, 20), gl));
    EXPECT_EQ(zq::brenn::glGetError(), static_cast<zq::brenn::GLenum>(zq::brenn::GL_NO_ERROR));
}

// GL rejects a line width of 0 with GL_INVALID_VALUE, so such needles have to be skipped
// altogether. The real context checks for the error, and the recorded rounds then count what is
// left.
TEST_F(Angles, NeedlesOfWidthZeroAreLeftOutWithoutAGLError) {
    zq::test::HeadlessGL context{32, 32};
    zq::brenn::initPlatformWin32();
    zq::brenn::loadOpenGL();
    while (zq::brenn::glGetError() != zq::brenn::GL_NO_ERROR) {}
    const zq::brenn::GL gl = zq::brenn::makeGL(std::make_shared<zq::brenn::GLHandle>());
    // Both limits are set, so the limit needles are missing because of their width and not for
    // want of a limit.
    useLibraryConfig("new CountingAngle z { size = 100 100; angleWidth = 0; limitWidth = 0; min = 10; max = 80; }");
    frame();
    auto& z = widget<CountingAngle>("z");
    EXPECT_NO_THROW(z.drawAngle(vec2i(20, 20), gl));
    EXPECT_EQ(zq::brenn::glGetError(), static_cast<zq::brenn::GLenum>(zq::brenn::GL_NO_ERROR));
    struct Case {
        std::uint32_t angleWidth, limitWidth;
        std::size_t needles;
    };
    // The two widths act separately: limitWidth 1 alone leaves the two limit needles, angleWidth 2
    // alone leaves the one for the angle.
    for (const Case& c : {Case{0, 0, 0}, Case{0, 1, 2}, Case{2, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.angleWidth << " " << c.limitWidth);
        z.angleWidth(c.angleWidth).limitWidth(c.limitWidth);
        zq::test::RecordingGL recording;
        z.drawAngle(vec2i(20, 20), zq::brenn::makeGL(std::make_shared<zq::brenn::GLHandle>()));
        EXPECT_EQ(brackets(recording.calls()).size(), 2 + c.needles); // the disc and the rim first
    }
}

} // namespace
} // namespace zq::wendel::widgets
