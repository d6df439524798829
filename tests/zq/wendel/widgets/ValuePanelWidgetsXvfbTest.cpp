// The value and panel widgets together in a real window on a private X
// server: the angle picker's disc and needle, a scene view over a small
// test scene and an input spinner's number are drawn, xdotool drags a panel across the workspace (it
// comes to the front and stays where it was let go), picks the test scene's
// square, holds a spinner button and drags the slider's handle.

#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"
#include "tests/support/Xvfb.hpp"
#include "tests/zq/wendel/widgets/Quietly.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/brenn/GLWrap.hpp"
#include "zq/wendel/ConfigLinker.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/Vfs.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"
#include "zq/wendel/widgets/Angle.hpp"
#include "zq/wendel/widgets/Draggable.hpp"
#include "zq/wendel/widgets/Progressbar.hpp"
#include "zq/wendel/widgets/SceneView.hpp"
#include "zq/wendel/widgets/Slider.hpp"
#include "zq/wendel/widgets/Spinner.hpp"
#include "zq/wendel/widgets/WidgetLibrary.hpp"
#include "zq/wendel/widgets/Workspace.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace zq::wendel::widgets {
namespace {

using Rgb = std::array<int, 3>;

Rgb bytes(float r, float g, float b) {
    auto byte = [](float c) { return static_cast<int>(c * 255.0f + 0.5f); };
    return {byte(r), byte(g), byte(b)};
}

bool near(Rgb a, Rgb b, int tolerance = 3) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

std::string text(Rgb c) { return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]); }

// Runs xdotool with fixed words and numbers on the private display.
bool xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

const Rgb backPanel = bytes(0.6f, 0.45f, 0.15f);
const Rgb frontPanel = bytes(0.2f, 0.5f, 0.45f);
const Rgb workspaceGround = bytes(0.15f, 0.17f, 0.22f);
const Rgb sceneGround = bytes(0.06f, 0.07f, 0.1f);
const Rgb square = bytes(0.9f, 0.2f, 0.2f);

// A scene of one red square, 1 x 1 around the world origin, facing the camera.
struct SquareScene {
    SceneObject theSquare = reinterpret_cast<SceneObject>(std::uintptr_t{1});
    SceneProxy proxy;

    SquareScene() {
        proxy.root = [] { return SceneObject{}; };
        proxy.childRange = [](SceneObject, const CoordSys&) { return SceneChildRange{}; };
        proxy.getCoordSys = [](SceneObject) { return CoordSys::identity; };
        proxy.setCoordSys = [](SceneObject, const CoordSys&) {};
        proxy.pick = [this](const Ray& ray, const std::function<void(SceneObject)>& hit) {
            if (std::abs(ray.origin.x) <= 0.5f && std::abs(ray.origin.y) <= 0.5f) hit(theSquare);
        };
        proxy.draw = [](zq::numra::core::vec2i, zq::brenn::GL gl, std::uintptr_t) {
            gl.Color3f(0.9f, 0.2f, 0.2f);
            zq::brenn::withBeginEnd(gl, zq::brenn::GL_QUADS, [&] {
                gl.Vertex3f(-0.5f, -0.5f, 0);
                gl.Vertex3f(0.5f, -0.5f, 0);
                gl.Vertex3f(0.5f, 0.5f, 0);
                gl.Vertex3f(-0.5f, 0.5f, 0);
            });
        };
    }
};

class ValuePanelWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ZQ_REQUIRE_PRIVATE_XVFB();
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
            if (zq::test::runningInCI()) FAIL() << "xdotool is not installed";
            GTEST_SKIP() << "xdotool is not installed";
        }
        // A connection opened before the private server started goes elsewhere.
        if (auto* d = win32::xDisplay(); d && zq::test::privateXvfbDisplay() != DisplayString(d))
            win32::closeXDisplay();
        dpy = win32::xDisplay();
        ASSERT_NE(dpy, nullptr);
        resetGui();
        // Cached glyphs hold textures of the renderer that drew them last.
        resetFonts();
        backend::gl::resetWindowFactory();
        test::initWendelForTest();
        initWidgetLibrary();
        resetVfs(ZQ_SOURCE_DIR "/tests/zq/wendel/widgets/data");
        mount(ZQ_SOURCE_DIR "/data");
        config = loadConfig("value_and_panel_widgets.cfg");
        ASSERT_NE(config, nullptr);
        renderer = std::make_unique<backend::gl::Renderer>();
        gui().fixedTimeStep(1.0f / 60.0f);

        guiFrame();
        scene().sceneProxy = &squareScene.proxy;
        back().parentOffset(vec2(20, 20));
        front().parentOffset(vec2(90, 60));
        ASSERT_TRUE(framesUntil([this] { return shown(); }));
        guiFrame();
    }

    void TearDown() override {
        resetGui();
        renderer.reset();
        resetFonts();
        resetVfs(".");
    }

    void guiFrame() {
        test::quietly([this] {
            gui().begin(config);
            gui().end();
        });
        test::quietly([this] { gui().render(*renderer); });
        XSync(dpy, False);
    }
    // Frames until done() holds or five seconds pass; returns done().
    bool framesUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            guiFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    template <typename W>
    W& at(const char* path) {
        return dynamic_cast<W&>(*gui().treeRoot()->findWidget(path));
    }
    backend::gl::TopLevelWindow& win() { return at<backend::gl::TopLevelWindow>("win"); }
    Workspace& ws() { return at<Workspace>("win.panels.ws"); }
    Draggable& back() { return at<Draggable>("win.panels.ws.back"); }
    Draggable& front() { return at<Draggable>("win.panels.ws.front"); }
    Angle& angle() { return at<Angle>("win.panels.angle"); }
    SceneView& scene() { return at<SceneView>("win.panels.scene"); }
    IntSpinner& spinner() { return at<IntSpinner>("win.values.spinner"); }
    HSlider& slider() { return at<HSlider>("win.values.slider"); }
    IWidget& sliderHandle() {
        IWidget* handle = nullptr;
        slider().wslider().iterChildren([&](IWidget& child) {
            handle = &child;
            return 1;
        });
        if (!handle) throw std::runtime_error("the slider has no handle");
        return *handle;
    }
    unsigned long xWindow() { return win32::xWindowOf(win().window().hdc); }

    Rgb pixel(vec2 p) {
        XSync(dpy, False);
        XImage* image =
            XGetImage(dpy, xWindow(), static_cast<int>(p.x), static_cast<int>(p.y), 1, 1, AllPlanes, ZPixmap);
        if (!image) return {-1, -1, -1};
        const unsigned long v = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
    }
    // A window point in root coordinates, for xdotool.
    std::string rootPoint(vec2 p) {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(dpy, xWindow(), DefaultRootWindow(dpy), static_cast<int>(p.x), static_cast<int>(p.y), &x,
                              &y, &child);
        return std::to_string(x) + " " + std::to_string(y);
    }
    bool shown() {
        XWindowAttributes attributes{};
        XGetWindowAttributes(dpy, xWindow(), &attributes);
        const vec2 size = win().overrideSizeForFrame();
        return attributes.map_state == IsViewable && attributes.width == static_cast<int>(size.x) &&
               attributes.height == static_cast<int>(size.y);
    }
    static vec2 centreOf(IWidget& w) { return w.globalOffset() + w.overrideSizeForFrame() * 0.5f; }

    Display* dpy = nullptr;
    std::shared_ptr<Config> config;
    std::unique_ptr<backend::gl::Renderer> renderer;
    SquareScene squareScene;
};

TEST_F(ValuePanelWindow, AnglePickerSceneViewAndInputSpinnerAreDrawn) {
    // The angle picker: a black disc, the green needle at 30 degrees.
    const vec2 c = centreOf(angle());
    const float r = angle().overrideSizeForFrame().x / 2;
    EXPECT_EQ(angle().viewportSize(), zq::numra::core::vec2i(80, 80));
    const float a = 30.0f * 3.14159265f / 180;
    const Rgb needle = pixel(c + vec2(0.6f * r * std::cos(a), -0.6f * r * std::sin(a)));
    EXPECT_TRUE(needle[1] > 150 && needle[0] < 150 && needle[2] < 150) << text(needle);
    EXPECT_TRUE(near(pixel(c + vec2(-0.5f * r, 0)), Rgb{0, 0, 0}, 8)) << text(pixel(c + vec2(-0.5f * r, 0)));

    // The scene view: the red square around its centre over its dark ground.
    const vec2 sc = centreOf(scene());
    EXPECT_TRUE(near(pixel(sc), square, 4)) << text(pixel(sc));
    EXPECT_TRUE(near(pixel(scene().globalOffset() + vec2(4, 4)), sceneGround, 4));
    EXPECT_EQ(scene().viewportWidth, 160);
    EXPECT_EQ(scene().viewportHeight, 120);

    // The input spinner's number in light text in its field.
    EXPECT_EQ(gui().getProperty<float>("win.values.field.value"), 2.5f);
    IWidget& field = at<IWidget>("win.values.field");
    int bright = 0;
    const vec2 fo = field.globalOffset();
    for (int y = 0; y < static_cast<int>(field.overrideSizeForFrame().y); ++y)
        for (int x = 0; x < 50; ++x) {
            const Rgb p = pixel(fo + vec2(static_cast<float>(x), static_cast<float>(y)));
            if (p[0] > 160 && p[1] > 160 && p[2] > 160) ++bright;
        }
    EXPECT_GE(bright, 6) << "the number is drawn";

    // The panels in their stacking order over the workspace's ground.
    const vec2 o = ws().globalOffset();
    EXPECT_TRUE(near(pixel(o + vec2(40, 40)), backPanel)) << text(pixel(o + vec2(40, 40)));
    EXPECT_TRUE(near(pixel(o + vec2(110, 80)), frontPanel)) << text(pixel(o + vec2(110, 80)));
    EXPECT_TRUE(near(pixel(o + vec2(280, 200)), workspaceGround));
}

TEST_F(ValuePanelWindow, XdotoolDragsTheBackPanelToTheFrontAndAcross) {
    const vec2 o = ws().globalOffset();
    const vec2 grab = o + vec2(40, 40);
    ASSERT_TRUE(xdotool("mousemove " + rootPoint(grab) + " mousedown 1"));
    ASSERT_TRUE(framesUntil([&] { return back().dragging(); }));
    EXPECT_EQ(ws().places().back(), &back());
    for (int step = 1; step <= 6; ++step) {
        ASSERT_TRUE(xdotool("mousemove " + rootPoint(grab + vec2(10.0f * step, 5.0f * step))));
        ASSERT_TRUE(framesUntil([&] { return back().parentOffset() == vec2(20.0f + 10 * step, 20.0f + 5 * step); }))
            << "step " << step << " at " << back().parentOffset().toString();
    }
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(framesUntil([&] { return !back().dragging(); }));
    // Let go: the pointer moves on alone.
    ASSERT_TRUE(xdotool("mousemove " + rootPoint(o + vec2(290, 210))));
    for (int i = 0; i < 5; ++i) guiFrame();
    EXPECT_EQ(back().parentOffset(), vec2(80, 50));
    // Where both panels lie the dragged one is now in front.
    EXPECT_TRUE(near(pixel(o + vec2(150, 100)), backPanel)) << text(pixel(o + vec2(150, 100)));
    EXPECT_TRUE(near(pixel(o + vec2(40, 40)), workspaceGround)) << text(pixel(o + vec2(40, 40)));
}

TEST_F(ValuePanelWindow, XdotoolClickPicksTheSceneSquare) {
    ASSERT_TRUE(xdotool("mousemove " + rootPoint(centreOf(scene()) + vec2(5, 5)) + " click 1"));
    ASSERT_TRUE(framesUntil([&] { return !scene().selection.empty(); }));
    EXPECT_EQ(scene().selection, SceneSelection{squareScene.theSquare});
    // A click on the empty ground clears it again.
    ASSERT_TRUE(xdotool("mousemove " + rootPoint(scene().globalOffset() + vec2(10, 10)) + " click 1"));
    EXPECT_TRUE(framesUntil([&] { return scene().selection.empty(); }));
}

TEST_F(ValuePanelWindow, XdotoolHoldsASpinnerButton) {
    GenericButton& plus = spinner().plusButton();
    // Its "+" is drawn in white, also when an earlier test drew text.
    int bright = 0;
    const vec2 o = plus.globalOffset(), size = plus.overrideSizeForFrame();
    for (int y = 0; y < static_cast<int>(size.y); ++y)
        for (int x = 0; x < static_cast<int>(size.x); ++x) {
            const Rgb c = pixel(o + vec2(static_cast<float>(x), static_cast<float>(y)));
            if (c[0] > 200 && c[1] > 200 && c[2] > 200) ++bright;
        }
    EXPECT_GE(bright, 4);
    ASSERT_TRUE(xdotool("mousemove " + rootPoint(centreOf(plus)) + " mousedown 1"));
    ASSERT_TRUE(framesUntil([&] { return plus.active(); }));
    for (int i = 0; i < 60; ++i) guiFrame(); // a second of GUI time
    const int held = gui().getProperty<int>("win.values.spinner.value");
    EXPECT_GT(held, 20);
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(framesUntil([&] { return !plus.active(); }));
    for (int i = 0; i < 10; ++i) guiFrame();
    EXPECT_GE(spinner().value(), held);
    const int after = spinner().value();
    for (int i = 0; i < 30; ++i) guiFrame();
    EXPECT_EQ(spinner().value(), after) << "the released button steps no more";
}

TEST_F(ValuePanelWindow, XdotoolDragsTheSliderHandle) {
    const Rgb handleColour = bytes(0.55f, 0.62f, 0.8f);
    EXPECT_EQ(gui().getProperty<float>("win.values.slider.position"), 0.0f);
    IWidget& handle = sliderHandle();
    const vec2 grab = centreOf(handle);
    const float start = handle.globalOffset().x;
    EXPECT_TRUE(near(pixel(grab), handleColour, 12)) << text(pixel(grab));
    ASSERT_TRUE(xdotool("mousemove " + rootPoint(grab) + " mousedown 1"));
    for (int i = 0; i < 3; ++i) guiFrame();
    for (int step = 1; step <= 4; ++step) {
        ASSERT_TRUE(xdotool("mousemove " + rootPoint(grab + vec2(20.0f * step, 0))));
        ASSERT_TRUE(framesUntil([&] { return handle.globalOffset().x >= start + 20.0f * step - 0.5f; }))
            << "step " << step << " at " << handle.globalOffset().x;
    }
    ASSERT_TRUE(xdotool("mouseup 1"));
    for (int i = 0; i < 3; ++i) guiFrame();
    // 80 of the track's 148 free pixels, over the range 0 to 100.
    const float track = slider().wslider().overrideSizeForFrame().x - handle.overrideSizeForFrame().x;
    EXPECT_NEAR(gui().getProperty<float>("win.values.slider.position"), 100 * 80 / track, 1.0);
    // The pointer moves on alone: the handle stays; it is drawn where it went.
    ASSERT_TRUE(xdotool("mousemove " + rootPoint(grab + vec2(120, 60))));
    for (int i = 0; i < 20; ++i) guiFrame(); // the hover fades out
    EXPECT_NEAR(handle.globalOffset().x, start + 80, 0.5);
    EXPECT_TRUE(near(pixel(grab + vec2(80, 0)), handleColour, 12)) << text(pixel(grab + vec2(80, 0)));
    EXPECT_FALSE(near(pixel(grab), handleColour, 12)) << text(pixel(grab));
}

} // namespace
} // namespace zq::wendel::widgets
