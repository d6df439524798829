// Widget sliders through the real input routing with a fixed time step:
// presses before, after and on the handle with skip on and off, dragging,
// the auto-repeat's timing, the effective "handleSize", position clamps,
// the one-handle child list and the one pending global handler.

#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/widgets/WidgetSlider.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zq::wendel::widgets {
namespace {

// Counts the calls of its global button handler.
class CountingSlider : public HWidgetSlider {
public:
    bool handleGlobalButton(MouseButtonEvent& event) override {
        ++globalCalls;
        return HWidgetSlider::handleGlobalButton(event);
    }
    int globalCalls = 0;
};

// A 200-pixel track with a handle 40 pixels long (a fifth of the track),
// horizontal or vertical, at the top-left corner of the window.
class WidgetSliders : public test::WidgetFixture {
protected:
    void open(bool vertical, const std::string& extra = "", const std::string& handle = "40") {
        vertical_ = vertical;
        const std::string type = vertical ? "VWidgetSlider" : "HWidgetSlider";
        const std::string trackSize = vertical ? "20 200" : "200 20";
        const std::string handleSize = vertical ? "20 " + handle : handle + " 20";
        useLibraryConfig("new " + type + " track { size = " + trackSize + "; " + extra +
                         " new Dummy knob { size = " + handleSize + "; } }");
        gui().fixedTimeStep(0.1f);
        frame();
        slides.clear();
        gui().setProperty<HWidgetSlider::SlideCallback>("track.onSlide", [this](float p) { slides.push_back(p); });
    }

    Widget& slider() { return widget<Widget>("track"); }
    float position() { return gui().getProperty<float>("track.position"); }
    void position(float p) { gui().setProperty<float>("track.position", p); }
    bool dragging() {
        if (auto* h = dynamic_cast<HWidgetSlider*>(&slider())) return h->dragging();
        return dynamic_cast<VWidgetSlider&>(slider()).dragging();
    }
    // The pointer at a pixel along the track, in its middle across.
    void moveAlong(int along) { vertical_ ? move(10, along) : move(along, 10); }
    void pressAt(int along) {
        moveAlong(along);
        press();
        frame();
    }

    std::vector<float> slides;
    bool vertical_ = false;
};

TEST_F(WidgetSliders, PressesBesideAndOnTheHandle) {
    struct Case {
        const char* name;
        bool skip;
        int at;         // pixel along the track; the handle spans 80..120
        float position; // afterwards
        bool drags;
    };
    // clang-format off
    const Case cases[] = {
        {"skip: before jumps the centre to the press", true,  60,  0.2f, false},
        {"skip: before, clamped at the start",         true,  10,  0.0f, false},
        {"skip: after, clamped at the end",            true,  190, 0.8f, false},
        {"step: before",                               false, 10,  0.3f, false},
        {"step: after",                                false, 190, 0.5f, false},
        {"on the handle's start",                      true,  80,  0.4f, true},
        {"on the handle's end",                        false, 120, 0.4f, true},
        {"inside the handle",                          false, 100, 0.4f, true},
    };
    // clang-format on
    for (bool vertical : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (vertical ? " (vertical)" : " (horizontal)"));
            open(vertical, c.skip ? "" : "skip = false;");
            position(0.4f);
            pressAt(c.at);
            EXPECT_FLOAT_EQ(position(), c.position);
            EXPECT_EQ(dragging(), c.drags);
            EXPECT_EQ(slides, std::vector<float>{position()}) << "onSlide once with the new position";
            release();
            frame();
            EXPECT_FALSE(dragging());
        }
}

TEST_F(WidgetSliders, DragKeepsTheGrabPointAndStaysOnTheTrack) {
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        open(vertical);
        position(0.4f);
        pressAt(100); // half-way along the handle
        struct Step {
            int to;
            float position;
        };
        for (Step s : {Step{150, 0.65f}, Step{500, 0.8f}, Step{-100, 0.0f}, Step{60, 0.2f}}) {
            moveAlong(s.to);
            frame();
            EXPECT_FLOAT_EQ(position(), s.position) << "to " << s.to;
        }
        EXPECT_EQ(slides.size(), 5u) << "the press, then each move";
        // The release may be anywhere (the drag follows the pointer there);
        // the drag ends with it.
        moveAlong(900);
        release();
        moveAlong(150);
        frame();
        EXPECT_FALSE(dragging());
        EXPECT_FLOAT_EQ(position(), 0.8f);
        // The handle is placed where the position says.
        const vec2 at = widget("track.knob").parentOffset();
        EXPECT_EQ(at, vertical ? vec2(0, 160) : vec2(160, 0));
    }
}

TEST_F(WidgetSliders, HeldStepRepeatsToTheEndOfTheTrack) {
    // Frames of 0.1 s: with the default interval of 0.2 s every second
    // frame steps by skipSize; a long frame steps by its share of intervals.
    open(false, "skip = false;");
    pressAt(150); // beyond the handle at 0..40
    EXPECT_FLOAT_EQ(position(), 0.1f) << "the press steps at once";
    struct Frame {
        float seconds;
        float position;
    };
    // clang-format off
    const Frame frames[] = {
        {0.1f, 0.2f},   // 0.2 s held since the press frame
        {0.1f, 0.2f},
        {0.1f, 0.3f},
        {0.5f, 0.55f},  // 2.5 intervals at once
        {0.2f, 0.65f},
        {0.2f, 0.75f},  // past the pointer at 0.75: it goes on
        {0.2f, 0.8f},   // and stops at the end
        {0.2f, 0.8f},
    };
    // clang-format on
    for (const Frame& f : frames) {
        gui().fixedTimeStep(f.seconds);
        frame();
        EXPECT_NEAR(position(), f.position, 1e-6f);
    }
    release();
    frame();
    const std::size_t calls = slides.size();
    position(0.3f);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FLOAT_EQ(position(), 0.3f) << "the release ends the repeat";
    EXPECT_EQ(slides.size(), calls);

    // Toward 0, and with skip on a held press does not repeat.
    pressAt(10);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_NEAR(position(), 0.0f, 1e-6f);
    release();
    gui().setProperty<bool>("track.skip", true);
    gui().setProperty<float>("track.position", 0.6f);
    pressAt(60);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_FLOAT_EQ(position(), 0.2f);
    release();
    frame();
}

TEST_F(WidgetSliders, HandleSizeReadsTheEffectiveFraction) {
    struct Case {
        float requested;
        const char* handle; // pixels
        float effective;
        float handleLength;
    };
    const Case cases[] = {
        {0.05f, "40", 0.2f, 40.0f},
        {0.5f, "40", 0.5f, 100.0f},
        {0.0f, "0", 0.0f, 0.0f},
    };
    for (bool vertical : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.requested << " " << c.handle << (vertical ? " vertical" : ""));
            open(vertical, "", c.handle);
            gui().setProperty<float>("track.handleSize", c.requested);
            frame();
            EXPECT_FLOAT_EQ(gui().getProperty<float>("track.handleSize"), c.effective);
            EXPECT_FLOAT_EQ(widget("track.knob").overrideSizeForFrame()[vertical ? 1 : 0], c.handleLength);
            // The cross size is the handle's own, and the slider's across is it too.
            EXPECT_FLOAT_EQ(slider().overrideSizeForFrame()[vertical ? 0 : 1], 20.0f);
        }
}

TEST_F(WidgetSliders, PositionWritesClamp) {
    open(false);
    struct Case {
        float written, read;
    };
    const Case cases[] = {{0.5f, 0.5f}, {2.0f, 0.8f}, {-1.0f, 0.0f}, {INFINITY, 0.8f}, {-INFINITY, 0.0f}, {NAN, 0.0f}};
    for (const Case& c : cases) {
        position(c.written);
        EXPECT_FLOAT_EQ(position(), c.read) << c.written;
    }
    EXPECT_TRUE(slides.empty()) << "writing is no slide";
    const std::vector<std::string> expected = {"handleSize",     "position", "skipSize",
                                               "repeatInterval", "skip",     "onSlide"};
    std::vector<std::string> names;
    slider().iterExportedProperties([&](const Property& p) {
        names.push_back(p.name);
        return 0;
    });
    EXPECT_EQ(names, expected);
    EXPECT_FLOAT_EQ(gui().getProperty<float>("track.skipSize"), 0.1f);
    EXPECT_FLOAT_EQ(gui().getProperty<float>("track.repeatInterval"), 0.2f);
    EXPECT_TRUE(gui().getProperty<bool>("track.skip"));
}

TEST_F(WidgetSliders, AHandleLongerThanTheTrackStaysAtItsStart) {
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        open(vertical, "", "300");
        EXPECT_FLOAT_EQ(gui().getProperty<float>("track.handleSize"), 1.5f);
        for (float written : {0.5f, 2.0f, -1.0f}) {
            position(written);
            EXPECT_FLOAT_EQ(position(), 0.0f) << written;
        }
        // Dragging it does not push it off the track either.
        pressAt(100);
        moveAlong(180);
        frame();
        EXPECT_FLOAT_EQ(position(), 0.0f);
        release();
        frame();
        frame();
        EXPECT_EQ(widget("track.knob").parentOffset(), vec2(0, 0));
    }
}

TEST_F(WidgetSliders, AHandleWithoutLengthDoesNotDrag) {
    open(false, "", "0");
    position(0.4f);
    pressAt(80); // exactly at the handle
    EXPECT_FALSE(dragging());
    for (int to : {120, 0, 200}) {
        moveAlong(to);
        frame();
        EXPECT_FLOAT_EQ(position(), 0.4f);
    }
    release();
    // Beside it, presses still jump.
    pressAt(150);
    EXPECT_FLOAT_EQ(position(), 0.75f);
    release();
    frame();
}

TEST_F(WidgetSliders, WithoutATrackLengthPressesDoNothing) {
    useLibraryConfig("new HWidgetSlider track { size = 0 20; }");
    frame();
    MouseButtonEvent press;
    press.down = true;
    press.firstPass = true;
    EXPECT_EQ(slider().handleEvent(press), EventHandling::Stop);
    EXPECT_FLOAT_EQ(position(), 0.0f);
    EXPECT_FALSE(dragging());
}

TEST_F(WidgetSliders, WithoutAHandleKeepsItsSizeAndStillSlides) {
    useLibraryConfig("new HWidgetSlider track { size = 200 30; }");
    frame();
    EXPECT_EQ(slider().overrideSizeForFrame(), vec2(200, 30));
    move(100, 10);
    press();
    frame();
    EXPECT_FLOAT_EQ(position(), 0.5f);
    release();
    frame();
}

TEST_F(WidgetSliders, HoldsOneHandleAndIgnoresOtherWidgets) {
    auto slider = std::make_shared<HWidgetSlider>();
    auto first = std::make_shared<Dummy>(), second = std::make_shared<Dummy>(), stranger = std::make_shared<Dummy>();
    slider->addChild(first);
    slider->addChild(second);
    EXPECT_EQ(first->parent(), nullptr) << "a replaced handle is unlinked";
    EXPECT_EQ(second->parent(), slider.get());
    EXPECT_EQ(slider->handle(), second);

    auto group = std::make_shared<Group>();
    group->addChild(stranger);
    slider->removeChild(*stranger);
    EXPECT_EQ(slider->handle(), second) << "not its child: nothing happens";
    EXPECT_EQ(stranger->parent(), group.get());

    int seen = 0;
    second->widgetEnabled(false);
    slider->iterChildren([&](IWidget&) { return ++seen, 0; });
    EXPECT_EQ(seen, 0) << "a disabled handle is skipped";
    second->widgetEnabled(true);

    slider->removeChild(*second);
    EXPECT_EQ(slider->handle(), nullptr);
    EXPECT_EQ(second->parent(), nullptr);
    slider->addChild(first);
    slider->removeChildren();
    EXPECT_EQ(first->parent(), nullptr);
    slider->addChild(first);
    slider.reset();
    EXPECT_EQ(first->parent(), nullptr) << "outlives the slider without a dangling parent";
}

TEST_F(WidgetSliders, PressesWithoutReleaseKeepOneGlobalHandler) {
    registerWidget<CountingSlider>("CountingSlider");
    useLibraryConfig("new CountingSlider track { size = 200 20; new Dummy knob { size = 40 20; } }");
    frame();
    auto& slider = widget<CountingSlider>("track");
    move(100, 10);
    // The releases never arrive (the window lost the focus mid-press).
    for (int i = 0; i < 3; ++i) {
        press();
        frame();
    }
    release();
    frame();
    // Seen by one handler: the two later presses and the release.
    EXPECT_EQ(slider.globalCalls, 3);
    slider.globalCalls = 0;
    press();
    release();
    move(10, 10);
    frame();
    EXPECT_EQ(slider.globalCalls, 1) << "a new press registers again after the release";
    EXPECT_FALSE(slider.dragging());
}

} // namespace
} // namespace zq::wendel::widgets
