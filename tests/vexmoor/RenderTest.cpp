// The debug drawing against real Mesa in a headless EGL context: pixels read
// back where the camera maths puts the world, and the primitives of a frame
// counted through OpenGL's feedback mode.

#include "vexmoor/render.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kinetra/dynamics/forces/ktBungee1.hpp"
#include "kinetra/dynamics/forces/ktBungee2.hpp"
#include "kinetra/dynamics/forces/ktBuoyancy.hpp"
#include "kinetra/dynamics/forces/ktSpring1.hpp"
#include "kinetra/dynamics/forces/ktSpring2.hpp"
#include "kinetra/dynamics/joints/ktDistanceJoint.hpp"
#include "kinetra/dynamics/joints/ktLineJoint.hpp"
#include "kinetra/dynamics/joints/ktPrismaticJoint.hpp"
#include "kinetra/dynamics/joints/ktPulleyJoint.hpp"
#include "kinetra/dynamics/joints/ktRevoluteJoint.hpp"
#include "tests/support/HeadlessGL.hpp"
#include "zq/brenn/Brenn.hpp"
#include "zq/brenn/OpenGL.hpp"
#include "zq/core/Exception.hpp"
#include "zq/input/Input.hpp"

// Mesa's software rasteriser keeps the buffers it allocates for feedback mode
// after its context is destroyed; the leak checker of sanitizer builds is told
// to ignore allocations made inside that driver.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }

namespace vexmoor {
namespace {

using namespace zq::brenn;
using Pixel = std::array<std::uint8_t, 4>;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr int width = 200;
constexpr int height = 150;

// Feedback tokens of OpenGL 1.1.
constexpr float passThroughToken = 0x0700;
constexpr float pointToken = 0x0701;
constexpr float lineToken = 0x0702;
constexpr float polygonToken = 0x0703;
constexpr float lineResetToken = 0x0707;
constexpr GLenum feedback2D = 0x0600;

// What a drawing produced, by kind of primitive.
struct Primitives {
    int points = 0;
    int lines = 0;
    int polygons = 0;
};

// Byte of a colour component, as the colour buffer stores it.
int byteOf(float c) { return static_cast<int>(std::lround(c * 255.0f)); }

bool near(const Pixel& p, float r, float g, float b) {
    return std::abs(p[0] - byteOf(r)) <= 2 && std::abs(p[1] - byteOf(g)) <= 2 && std::abs(p[2] - byteOf(b)) <= 2;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        initBrenn();
        loadOpenGL();
        while (glGetError() != GL_NO_ERROR) {}
    }

    zq::test::HeadlessGL context{width, height};
    GL gl = makeGL(std::make_shared<GLHandle>());
    GameSettings settings;
    Render game{settings};

    void frame(vec2 center, float zoom) {
        game.viewCenter = center;
        game.zoom = zoom;
        game.drawFrame(vec2i(width, height), gl);
        EXPECT_FALSE(gl.handle->insideBeginEnd);
    }

    // The pixel on which the camera maps a world point: one world unit spans
    // zoom / 2 pixels and the centre lands mid-viewport.
    Pixel pixelAt(vec2 world) const {
        const float x = (world.x - game.viewCenter.x) * game.zoom / 2.0f + width / 2.0f;
        const float y = (world.y - game.viewCenter.y) * game.zoom / 2.0f + height / 2.0f;
        return context.pixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    }

    // Whether the colour is on a pixel within one of (x, y).
    bool colourAround(int x, int y, float r, float g, float b) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (near(context.pixel(x + dx, y + dy), r, g, b)) return true;
        return false;
    }

    bool anyWhitePixel() const {
        const std::vector<std::uint8_t> pixels = context.readPixels();
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            if (pixels[i] == 255 && pixels[i + 1] == 255 && pixels[i + 2] == 255) return true;
        return false;
    }

    bool anyPixelOf(float r, float g, float b) const {
        const std::vector<std::uint8_t> pixels = context.readPixels();
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            if (near({pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]}, r, g, b)) return true;
        return false;
    }

    // The primitives of a frame of the whole arena (0.2 pixels per unit).
    Primitives arenaPrimitives() {
        game.viewCenter = vec2(0, 0);
        game.zoom = 0.4f;
        return primitivesOf([&] { game.drawFrame(vec2i(width, height), gl); }, false);
    }

    // Runs draw in feedback mode and sorts the primitives it produced.
    template <typename Draw>
    Primitives primitivesOf(Draw draw, bool ownCamera = true) {
        std::vector<GLfloat> buffer(1 << 16);
        if (ownCamera) {
            gl.MatrixMode(GL_PROJECTION);
            gl.LoadIdentity();
            gl.gluOrtho2D(-100, 100, -100, 100);
            gl.MatrixMode(GL_MODELVIEW);
            gl.LoadIdentity();
        }
        gl.FeedbackBuffer(static_cast<GLsizei>(buffer.size()), feedback2D, buffer.data());
        gl.RenderMode(GL_FEEDBACK);
        draw();
        const GLint used = gl.RenderMode(GL_RENDER);
        EXPECT_GE(used, 0) << "feedback buffer overflow";
        Primitives found;
        for (GLint i = 0; i < used;) {
            const float token = buffer[static_cast<std::size_t>(i++)];
            if (token == lineToken || token == lineResetToken) {
                ++found.lines;
                i += 4;
            } else if (token == polygonToken) {
                ++found.polygons;
                i += 1 + 2 * static_cast<GLint>(buffer[static_cast<std::size_t>(i)]);
            } else if (token == pointToken) {
                ++found.points;
                i += 2;
            } else if (token == passThroughToken) {
                i += 1;
            } else {
                ADD_FAILURE() << "unexpected feedback token " << token;
                break;
            }
        }
        return found;
    }
};

// The planet's fill lies where the camera puts it, for several cameras;
// outside it the cleared background shows.
TEST_F(RenderTest, PlanetFillWhereTheCameraPutsIt) {
    const float fillR = 0.5f * 0.5f * 0.5f, fillG = 0.5f * 0.9f * 0.5f, fillB = 0.5f * 0.5f * 0.5f;
    struct Case {
        vec2 center;
        float zoom;
        vec2 point;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, 10, {-3, 2}, true},  {{0, 0}, 10, {-6.5f, -1}, true},  {{0, 0}, 10, {-8, 0}, false},
        {{0, 0}, 10, {1, 8}, false},  {{4, 3}, 20, {-2, -2}, true},     {{4, 3}, 20, {8, 3.5f}, false},
        {{-5, 2}, 40, {-4, 3}, true}, {{-5, 2}, 40, {-7.5f, 2}, false},
    };
    for (const Case& c : cases) {
        frame(c.center, c.zoom);
        const Pixel p = pixelAt(c.point);
        if (c.inside) {
            EXPECT_TRUE(near(p, fillR, fillG, fillB))
                << c.point.x << "," << c.point.y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        } else {
            EXPECT_TRUE(near(p, 0, 0, 0)) << c.point.x << "," << c.point.y;
        }
    }
}

// A ship's fill by the kind of its body: plain, marked by a Select,
// sleeping, or carrying other user data (not drawn).
TEST_F(RenderTest, ShapeColoursByBodyKind) {
    kinetra::ktBody* body = game.ship1->body;
    const vec2 inHull(29.5f, 5.0f); // inside the Drevak's middle polygon only
    Select select;
    int otherObject = 0;
    struct Case {
        void* userData;
        bool sleeping;
        float r, g, b; // fill over black: a quarter of the shape colour
    };
    const Case cases[] = {
        {nullptr, false, 0.225f, 0.225f, 0.225f},
        {&select, false, 0.0f, 0.125f, 0.25f},
        {nullptr, true, 0.125f, 0.125f, 0.225f},
        {&otherObject, false, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        body->userData = c.userData;
        if (c.sleeping)
            body->putToSleep();
        else
            body->wakeUp();
        frame({30, 5}, 40);
        const Pixel p = pixelAt(inHull);
        EXPECT_TRUE(near(p, c.r, c.g, c.b)) << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    }
    body->userData = nullptr;
}

// With the camera so placed that the world box's edges fall on pixel
// centres, its colour is on all four edges and nowhere between.
TEST_F(RenderTest, WorldBoxOutline) {
    frame({-2.5f, -2.5f}, 0.4f); // 0.2 pixels per unit: x = -400 at column 20, y = -250 at row 25
    const float r = 0.3f, g = 0.9f, b = 0.9f;
    EXPECT_TRUE(colourAround(20, 75, r, g, b));
    EXPECT_TRUE(colourAround(180, 75, r, g, b));
    EXPECT_TRUE(colourAround(60, 25, r, g, b));
    EXPECT_TRUE(colourAround(60, 125, r, g, b));
    EXPECT_TRUE(near(context.pixel(40, 60), 0, 0, 0));
    EXPECT_TRUE(near(context.pixel(10, 75), 0, 0, 0));
}

// Proxy boxes (white) appear only while switched on, and Space switches them.
TEST_F(RenderTest, ProxyBoxesOnlyWhenSwitchedOn) {
    frame({0, 0}, 10);
    EXPECT_FALSE(anyWhitePixel());

    zq::wendel::KeyboardEvent space;
    space.keySym = static_cast<int>(zq::input::KeySym::space);
    space.down = true;
    game.onKeyboard(space);
    frame({0, 0}, 10);
    EXPECT_TRUE(anyWhitePixel());
    // The planet's box edge at x = 7 (column 135) and y = 7 (row 110).
    EXPECT_TRUE(colourAround(135, 75, 1, 1, 1));
    EXPECT_TRUE(colourAround(100, 110, 1, 1, 1));

    game.onKeyboard(space);
    frame({0, 0}, 10);
    EXPECT_FALSE(anyWhitePixel());
}

// The colours of what a frame draws only on request: the core outline, the
// broad-phase pairs, bungees, and plain springs in the current (joint) colour.
TEST_F(RenderTest, ColoursOfTheOptionalDrawing) {
    const DrawColor core{0.9f, 0.6f, 0.6f}, pair{0.9f, 0.9f, 0.3f}, bungee{0.5f, 0.5f, 0.0f}, joint{0, 0, 1};

    settings.drawCoreShapes = true;
    frame({7, 0}, 50); // 25 pixels per unit: the core rim at x = 6.96 on column 99
    EXPECT_TRUE(colourAround(99, 75, core.r, core.g, core.b));
    settings.drawCoreShapes = false;
    frame({7, 0}, 50);
    EXPECT_FALSE(anyPixelOf(core.r, core.g, core.b));

    game.ship1->body->setTransform({20.5f, 15.0f}, 0.3f); // over the Pelloth
    frame({20, 15}, 10);
    EXPECT_FALSE(anyPixelOf(pair.r, pair.g, pair.b));
    settings.drawPairs = true;
    frame({20, 15}, 10);
    EXPECT_TRUE(anyPixelOf(pair.r, pair.g, pair.b));
    settings.drawPairs = false;
    game.ship1->body->setTransform({30.0f, 5.0f}, 0.0f);

    // From the Drevak at (30, 5) to (0, 20), through (15, 12.5).
    settings.drawForceGenerators = true;
    game.world->addForceGenerator(new kinetra::ktSpring1(game.ship1->body, {0, 20}, {0, 0}, 1, 1, 0));
    frame({15, 12}, 10);
    EXPECT_TRUE(anyPixelOf(joint.r, joint.g, joint.b));
    EXPECT_FALSE(anyPixelOf(bungee.r, bungee.g, bungee.b));
    game.world->addForceGenerator(new kinetra::ktBungee1(game.ship1->body, {0, 20}, {0, 0}, 1, 1, 0));
    frame({15, 12}, 10);
    EXPECT_TRUE(anyPixelOf(bungee.r, bungee.g, bungee.b));
}

// A frame draws the shapes, then the joints, the force generators, the pairs,
// the world box and last the proxy boxes: the colours of its primitives, as
// feedback mode records them, come in that order.
TEST_F(RenderTest, DrawingOrder) {
    kinetra::ktBody* b1 = game.ship1->body;
    kinetra::ktBody* b2 = game.ship2->body;
    b1->setTransform({20.5f, 15.0f}, 0.3f); // over the Pelloth: broad-phase pairs
    kinetra::ktDistanceJointDef joint;
    joint.type = kinetra::distanceJoint;
    joint.body1 = b1;
    joint.body2 = b2;
    joint.length = 1;
    joint.frequencyHz = 0;
    joint.dampingRatio = 0;
    ASSERT_NE(game.world->createJoint(joint), nullptr);
    game.world->addForceGenerator(new kinetra::ktBungee1(b1, {0, 20}, {0, 0}, 1, 1, 0));
    settings.drawForceGenerators = settings.drawPairs = settings.drawProxyBoxes = true;
    game.viewCenter = vec2(0, 0);
    game.zoom = 0.4f;

    constexpr GLenum feedback3DColor = 0x0602;
    constexpr int vertexFloats = 7; // x, y, z, r, g, b, a
    std::vector<GLfloat> buffer(1 << 18);
    gl.FeedbackBuffer(static_cast<GLsizei>(buffer.size()), feedback3DColor, buffer.data());
    gl.RenderMode(GL_FEEDBACK);
    game.drawFrame(vec2i(width, height), gl);
    const GLint used = gl.RenderMode(GL_RENDER);
    ASSERT_GT(used, 0);

    struct Kind {
        const char* name;
        float r, g, b;
    };
    const Kind kinds[] = {{"joint", 0, 0, 1},
                          {"bungee", 0.5f, 0.5f, 0},
                          {"pair", 0.9f, 0.9f, 0.3f},
                          {"world box", 0.3f, 0.9f, 0.9f},
                          {"proxy", 1, 1, 1}};
    const auto kindOf = [&](const GLfloat* v) -> std::string {
        for (const Kind& k : kinds)
            if (std::fabs(v[3] - k.r) < 1e-3f && std::fabs(v[4] - k.g) < 1e-3f && std::fabs(v[5] - k.b) < 1e-3f)
                return k.name;
        return "shape";
    };
    std::vector<std::string> order;
    for (GLint i = 0; i < used;) {
        const float token = buffer[static_cast<std::size_t>(i++)];
        int vertices = 0;
        if (token == lineToken || token == lineResetToken)
            vertices = 2;
        else if (token == polygonToken)
            vertices = static_cast<int>(buffer[static_cast<std::size_t>(i++)]);
        else if (token == pointToken)
            vertices = 1;
        else if (token == passThroughToken) {
            ++i;
            continue;
        } else {
            FAIL() << "unexpected feedback token " << token;
        }
        const std::string kind = kindOf(&buffer[static_cast<std::size_t>(i)]);
        if (order.empty() || order.back() != kind) order.push_back(kind);
        i += vertices * vertexFloats;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"shape", "joint", "bungee", "pair", "world box", "proxy"}));
}

// The transform's axes: 0.4 units of red along x, then of green along y.
TEST_F(RenderTest, TransformAxes) {
    frame({0, 0}, 50); // 25 pixels per unit
    kinetra::ktTransform xf;
    xf.set({1, 1}, 0.0f);
    game.drawTransform(gl, xf);
    EXPECT_FALSE(gl.handle->insideBeginEnd);
    // From (125, 100): red to (135, 100), green to (125, 110).
    EXPECT_TRUE(colourAround(131, 100, 1, 0, 0));
    EXPECT_TRUE(colourAround(125, 106, 0, 1, 0));
    EXPECT_FALSE(colourAround(125, 113, 0, 1, 0));
    EXPECT_FALSE(colourAround(138, 100, 1, 0, 0));
}

// A frame of the whole arena: the planet, the nine hull polygons, the world
// box and, while on, one box per broad-phase proxy.
TEST_F(RenderTest, FramePrimitives) {
    const int hullVertices = 28 + 14;
    const int hullTriangles = hullVertices - 2 * 9;
    const Primitives plain = arenaPrimitives();
    EXPECT_EQ(plain.lines, 25 + 1 + hullVertices + 4);
    EXPECT_EQ(plain.polygons, 23 + hullTriangles);
    EXPECT_EQ(plain.points, 0);

    settings.drawProxyBoxes = true;
    const Primitives withProxies = arenaPrimitives();
    EXPECT_EQ(withProxies.lines, plain.lines + 4 * (1 + 6 + 3));
    EXPECT_EQ(withProxies.polygons, plain.polygons);

    settings.drawProxyBoxes = false;
    settings.drawShapes = false;
    EXPECT_EQ(arenaPrimitives().lines, 4);

    // The planet's core circle: radius 6.96, 26 segments.
    settings.drawShapes = true;
    settings.drawCoreShapes = true;
    const Primitives core = arenaPrimitives();
    EXPECT_EQ(core.lines, plain.lines + 26 + hullVertices);
}

// Springs as zigzags, bungees as two joint circles and a segment, buoyancy
// as its surface line in the joint colour; attractors are not drawn, and
// nothing is without joint drawing.
TEST_F(RenderTest, ForceGenerators) {
    kinetra::ktBody* b1 = game.ship1->body;
    kinetra::ktBody* b2 = game.ship2->body;
    const int base = arenaPrimitives().lines;
    settings.drawForceGenerators = true;
    EXPECT_EQ(arenaPrimitives().lines, base); // only the two attractors

    const int zigzag = 13;
    const int bungee = 20 + 20 + 1;
    struct Case {
        kinetra::ktForceGenerator* generator;
        int lines;
    };
    const Case cases[] = {
        {new kinetra::ktSpring1(b1, {0, 20}, {0, 0}, 1, 1, 0), zigzag},
        {new kinetra::ktBungee1(b1, {0, 20}, {0, 0}, 1, 1, 0), bungee},
        {new kinetra::ktSpring2(b1, {0, 0}, b2, {0, 0}, 1, 1, 0), zigzag},
        {new kinetra::ktBungee2(b1, {0, 0}, b2, {0, 0}, 1, 1, 0), bungee},
        {new kinetra::ktBuoyancy(b2, 1, 0, 0, {0, 0}, {0, 1}, 3.1f), 1},
    };
    int expected = base;
    for (const Case& c : cases) {
        game.world->addForceGenerator(c.generator);
        expected += c.lines;
        EXPECT_EQ(arenaPrimitives().lines, expected);
    }
    settings.drawJoints = false;
    EXPECT_EQ(arenaPrimitives().lines, base);
}

// One segment between box centres per broad-phase pair, only when switched on.
TEST_F(RenderTest, Pairs) {
    game.ship1->body->setTransform({20.5f, 15.0f}, 0.3f); // over the Pelloth
    ASSERT_GT(game.world->getPairCount(), 0);
    const int base = arenaPrimitives().lines;
    settings.drawPairs = true;
    EXPECT_EQ(arenaPrimitives().lines, base + game.world->getPairCount());
}

// Joints between the two ships: circles of radius 0.05 (20 segments) at
// their points and segments between them, by kind.
TEST_F(RenderTest, Joints) {
    kinetra::ktBody* b1 = game.ship1->body;
    kinetra::ktBody* b2 = game.ship2->body;
    const ktVec2 p1 = b1->getPosition();
    const ktVec2 p2 = b2->getPosition();
    const int base = arenaPrimitives().lines;

    const auto link = [&](kinetra::ktJointDef& def, kinetra::ktJointType type) {
        def.type = type;
        def.body1 = b1;
        def.body2 = b2;
        ASSERT_NE(game.world->createJoint(def), nullptr);
    };
    kinetra::ktDistanceJointDef distance;
    distance.length = kinetra::distance(p1, p2);
    distance.frequencyHz = 0;
    distance.dampingRatio = 0;
    kinetra::ktPulleyJointDef pulley;
    pulley.groundAnchor1 = p1 + ktVec2(0, 10);
    pulley.groundAnchor2 = p2 + ktVec2(0, 10);
    pulley.length1 = pulley.length2 = 10;
    pulley.maxLength1 = pulley.maxLength2 = 20;
    pulley.ratio = 1;
    kinetra::ktRevoluteJointDef revolute;
    revolute.localAnchor1 = b1->getLocalPoint({25, 10});
    revolute.localAnchor2 = b2->getLocalPoint({25, 10});
    kinetra::ktPrismaticJointDef prismatic;
    prismatic.localAnchor1 = b1->getLocalPoint({25, 10});
    prismatic.localAnchor2 = b2->getLocalPoint({25, 10});
    prismatic.localAxis1 = {1, 0};
    prismatic.referenceAngle = 0;
    kinetra::ktLineJointDef line;
    line.localAnchor1 = b1->getLocalPoint({25, 10});
    line.localAnchor2 = b2->getLocalPoint({25, 10});
    line.localAxis1 = {1, 0};

    const int circle = 20;
    struct Case {
        kinetra::ktJointDef* def;
        kinetra::ktJointType type;
        int lines;
    };
    const Case cases[] = {
        {&distance, kinetra::distanceJoint, 2 * circle + 1}, {&pulley, kinetra::pulleyJoint, 4 * circle + 3},
        {&revolute, kinetra::revoluteJoint, 3 * circle + 2}, {&prismatic, kinetra::prismaticJoint, 3 * circle + 2},
        {&line, kinetra::lineJoint, 3 * circle + 2},
    };
    int expected = base;
    for (const Case& c : cases) {
        link(*c.def, c.type);
        expected += c.lines;
        EXPECT_EQ(arenaPrimitives().lines, expected) << c.type;
    }
    settings.drawJoints = false;
    EXPECT_EQ(arenaPrimitives().lines, base);
}

// The buoyancy surface is drawn in the joint colour: blue, or olive once a
// distance joint has been drawn in the same frame.
TEST_F(RenderTest, BuoyancySurfaceInTheJointColour) {
    game.world->addForceGenerator(new kinetra::ktBuoyancy(game.ship2->body, 1, 0, 0, {0, 0}, {0, 1}, 3.1f));
    settings.drawForceGenerators = true;
    frame({0, 0}, 10); // y = 3.1 on row 90
    EXPECT_TRUE(near(context.pixel(60, 90), 0, 0, 1));
    EXPECT_TRUE(near(context.pixel(60, 95), 0, 0, 0));

    kinetra::ktDistanceJointDef def;
    def.type = kinetra::distanceJoint;
    def.body1 = game.ship1->body;
    def.body2 = game.ship2->body;
    def.length = 10;
    def.frequencyHz = 0;
    def.dampingRatio = 0;
    ASSERT_NE(game.world->createJoint(def), nullptr);
    frame({0, 0}, 10);
    EXPECT_TRUE(near(context.pixel(60, 90), 0.5f, 0.5f, 0));
}

// Drawing goes through the checked calls: an error left pending surfaces at
// the frame's first call, and the frame leaves the handle outside Begin/End.
TEST_F(RenderTest, FrameCallsAreChecked) {
    glEnable(0xFFFF); // unchecked, leaves GL_INVALID_ENUM pending
    try {
        frame({0, 0}, 10);
        ADD_FAILURE() << "nothing thrown";
    } catch (const zq::core::Exception& e) {
        EXPECT_EQ(e.message(), "OpenGL error \"invalid enumerant\" in LoadIdentity()");
    }
    EXPECT_FALSE(gl.handle->insideBeginEnd);
    frame({0, 0}, 10);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// A viewport without area draws nothing and does not fail.
TEST_F(RenderTest, EmptyViewportDrawsNothing) {
    for (vec2i size : {vec2i(0, 0), vec2i(0, 150), vec2i(200, 0), vec2i(-3, 10)}) {
        const Primitives drawn = primitivesOf([&] { game.drawFrame(size, gl); });
        EXPECT_EQ(drawn.lines + drawn.polygons + drawn.points, 0);
    }
}

TEST_F(RenderTest, CircleSegments) {
    struct Case {
        float radius;
        int segments;
    };
    const Case cases[] = {{0.05f, 20}, {1.9f, 21}, {7.0f, 27}, {11.99f, 31}, {12.0f, 32}, {40.0f, 32}};
    for (const Case& c : cases) {
        const vec2 center(0, 0);
        EXPECT_EQ(primitivesOf([&] { game.drawCircle(gl, center, c.radius, false, nan); }).lines, c.segments)
            << c.radius;
        // A start angle adds the radius line; filling adds one triangle per segment.
        const Primitives filled = primitivesOf([&] { game.drawCircle(gl, center, c.radius, true, 0.3f); });
        EXPECT_EQ(filled.lines, c.segments + 1) << c.radius;
        EXPECT_EQ(filled.polygons, c.segments) << c.radius;
    }
}

TEST_F(RenderTest, FixedShapesOfTheSmallerRoutines) {
    const DrawColor k{0.2f, 0.4f, 0.6f};
    // A disc of 25 rim points whatever its radius, with its outline and a radius line.
    for (float radius : {0.5f, 7.0f, 60.0f}) {
        const Primitives disc = primitivesOf([&] { game.drawFilledCircle(gl, vec2(0, 0), radius, vec2(1, 0), k); });
        EXPECT_EQ(disc.lines, 25 + 1);
        EXPECT_EQ(disc.polygons, 23);
    }
    EXPECT_EQ(primitivesOf([&] { game.drawSegmentBetweenCircles(gl, vec2(1, 2), 0.05f, vec2(1, 2), 0.05f); }).lines, 0);
    EXPECT_EQ(primitivesOf([&] { game.drawSegmentBetweenCircles(gl, vec2(0, 0), 0.05f, vec2(3, 4), 0.05f); }).lines, 1);
    // a, eleven corners, b less the lead, b: thirteen lines.
    EXPECT_EQ(primitivesOf([&] { game.drawSpring(gl, vec2(0, 0), vec2(10, 0), 10); }).lines, 13);
    const Primitives point = primitivesOf([&] { game.drawPoint(gl, vec2(1, 1), 4.0f, k); });
    EXPECT_EQ(point.points, 1);
    EXPECT_EQ(primitivesOf([&] { game.drawTransform(gl, game.ship1->body->transform); }).lines, 2);
    const std::vector<vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Primitives outline = primitivesOf([&] { game.drawPolygon(gl, square, k); });
    EXPECT_EQ(outline.lines, 4);
    EXPECT_EQ(outline.polygons, 0);
    const Primitives filledSquare = primitivesOf([&] { game.drawFilledPolygon(gl, square, k); });
    EXPECT_EQ(filledSquare.lines, 4);
    EXPECT_EQ(filledSquare.polygons, 2);
}

// The zigzag runs from a to b, its corners alternating half a unit either
// side of the line.
TEST_F(RenderTest, SpringZigzag) {
    std::vector<GLfloat> buffer(4096);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.gluOrtho2D(0, width, 0, height); // world units are pixels
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.FeedbackBuffer(static_cast<GLsizei>(buffer.size()), feedback2D, buffer.data());
    gl.RenderMode(GL_FEEDBACK);
    game.drawSpring(gl, vec2(20, 50), vec2(130, 50), 10);
    const GLint used = gl.RenderMode(GL_RENDER);
    std::vector<vec2> strip;
    for (GLint i = 0; i + 4 < used; i += 5) {
        if (strip.empty())
            strip.emplace_back(buffer[static_cast<std::size_t>(i + 1)], buffer[static_cast<std::size_t>(i + 2)]);
        strip.emplace_back(buffer[static_cast<std::size_t>(i + 3)], buffer[static_cast<std::size_t>(i + 4)]);
    }
    ASSERT_EQ(strip.size(), 14u);
    EXPECT_NEAR(strip.front().x, 20, 1e-3);
    EXPECT_NEAR(strip.back().x, 130, 1e-3);
    EXPECT_NEAR(strip[12].x, 130 - 11, 1e-3); // b minus a tenth of the span
    for (std::size_t i = 1; i + 2 < strip.size(); ++i) {
        EXPECT_NEAR(std::fabs(strip[i].y - 50), 0.5, 1e-3) << i;
        EXPECT_LT(strip[i - 1].x, strip[i].x);
        if (i >= 2) {
            EXPECT_NEAR(strip[i].y - 50, -(strip[i - 1].y - 50), 1e-3) << i;
        }
    }
}

} // namespace
} // namespace vexmoor
