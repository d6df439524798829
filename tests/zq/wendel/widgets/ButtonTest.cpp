// Buttons driven by input records: a click lasts one frame and needs press
// and release inside; the left button alone makes a button active; hover
// follows the pointer.

#include "tests/zq/wendel/widgets/GuiFixture.hpp"
#include "zq/wendel/widgets/all.hpp"

#include <gtest/gtest.h>

namespace zq::wendel::widgets {
namespace {

// A 200 x 100 group holding the 60 x 20 button "ok" at its top-left corner.
constexpr const char* buttonScreen = R"(
    widget Button {
        new Label caption { style.hover = { color = red; } }
        text = prop(caption.text);
    }
    new Group root {
        size = 200 100;
        new Button ok { size = 60 20; text = "OK"; }
    }
)";

class Buttons : public test::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        useConfig(buttonScreen);
        frame();
        // What reaches the group behind the button on the way back.
        widget<Widget>("root").addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) {
            if (!e.firstPass) seenByGroup.push_back({e.button(), e.down, e.handled});
            return EventHandling::Continue;
        });
    }

    Button& ok() { return widget<Button>("root.ok"); }
    bool clickedNow() { return gui().getProperty<bool>("root.ok.clicked"); }

    struct Seen {
        int button;
        bool down;
        bool handled;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seenByGroup;
};

TEST_F(Buttons, ConfigSetsTheBoundText) {
    EXPECT_EQ(ok().text(), "OK");
    EXPECT_EQ(gui().getProperty<std::string>("root.ok.text"), "OK");
    EXPECT_EQ(ok().overrideSizeForFrame(), vec2(60, 20));
}

TEST_F(Buttons, ClickNeedsPressAndReleaseInsideAndLastsOneFrame) {
    struct Case {
        const char* name;
        vec2i releaseAt;
        bool clicks;
    };
    const Case cases[] = {
        {"release inside", vec2i(50, 12), true},
        {"release on the group outside the button", vec2i(150, 60), false},
        {"release outside everything", vec2i(500, 500), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Beside the caption: press and release hit the same widgets.
        move(45, 15);
        press();
        frame();
        EXPECT_TRUE(ok().active());
        EXPECT_TRUE(gui().getProperty<bool>("root.ok.active"));
        EXPECT_FALSE(ok().clicked());

        move(c.releaseAt.x, c.releaseAt.y);
        release();
        gui().begin(config);
        // The release anywhere ends "active"; only one inside clicks.
        EXPECT_FALSE(ok().active());
        EXPECT_EQ(clickedNow(), c.clicks);
        gui().end();
        EXPECT_FALSE(clickedNow()) << "a click lasts until the end of its frame";
        frame();
        EXPECT_FALSE(clickedNow());
    }
}

TEST_F(Buttons, PressesWithoutAReleaseLeaveOneReleaseHandler) {
    const auto handlers = [] { return gui().globalHandlerCount(MouseButtonEvent::staticClass()); };
    move(45, 15);
    for (int i = 0; i < 3; ++i) {
        press();
        frame();
    }
    EXPECT_EQ(handlers(), 1u);
    EXPECT_TRUE(ok().active());
    release();
    frame();
    EXPECT_EQ(handlers(), 0u);
    EXPECT_FALSE(ok().active());
    // The next press registers again.
    press();
    frame();
    EXPECT_EQ(handlers(), 1u);
}

TEST_F(Buttons, OnlyTheLeftButtonActsAndOthersPassOn) {
    using B = MouseInput::Button;
    move(10, 10);
    for (B b : {B::Middle, B::Right}) {
        press(b);
        release(b);
        frame();
        EXPECT_FALSE(ok().active());
        EXPECT_FALSE(ok().clicked());
    }
    const int middle = static_cast<int>(B::Middle), right = static_cast<int>(B::Right);
    // Neither the press nor the release was taken by the button.
    EXPECT_EQ(seenByGroup,
              (std::vector<Seen>{
                  {middle, true, false}, {middle, false, false}, {right, true, false}, {right, false, false}}));
    seenByGroup.clear();
    press();
    release();
    frame();
    // The button takes the left press (the group sees it handled) and its
    // release (which then goes no further out).
    EXPECT_EQ(seenByGroup, (std::vector<Seen>{{1, true, true}}));
}

TEST_F(Buttons, TakesAClickOnTheWayBackUnlessAWidgetInFrontTookIt) {
    struct Case {
        bool firstPass, handled;
        EventHandling result;
        bool clicked;
    };
    const Case cases[] = {
        {true, false, EventHandling::Continue, false},
        {false, true, EventHandling::Continue, false},
        {false, false, EventHandling::Stop, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstPass << c.handled);
        frame(); // ends any earlier click
        ClickEvent click;
        click.firstPass = c.firstPass;
        click.handled = c.handled;
        EXPECT_EQ(ok().handleEvent(click), c.result);
        EXPECT_EQ(ok().clicked(), c.clicked);
    }
}

TEST_F(Buttons, HoverFollowsThePointerAndSwitchesTheDefinitionsStyle) {
    auto& caption = dynamic_cast<Label&>(*ok().definitionWidgets().front());
    TStyle* entry = nullptr;
    move(10, 10);
    frame();
    EXPECT_TRUE(ok().hover());
    EXPECT_TRUE(gui().getProperty<bool>("root.ok.hover"));
    EXPECT_TRUE(caption.findStyleStatus("hover", entry));
    move(150, 60);
    frame();
    EXPECT_FALSE(ok().hover());
    EXPECT_FALSE(caption.findStyleStatus("hover", entry));
}

} // namespace
} // namespace zq::wendel::widgets
