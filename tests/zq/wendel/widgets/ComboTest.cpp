// Combo box driven by input records: the button opens the pop-up in the
// overlay below the combo, a picked entry reaches the input one frame
// after its click, a press outside closes the pop-up and removes the
// global handler, and the properties by index and text.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/widgets/Combo.hpp"

#include <gtest/gtest.h>

namespace zq::wendel::widgets {
namespace {

using zq::test::thrownMessage;
using Items = std::vector<std::string>;

// A 400 x 300 screen: the content "main" with the 120 pixels wide combo at
// its top-left corner, and the overlay above it. Without the overlay when
// `withOverlay` is false.
std::string comboScreen(bool withOverlay = true) {
    std::string text = R"(
        new Group {
            layout = "Layered";
            size = 400 300;
            [hfill vfill] new Group main {
                new Combo combo {
                    size = 120 0;
                    addItem = "Red";
                    addItem = "Green";
                    addItem = "Blue";
                }
            }
    )";
    if (withOverlay) text += R"([hfill vfill] new Group overlay { layout = "Ghost"; })";
    return text + "}";
}

class Combos : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        useLibraryConfig(comboScreen());
        frame();
    }

    Combo& combo() { return widget<Combo>("main.combo"); }
    std::size_t buttonHandlers() { return gui().globalHandlerCount(MouseButtonEvent::staticClass()); }
    bool inOverlay() { return combo().popup().parent() == &gui().overlay(); }

    void pointAt(const IWidget& w, vec2 offset) {
        const vec2 at = w.globalOffset() + offset;
        move(static_cast<int>(at.x), static_cast<int>(at.y));
    }
    void pointAtMiddle(const IWidget& w) { pointAt(w, w.overrideSizeForFrame() * 0.5f); }
    void clickHere() {
        press();
        release();
        frame();
    }
    // Clicks the button and returns what went to standard error.
    std::string clickButton() {
        pointAtMiddle(combo().button());
        testing::internal::CaptureStderr();
        clickHere();
        return testing::internal::GetCapturedStderr();
    }
    Label& entry(std::size_t i) {
        return dynamic_cast<Label&>(*dynamic_cast<Group&>(combo().textList().picker().items()).children().at(i));
    }
};

TEST_F(Combos, ConfigAppendsOneEntryPerAssignment) {
    EXPECT_EQ(combo().items(), (Items{"Red", "Green", "Blue"}));
    EXPECT_EQ(gui().getProperty<Items>("main.combo.items"), (Items{"Red", "Green", "Blue"}));
    gui().setProperty<std::string>("main.combo.addItem", "Cyan");
    EXPECT_EQ(combo().items().back(), "Cyan");
    EXPECT_EQ(thrownMessage([] { gui().getProperty<std::string>("main.combo.addItem"); }),
              "zq.wendel.widgets.Combo.Combo: property 'addItem' can only be written");
    // The parts are reached only through the combo's own properties.
    for (const char* part : {"input", "button", "popup", "textList"}) EXPECT_EQ(combo().getSub(part), nullptr) << part;
    EXPECT_FALSE(combo().popup().hasParent());
}

TEST_F(Combos, ButtonOpensThePopupInTheOverlayBelowTheCombo) {
    EXPECT_FALSE(combo().popupOpen());
    EXPECT_EQ(clickButton(), "installGlobalButtonHandler\r\n");
    EXPECT_TRUE(combo().popupOpen());
    EXPECT_TRUE(combo().handlerInstalled());
    EXPECT_EQ(buttonHandlers(), 1u);
    ASSERT_TRUE(inOverlay());
    const vec2 size = combo().overrideSizeForFrame();
    EXPECT_EQ(size.x, 120);
    EXPECT_EQ(combo().popup().globalOffset(), combo().globalOffset() + vec2(0, size.y));
    EXPECT_EQ(combo().popup().overrideSizeForFrame(), vec2(120, 150));
    // Shown again every frame while open.
    frame();
    frame();
    EXPECT_TRUE(inOverlay());
}

TEST_F(Combos, PickedEntryIsTakenAtTheEndOfTheNextFrame) {
    clickButton();
    pointAtMiddle(entry(1));
    press();
    release();
    frame();
    // The pick is found by this frame's layout, after the frame's end.
    EXPECT_TRUE(combo().popupOpen());
    EXPECT_TRUE(inOverlay());
    EXPECT_EQ(combo().selected(), "");
    EXPECT_EQ(combo().selectedIdx(), -1);
    frame();
    EXPECT_FALSE(combo().popupOpen());
    EXPECT_FALSE(combo().popup().hasParent());
    EXPECT_EQ(combo().selected(), "Green");
    EXPECT_EQ(gui().getProperty<std::string>("main.combo.selected"), "Green");
    EXPECT_EQ(gui().getProperty<int>("main.combo.selectedIdx"), 1);
    EXPECT_FALSE(combo().textList().hasPick());
    // Picking leaves the handler until a press outside.
    EXPECT_TRUE(combo().handlerInstalled());
    EXPECT_EQ(buttonHandlers(), 1u);
    frame();
    EXPECT_EQ(combo().selected(), "Green");
}

TEST_F(Combos, PressOutsideClosesAndRemovesTheHandlerPressInsideKeepsItOpen) {
    clickButton();
    // Inside the pop-up, below its entries.
    pointAt(combo().popup(), vec2(60, 140));
    clickHere();
    EXPECT_TRUE(combo().popupOpen());
    EXPECT_EQ(buttonHandlers(), 1u);

    move(300, 250);
    testing::internal::CaptureStderr();
    clickHere();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(combo().popupOpen());
    EXPECT_FALSE(combo().handlerInstalled());
    EXPECT_EQ(buttonHandlers(), 0u);
    EXPECT_FALSE(combo().popup().hasParent());
    // A second press outside finds nothing to close.
    clickHere();
    EXPECT_FALSE(combo().popupOpen());
    EXPECT_EQ(buttonHandlers(), 0u);
    EXPECT_EQ(combo().selected(), "");
}

TEST_F(Combos, ClickBesideTheEntriesOfAClosedPopupPicksNothingWhenItOpensAgain) {
    clickButton();
    // Inside the pop-up, below its three entries; then closed from outside.
    pointAt(combo().popup(), vec2(60, 140));
    clickHere();
    move(300, 250);
    clickHere();
    ASSERT_FALSE(combo().popupOpen());
    // Enough entries that one lies under the old click.
    for (int i = 0; i < 20; ++i) combo().addItem("More");
    clickButton();
    frame();
    frame();
    EXPECT_TRUE(combo().popupOpen());
    EXPECT_EQ(combo().selected(), "");
    EXPECT_EQ(combo().selectedIdx(), -1);
}

TEST_F(Combos, PressOnTheOwnInputCountsAsOutside) {
    clickButton();
    pointAtMiddle(combo().input());
    clickHere();
    EXPECT_FALSE(combo().popupOpen());
    EXPECT_EQ(buttonHandlers(), 0u);
}

TEST_F(Combos, ButtonClosesButKeepsTheOneHandlerUntilAPressOutside) {
    EXPECT_EQ(clickButton(), "installGlobalButtonHandler\r\n");
    EXPECT_EQ(clickButton(), "");
    EXPECT_FALSE(combo().popupOpen());
    EXPECT_FALSE(inOverlay());
    EXPECT_TRUE(combo().handlerInstalled());
    // Opening again installs no second handler.
    EXPECT_EQ(clickButton(), "");
    EXPECT_TRUE(combo().popupOpen());
    EXPECT_EQ(buttonHandlers(), 1u);
    move(300, 250);
    clickHere();
    EXPECT_EQ(buttonHandlers(), 0u);
    EXPECT_EQ(clickButton(), "installGlobalButtonHandler\r\n");
}

TEST_F(Combos, HandlerOfAComboThatWentAwayIsDroppedAtTheNextPress) {
    auto loose = std::dynamic_pointer_cast<Combo>(createWidget("Combo", "test"));
    ClickEvent click; // the way back of a click on its button
    testing::internal::CaptureStderr();
    EXPECT_EQ(loose->handleButtonClick(click), EventHandling::Stop);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(buttonHandlers(), 1u);
    loose.reset();
    move(300, 250);
    clickHere();
    EXPECT_EQ(buttonHandlers(), 0u);
}

TEST_F(Combos, SelectedIndexFollowsTheChoiceWhileTheInputShowsIt) {
    const struct {
        int write;
        int read;
        const char* text;
    } cases[] = {
        {2, 2, "Blue"}, {-1, 2, "Blue"}, {3, 2, "Blue"}, {0, 0, "Red"}, {99, 0, "Red"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write);
        gui().setProperty<int>("main.combo.selectedIdx", c.write);
        EXPECT_EQ(gui().getProperty<int>("main.combo.selectedIdx"), c.read);
        EXPECT_EQ(combo().selected(), c.text);
    }
    // Another text in the input: no entry is shown any more.
    gui().setProperty<std::string>("main.combo.selected", "Redder");
    EXPECT_EQ(combo().selectedIdx(), -1);
    gui().setProperty<std::string>("main.combo.selected", "Red");
    EXPECT_EQ(combo().selectedIdx(), 0);
    // Clearing forgets the choice but leaves the input's text.
    combo().clear();
    EXPECT_EQ(combo().selectedIdx(), -1);
    EXPECT_EQ(combo().selected(), "Red");
    EXPECT_TRUE(combo().items().empty());
}

TEST_F(Combos, TypingIntoTheInputUnsetsTheIndexUntilAnEntryIsChosen) {
    combo().selectedIdx(1);
    // The click focuses the input, which selects all; the key replaces it.
    pointAtMiddle(combo().input());
    clickHere();
    for (bool down : {true, false}) {
        zq::input::KeyboardInput key;
        key.keySym = static_cast<zq::input::KeySym>('x');
        key.unicode = U'x';
        key.type = down ? zq::input::KeyboardInput::Type::Down : zq::input::KeyboardInput::Type::Up;
        gui().inputChannel()->write(key);
    }
    frame();
    EXPECT_EQ(combo().selected(), "x");
    EXPECT_EQ(gui().getProperty<int>("main.combo.selectedIdx"), -1);
    clickButton();
    pointAtMiddle(entry(2));
    clickHere();
    frame();
    EXPECT_EQ(combo().selected(), "Blue");
    EXPECT_EQ(combo().selectedIdx(), 2);
}

TEST_F(Combos, ClearWhileAPickIsPendingTakesNothing) {
    clickButton();
    pointAtMiddle(entry(2));
    press();
    release();
    frame();
    frame(); // the layout after this frame's end finds the pick
    ASSERT_FALSE(combo().popupOpen());
    clickButton();
    pointAtMiddle(entry(0));
    press();
    release();
    frame();
    combo().clear(); // between the click and its taking
    frame();
    frame();
    EXPECT_EQ(combo().selected(), "Blue");
    EXPECT_EQ(combo().selectedIdx(), -1);
    EXPECT_TRUE(combo().popupOpen());
}

TEST_F(Combos, ConfigWithoutOverlayFailsWhenThePopupOpens) {
    useLibraryConfig(comboScreen(false));
    frame();
    pointAtMiddle(combo().button());
    press();
    release();
    testing::internal::CaptureStderr();
    EXPECT_EQ(thrownMessage([this] { frame(); }), "The name 'overlay' was not found in the '' namespace");
    testing::internal::GetCapturedStderr();
}

TEST_F(Combos, DefinitionMustExportItsFourPartsOfTheRightClasses) {
    const struct {
        const char* part;
        const char* replaced; // the part's export in the library's definition
        const char* by;
        const char* cls;
    } cases[] = {
        {"input", "input = sub(input);", "", "Input"},
        {"button", "button = sub(button);", "button = sub(input);", "GenericButton"},
        {"popup", "popup = sub(popup);", "", "widget"},
        {"textList", "textList = sub(popup.textList);", "textList = sub(popup);", "TextList"},
    };
    const std::string library = test::widgetLibraryConfigText();
    const std::size_t start = library.find("widget Combo {");
    const std::size_t end = library.find("\n}\n", start) + 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        std::string definition = library.substr(start, end - start);
        definition.replace(definition.find(c.replaced), std::string_view(c.replaced).size(), c.by);
        useLibraryConfig(definition + "new Combo combo;");
        EXPECT_EQ(thrownMessage([this] { frame(); }),
                  zq::utils::format("The definition of 'Combo' in the config exports no \"{}\" widget of class {} "
                                    "({} = sub(...);)",
                                    c.part, c.cls, c.part));
    }
}

} // namespace
} // namespace zq::wendel::widgets
