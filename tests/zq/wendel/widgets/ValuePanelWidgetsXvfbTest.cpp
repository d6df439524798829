// The value and panel widgets together in a real window on a private X
// server: the angle picker's disc and needle, a scene view over a small
// test scene and an input spinner's number are drawn, xdotool drags a panel across the workspace (it
// comes to the front and stays where it was let go), picks the test scene's
// square, holds a spinner button and drags the slider's handle.

#include "tests/zq/wendel/widgets/WidgetWindowFixture.hpp"
#include "zq/brenn/GLWrap.hpp"
#include "zq/wendel/widgets/Angle.hpp"
#include "zq/wendel/widgets/Draggable.hpp"
#include "zq/wendel/widgets/Progressbar.hpp"
#include "zq/wendel/widgets/SceneView.hpp"
#include "zq/wendel/widgets/Slider.hpp"
#include "zq/wendel/widgets/Spinner.hpp"
#include "zq/wendel/widgets/Workspace.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace zq::wendel::widgets {
namespace {

using test::bytes;
using test::near;
using test::Rgb;
using test::text;
using test::xdotool;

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

class ValuePanelWindow : public test::WidgetWindowFixture {
protected:
    void SetUp() override {
        openDescription("value_and_panel_widgets.cfg", Xdotool::required);
        if (windowMissing()) return;
        gui().fixedTimeStep(1.0f / 60.0f);
        quietFrames = true;

        frame();
        scene().sceneProxy = &squareScene.proxy;
        back().parentOffset(vec2(20, 20));
        front().parentOffset(vec2(90, 60));
        ASSERT_TRUE(framesUntil([this] { return windowShown(); }));
        frame();
    }

    Workspace& ws() { return widget<Workspace>("win.panels.ws"); }
    Draggable& back() { return widget<Draggable>("win.panels.ws.back"); }
    Draggable& front() { return widget<Draggable>("win.panels.ws.front"); }
    Angle& angle() { return widget<Angle>("win.panels.angle"); }
    SceneView& scene() { return widget<SceneView>("win.panels.scene"); }
    IntSpinner& spinner() { return widget<IntSpinner>("win.values.spinner"); }
    HSlider& slider() { return widget<HSlider>("win.values.slider"); }
    IWidget& sliderHandle() {
        IWidget* handle = nullptr;
        slider().wslider().iterChildren([&](IWidget& child) {
            handle = &child;
            return 1;
        });
        if (!handle) throw std::runtime_error("the slider has no handle");
        return *handle;
    }

    SquareScene squareScene;
};

TEST_F(ValuePanelWindow, AnglePickerSceneViewAndInputSpinnerAreDrawn) {
    // The angle picker: a black disc, the green needle at 30 degrees.
    const vec2 c = centre(angle());
    const float r = angle().overrideSizeForFrame().x / 2;
    EXPECT_EQ(angle().viewportSize(), zq::numra::core::vec2i(80, 80));
    const float a = 30.0f * 3.14159265f / 180;
    const Rgb needle = pixel(c + vec2(0.6f * r * std::cos(a), -0.6f * r * std::sin(a)));
    EXPECT_TRUE(needle[1] > 150 && needle[0] < 150 && needle[2] < 150) << text(needle);
    EXPECT_TRUE(near(pixel(c + vec2(-0.5f * r, 0)), Rgb{0, 0, 0}, 8)) << text(pixel(c + vec2(-0.5f * r, 0)));

    // The scene view: the red square around its centre over its dark ground.
    const vec2 sc = centre(scene());
    EXPECT_TRUE(near(pixel(sc), square, 4)) << text(pixel(sc));
    EXPECT_TRUE(near(pixel(scene().globalOffset() + vec2(4, 4)), sceneGround, 4));
    EXPECT_EQ(scene().viewportWidth, 160);
    EXPECT_EQ(scene().viewportHeight, 120);

    // The input spinner's number in light text in its field.
    EXPECT_EQ(gui().getProperty<float>("win.values.field.value"), 2.5f);
    IWidget& field = widget<IWidget>("win.values.field");
    const int bright = countPixels(field.globalOffset(), vec2(50, field.overrideSizeForFrame().y),
                                   [](Rgb p) { return p[0] > 160 && p[1] > 160 && p[2] > 160; });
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
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(back().parentOffset(), vec2(80, 50));
    // Where both panels lie the dragged one is now in front.
    EXPECT_TRUE(near(pixel(o + vec2(150, 100)), backPanel)) << text(pixel(o + vec2(150, 100)));
    EXPECT_TRUE(near(pixel(o + vec2(40, 40)), workspaceGround)) << text(pixel(o + vec2(40, 40)));
}

TEST_F(ValuePanelWindow, XdotoolClickPicksTheSceneSquare) {
    ASSERT_TRUE(xdotool("mousemove " + rootPoint(centre(scene()) + vec2(5, 5)) + " click 1"));
    ASSERT_TRUE(framesUntil([&] { return !scene().selection.empty(); }));
    EXPECT_EQ(scene().selection, SceneSelection{squareScene.theSquare});
    // A click on the empty ground clears it again.
    ASSERT_TRUE(xdotool("mousemove " + rootPoint(scene().globalOffset() + vec2(10, 10)) + " click 1"));
    EXPECT_TRUE(framesUntil([&] { return scene().selection.empty(); }));
}

TEST_F(ValuePanelWindow, XdotoolHoldsASpinnerButton) {
    GenericButton& plus = spinner().plusButton();
    // Its "+" is drawn in white, also when an earlier test drew text.
    const int bright = countPixels(plus.globalOffset(), plus.overrideSizeForFrame(),
                                   [](Rgb c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; });
    EXPECT_GE(bright, 4);
    ASSERT_TRUE(xdotool("mousemove " + rootPoint(centre(plus)) + " mousedown 1"));
    ASSERT_TRUE(framesUntil([&] { return plus.active(); }));
    for (int i = 0; i < 60; ++i) frame(); // a second of GUI time
    const int held = gui().getProperty<int>("win.values.spinner.value");
    EXPECT_GT(held, 20);
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(framesUntil([&] { return !plus.active(); }));
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_GE(spinner().value(), held);
    const int after = spinner().value();
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(spinner().value(), after) << "the released button steps no more";
}

TEST_F(ValuePanelWindow, XdotoolDragsTheSliderHandle) {
    const Rgb handleColour = bytes(0.55f, 0.62f, 0.8f);
    EXPECT_EQ(gui().getProperty<float>("win.values.slider.position"), 0.0f);
    IWidget& handle = sliderHandle();
    const vec2 grab = centre(handle);
    const float start = handle.globalOffset().x;
    EXPECT_TRUE(near(pixel(grab), handleColour, 12)) << text(pixel(grab));
    ASSERT_TRUE(xdotool("mousemove " + rootPoint(grab) + " mousedown 1"));
    for (int i = 0; i < 3; ++i) frame();
    for (int step = 1; step <= 4; ++step) {
        ASSERT_TRUE(xdotool("mousemove " + rootPoint(grab + vec2(20.0f * step, 0))));
        ASSERT_TRUE(framesUntil([&] { return handle.globalOffset().x >= start + 20.0f * step - 0.5f; }))
            << "step " << step << " at " << handle.globalOffset().x;
    }
    ASSERT_TRUE(xdotool("mouseup 1"));
    for (int i = 0; i < 3; ++i) frame();
    // 80 of the track's 148 free pixels, over the range 0 to 100.
    const float track = slider().wslider().overrideSizeForFrame().x - handle.overrideSizeForFrame().x;
    EXPECT_NEAR(gui().getProperty<float>("win.values.slider.position"), 100 * 80 / track, 1.0);
    // The pointer moves on alone: the handle stays; it is drawn where it went.
    ASSERT_TRUE(xdotool("mousemove " + rootPoint(grab + vec2(120, 60))));
    for (int i = 0; i < 20; ++i) frame(); // the hover fades out
    EXPECT_NEAR(handle.globalOffset().x, start + 80, 0.5);
    EXPECT_TRUE(near(pixel(grab + vec2(80, 0)), handleColour, 12)) << text(pixel(grab + vec2(80, 0)));
    EXPECT_FALSE(near(pixel(grab), handleColour, 12)) << text(pixel(grab));
}

} // namespace
} // namespace zq::wendel::widgets
