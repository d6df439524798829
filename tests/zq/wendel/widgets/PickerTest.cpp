// Picker driven by input records: the highlights follow the item under the
// pointer, a click of any button picks the item under it (counting enabled
// items only), and the stored click is tested again every frame.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/Picker.hpp"

#include <gtest/gtest.h>

namespace zq::wendel::widgets {
namespace {

// A 150 x 80 picker at the window's origin holding three 100 x 20 items
// in a column: a at y 0, b at y 20, c at y 40; nothing right of x 100.
constexpr const char* pickerScreen = R"(
    new Group root {
        size = 300 200;
        new Picker picker {
            size = 150 80;
            new Dummy a { size = 100 20; }
            new Dummy b { size = 100 20; }
            new Dummy c { size = 100 20; }
        }
    }
)";

class Pickers : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        useLibraryConfig(pickerScreen);
        frame();
    }

    Picker& picker() { return widget<Picker>("root.picker"); }
    IWidget& item(std::string_view name) { return widget(std::string("root.picker.") + std::string(name)); }
    IWidget& background() { return *picker().getSub("background"); }
    IWidget& foreground() { return *picker().getSub("foreground"); }
    int pickedIdx() { return gui().getProperty<int>("root.picker.pickedIdx"); }

    void click(int x, int y, MouseInput::Button which = MouseInput::Button::Left) {
        move(x, y);
        press(which);
        release(which);
        frame();
    }

    // Both highlights lie exactly over the widget.
    void expectCovered(IWidget& covered) {
        for (IWidget* highlight : {&background(), &foreground()}) {
            EXPECT_EQ(highlight->globalOffset(), covered.globalOffset());
            EXPECT_EQ(highlight->overrideSizeForFrame(), covered.overrideSizeForFrame());
        }
    }
    void expectNoHighlight() {
        for (IWidget* highlight : {&background(), &foreground()}) {
            EXPECT_EQ(highlight->userSize(), vec2(0, 0));
            EXPECT_EQ(highlight->parentOffset(), vec2(0, 0));
            EXPECT_EQ(highlight->overrideSizeForFrame(), vec2(0, 0));
        }
    }
};

TEST_F(Pickers, HighlightsFollowTheHoveredItemAndLeaveWithThePointer) {
    ASSERT_EQ(item("c").globalOffset(), vec2(0, 40));
    expectNoHighlight();
    const struct {
        int x, y;
        const char* item; // null: none under the pointer
    } cases[] = {
        {5, 5, "a"}, {99, 39, "b"}, {50, 59, "c"}, {120, 10, nullptr}, {50, 70, nullptr}, {1, 21, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        move(c.x, c.y);
        frame();
        if (c.item)
            expectCovered(item(c.item));
        else
            expectNoHighlight();
    }
    // Off the picker: the leave forgets the pointer.
    move(250, 150);
    frame();
    frame();
    expectNoHighlight();
}

TEST_F(Pickers, HighlightIsDrawnOverTheHoveredItem) {
    move(10, 25);
    frame();
    test::RecordingRenderer renderer;
    gui().render(renderer);
    const Style* highlightStyle = &background().currentStyle();
    int drawn = 0;
    for (const auto& shape : renderer.shapes)
        if (shape.style == highlightStyle) {
            ++drawn;
            EXPECT_EQ(shape.rect.min, vec2(0, 20));
            EXPECT_EQ(shape.rect.max, vec2(100, 40));
        }
    EXPECT_EQ(drawn, 1);
}

TEST_F(Pickers, ClickOfAnyButtonPicksTheItemUnderIt) {
    using B = MouseInput::Button;
    const struct {
        int x, y;
        B button;
        int picked;
    } cases[] = {
        {5, 5, B::Left, 0},
        {50, 45, B::Right, 2},
        {50, 30, B::Middle, 1},
        {99, 0, B::Left, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        picker().resetPick();
        EXPECT_EQ(pickedIdx(), -1);
        click(c.x, c.y, c.button);
        EXPECT_EQ(pickedIdx(), c.picked);
        EXPECT_TRUE(picker().hasPick());
        frame();
        EXPECT_EQ(pickedIdx(), c.picked) << "the pick holds over frames";
    }
}

TEST_F(Pickers, DisabledItemsAreSkippedAndNotCounted) {
    item("a").widgetEnabled(false);
    frame();
    // b and c move up a row.
    ASSERT_EQ(item("c").globalOffset(), vec2(0, 20));
    move(10, 25);
    frame();
    expectCovered(item("c"));
    click(10, 25);
    EXPECT_EQ(pickedIdx(), 1);
    click(10, 5);
    EXPECT_EQ(pickedIdx(), 0); // b, the first enabled item
}

TEST_F(Pickers, ClickBesideTheItemsIsKeptAndPicksAnItemThatMovesUnderIt) {
    click(120, 10);
    EXPECT_EQ(pickedIdx(), -1);
    frame();
    EXPECT_EQ(pickedIdx(), -1);
    // a grows under the stored click: the next layout finds it.
    item("a").userSize(vec2(140, 20));
    frame();
    frame();
    EXPECT_EQ(pickedIdx(), 0);
    // A reset forgets the click too, so nothing is picked again.
    picker().resetPick();
    frame();
    EXPECT_FALSE(picker().hasPick());
}

TEST_F(Pickers, TakesTheLeftPressAndPassesOthersOn) {
    std::vector<std::pair<int, bool>> seenByRoot; // button, handled
    widget<Widget>("root").addHandler<MouseButtonEvent>([&](MouseButtonEvent& e) {
        if (!e.firstPass && e.down) seenByRoot.emplace_back(e.button(), e.handled);
        return EventHandling::Continue;
    });
    using B = MouseInput::Button;
    move(10, 10);
    for (B b : {B::Left, B::Middle, B::Right}) {
        press(b);
        release(b);
    }
    frame();
    EXPECT_EQ(seenByRoot, (std::vector<std::pair<int, bool>>{{1, true}, {2, false}, {4, false}}));
}

TEST_F(Pickers, DefinitionMustExportItsThreeParts) {
    const char* parts[] = {"children", "background", "foreground"};
    for (const char* missing : parts) {
        SCOPED_TRACE(missing);
        std::string definition = "widget Picker { new VBox items; new Dummy hb; new Dummy hf;";
        for (const char* part : parts) {
            if (std::string_view(part) == missing) continue;
            const char* path = std::string_view(part) == "children" ? "items" : part[0] == 'b' ? "hb" : "hf";
            definition += std::string(" ") + part + " = sub(" + path + ");";
        }
        useConfig(definition + "} new Picker p;");
        EXPECT_EQ(zq::test::thrownMessage([this] { frame(); }),
                  zq::utils::format("The definition of 'Picker' in the config exports no \"{}\" widget of class {} "
                                    "({} = sub(...);)",
                                    missing, std::string_view(missing) == "children" ? "container" : "widget",
                                    missing));
    }
}

} // namespace
} // namespace zq::wendel::widgets
