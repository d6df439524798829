// Menus through the real input routing: a menu bar whose items open only
// after a click on it, child menus built in immediate mode while their
// item is open and placed in the overlay, presses inside the open tree
// keeping it and outside closing it, the placement table, "clicked" for one
// frame, context menus, and one global handler per widget at most.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/Menu.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zq::wendel::widgets {
namespace {

using zq::test::thrownMessage;

// Fixed-size stand-ins for the library's looks. The bar's items are 40 x 20
// ("file" at x 0, "edit" at x 40), list items 100 x 20; the overlay covers
// the 800 x 450 root; "area" lies below the bar.
constexpr const char* menuScreen = R"(
    widget HMenu { new HBox items; children = sub(items); }
    widget VMenu { new VBox items; children = sub(items); }
    widget HMenuItem { layout = "Bin"; childDir = 3; new Dummy face { size = 40 20; } }
    widget VMenuItem { layout = "Bin"; new Dummy face { size = 100 20; } }
    new Group root {
        size = 800 450;
        layout = "Layered";
        [hfill vfill] new VBox content {
            new HMenu bar { topLevel = true; new HMenuItem file; new HMenuItem edit; }
            new Group area { size = 700 400; }
        }
        [hfill vfill] new Group .overlay {
            layout = "Ghost";
            new VMenu ctx { new VMenuItem only; }
        }
    }
)";

class Menus : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        useLibraryConfig(menuScreen);
        frame();
        // The context menu sits out of the way of the bar's menus.
        ctx().parentOffset(vec2(600, 300));
        frame();
    }

    // A frame that builds the child menus of open items: "file" has the
    // items "open" and "recent", and "recent" a sub-menu with one item.
    void menuFrame() {
        gui().begin(config);
        gui().widget<HMenuItem>("root.content.bar.file").open([&] {
            fileMenu = &gui().widget<VMenu>();
            fileMenu->open([&] {
                openItem = &gui().widget<VMenuItem>({}, 0);
                recentItem = &gui().widget<VMenuItem>({}, 1);
                recentItem->open([&] {
                    recentMenu = &gui().widget<VMenu>();
                    recentMenu->open([&] { gui().widget<VMenuItem>(); });
                });
            });
        });
        gui().end();
    }
    void moveTo(int x, int y) {
        move(x, y);
        menuFrame();
    }
    void pressAt(int x, int y, MouseInput::Button which = MouseInput::Button::Left) {
        move(x, y);
        press(which);
        release(which);
        menuFrame();
    }

    GenericMenu& bar() { return widget<GenericMenu>("root.content.bar"); }
    GenericMenuItem& file() { return widget<GenericMenuItem>("root.content.bar.file"); }
    GenericMenuItem& edit() { return widget<GenericMenuItem>("root.content.bar.edit"); }
    GenericMenu& ctx() { return widget<GenericMenu>("overlay.ctx"); }
    bool shown(const GenericMenu* menu) { return menu && menu->parent() == &gui().overlay(); }

    VMenu* fileMenu = nullptr;
    VMenu* recentMenu = nullptr;
    VMenuItem* openItem = nullptr;
    VMenuItem* recentItem = nullptr;
};

TEST_F(Menus, AClosedBarHighlightsItemsWithoutOpeningThem) {
    moveTo(20, 10);
    EXPECT_TRUE(file().hover());
    EXPECT_TRUE(file().active());
    EXPECT_TRUE(gui().getProperty<bool>("root.content.bar.file.active"));
    EXPECT_FALSE(file().openable());
    EXPECT_FALSE(file().isOpen());
    menuFrame();
    EXPECT_FALSE(shown(fileMenu)) << "no child menu is built for a closed bar";
    // Moving on: the item under the pointer is the only active one.
    moveTo(60, 10);
    EXPECT_TRUE(edit().active());
    EXPECT_FALSE(file().active());
    // Off the bar with nothing open: nothing stays active.
    moveTo(300, 300);
    EXPECT_FALSE(edit().active());
}

TEST_F(Menus, AfterAClickOnTheBarHoveringOpensItemsAndTheNextItemTakesOver) {
    pressAt(20, 10);
    EXPECT_TRUE(bar().isOpen());
    EXPECT_TRUE(file().isOpen()); // openable from the end of the click's frame
    menuFrame();
    ASSERT_TRUE(shown(fileMenu));
    // Below the item, its left edge aligned.
    EXPECT_EQ(fileMenu->parentOffset(), vec2(0, 20));
    EXPECT_EQ(fileMenu->overrideSizeForFrame(), vec2(100, 40));

    moveTo(60, 10);
    EXPECT_TRUE(edit().isOpen());
    EXPECT_FALSE(file().active());
    menuFrame();
    EXPECT_FALSE(shown(fileMenu));
    moveTo(20, 10);
    menuFrame();
    EXPECT_TRUE(shown(fileMenu));
    // Leaving the bar for empty space keeps the open item open.
    moveTo(400, 300);
    EXPECT_TRUE(file().isOpen());
    menuFrame();
    EXPECT_TRUE(shown(fileMenu));
}

TEST_F(Menus, PressesInsideTheOpenTreeKeepItAndOutsideCloseIt) {
    pressAt(20, 10);
    menuFrame();
    moveTo(20, 51); // onto "recent" in the file menu, which opens its sub-menu
    menuFrame();
    ASSERT_TRUE(shown(fileMenu));
    ASSERT_TRUE(shown(recentMenu));
    EXPECT_EQ(recentMenu->parentOffset(), vec2(100, 40)); // right of "recent"

    // In the sub-menu, two levels down: everything stays open.
    pressAt(150, 50);
    menuFrame();
    EXPECT_TRUE(bar().isOpen());
    EXPECT_TRUE(file().active());
    EXPECT_TRUE(recentItem->active());
    EXPECT_TRUE(shown(recentMenu));
    // In the file menu beside "recent": the bar stays, "recent" closes.
    pressAt(50, 30);
    menuFrame();
    EXPECT_TRUE(bar().isOpen());
    EXPECT_TRUE(file().active());
    EXPECT_TRUE(shown(fileMenu));
    EXPECT_FALSE(recentItem->active());
    EXPECT_FALSE(shown(recentMenu));

    pressAt(500, 200);
    EXPECT_FALSE(bar().isOpen());
    EXPECT_FALSE(file().active());
    menuFrame();
    EXPECT_FALSE(shown(fileMenu));
    int inOverlay = 0;
    gui().overlay().iterChildren([&](IWidget&) { return ++inOverlay, 0; });
    EXPECT_EQ(inOverlay, 1) << "only the config's own menu stays in the overlay";
    EXPECT_EQ(ctx().parent(), &gui().overlay());
}

TEST_F(Menus, WidgetsBehindAMenuAreNotEntered) {
    int areaEntered = 0;
    widget<Widget>("root.content.area").addHandler<MouseEnterEvent>([&](MouseEnterEvent&) {
        ++areaEntered;
        return EventHandling::Continue;
    });
    moveTo(300, 300);
    EXPECT_EQ(areaEntered, 1);
    pressAt(20, 10);
    menuFrame();
    ASSERT_TRUE(shown(fileMenu));
    moveTo(50, 30); // on the file menu, which lies over the area
    EXPECT_TRUE(openItem->hover());
    EXPECT_EQ(areaEntered, 1);
}

TEST_F(Menus, APressWhereAClosedChildMenuWasClosesTheBar) {
    pressAt(20, 10);
    menuFrame();
    ASSERT_TRUE(shown(fileMenu));
    moveTo(60, 10); // "edit" takes over; the file menu is no longer shown
    menuFrame();
    pressAt(50, 30); // where the file menu was
    EXPECT_FALSE(bar().isOpen());
}

TEST_F(Menus, ClickedLastsTheFrameOfTheRelease) {
    move(60, 10);
    press();
    frame();
    EXPECT_FALSE(gui().getProperty<bool>("root.content.bar.edit.clicked"));
    release();
    gui().begin(config);
    EXPECT_TRUE(gui().getProperty<bool>("root.content.bar.edit.clicked"));
    EXPECT_FALSE(file().clicked());
    gui().end();
    EXPECT_FALSE(edit().clicked());
    // Another button's release is no click.
    press(MouseInput::Button::Right);
    release(MouseInput::Button::Right);
    gui().begin(config);
    EXPECT_FALSE(edit().clicked());
    gui().end();
}

TEST_F(Menus, ContextMenuOpensOnRequestAndARequestFromAPressOutsideLeavesItClosed) {
    GenericMenu& menu = ctx();
    widget<Widget>("root.content.area").addHandler<MouseButtonEvent>([&](MouseButtonEvent& e) {
        if (e.firstPass && e.down && e.button() == 4) menu.openContextMenu();
        return EventHandling::Continue;
    });
    testing::internal::CaptureStderr();
    pressAt(300, 200, MouseInput::Button::Right);
    EXPECT_TRUE(menu.isOpen());
    pressAt(300, 200, MouseInput::Button::Right);
    EXPECT_FALSE(menu.isOpen());
    pressAt(300, 200, MouseInput::Button::Right);
    EXPECT_TRUE(menu.isOpen());
    // A press inside keeps it open; close() shuts it.
    pressAt(650, 310, MouseInput::Button::Right);
    EXPECT_TRUE(menu.isOpen());
    menu.close();
    EXPECT_FALSE(menu.isOpen());
    const std::string err = testing::internal::GetCapturedStderr();
    // The last line is the item the pointer entered in the open menu.
    EXPECT_EQ(err, "installGlobalButtonHandler\r\n"
                   "installGlobalButtonHandler\r\n"
                   "closing context menu\r\n"
                   "installGlobalButtonHandler\r\n");
}

TEST_F(Menus, EachMenuAndItemHoldsOneGlobalHandlerAtMost) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) pressAt(20, 10); // the bar toggles; the press never leaves it
    EXPECT_TRUE(bar().isOpen());
    // Enter and leave an open item many times without pressing anywhere.
    for (int i = 0; i < 4; ++i) {
        moveTo(60, 10);
        moveTo(20, 10);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    std::size_t lines = 0;
    for (std::size_t at = err.find("installGlobalButtonHandler"); at != std::string::npos;
         at = err.find("installGlobalButtonHandler", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << err; // the bar, "edit" and "file" once each
}

TEST_F(Menus, HandlersOfMenusThatWentAwayAreDropped) {
    pressAt(20, 10);
    moveTo(60, 10);
    ASSERT_TRUE(bar().isOpen());
    // A new config rebuilds the tree: the old menus are gone.
    useLibraryConfig(menuScreen);
    frame();
    pressAt(500, 300);
    pressAt(500, 300);
    EXPECT_FALSE(bar().isOpen());
}

TEST_F(Menus, ChildMenuPlacementOverSidesAndOverflows) {
    struct Case {
        const char* name;
        vec2 itemPos, itemSize, menuSize;
        int dir;
        vec2 expected;
    };
    const vec2 item(50, 20), menu(80, 60);
    // clang-format off
    const Case cases[] = {
        {"right",                          {100, 100}, item, menu, 0, {150, 100}},
        {"above",                          {100, 100}, item, menu, 1, {100, 40}},
        {"left",                           {100, 100}, item, menu, 2, {20, 100}},
        {"below",                          {100, 100}, item, menu, 3, {100, 120}},
        {"unknown side: right",            {100, 100}, item, menu, 7, {150, 100}},
        {"left past x 0: right of it",     {10, 100},  item, menu, 2, {60, 100}},
        {"right past 800: left of it",     {760, 100}, {40, 20}, menu, 0, {680, 100}},
        {"above past y 0: below",          {100, 10},  item, menu, 1, {100, 30}},
        {"below past 450: above",          {100, 430}, item, menu, 3, {100, 370}},
        {"below past 800: right edges",    {750, 100}, {40, 20}, menu, 3, {710, 120}},
        {"corner: left and up",            {760, 430}, {40, 20}, menu, 0, {680, 390}},
        {"narrow menu below: left edges",  {100, 100}, {120, 20}, menu, 3, {100, 120}},
        {"wider than the area: X0",        {10, 10},   {40, 20}, {900, 60}, 0, {-890, 10}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(childMenuPosition(c.itemPos, c.itemSize, c.menuSize, c.dir), c.expected);
    }
}

TEST_F(Menus, ASlotTakesOnlyMenusAndUnboundTextThrows) {
    EXPECT_NE(thrownMessage([&] { file().childSlot().addChild(makeWidget<Dummy>()); }).find("must be a menu"),
              std::string::npos);
    EXPECT_THROW(file().childSlot().addChild(nullptr), WendelException);
    MenuOverlaySlot loose;
    EXPECT_THROW(loose.addChild(makeWidget<VMenu>()), WendelException);
    EXPECT_FALSE(loose.containsDeep(vec2(1, 1)));
    // Removing a menu that is not in the overlay changes nothing.
    auto stray = makeWidget<VMenu>();
    file().childSlot().removeChild(*stray);
    EXPECT_EQ(ctx().parent(), &gui().overlay());

    const std::string message = thrownMessage([&] { gui().getProperty<std::string>("root.content.bar.file.text"); });
    EXPECT_NE(message.find("'text'"), std::string::npos) << message;
    EXPECT_NE(message.find("HMenuItem"), std::string::npos) << message;
    EXPECT_THROW(file().text("x"), WendelException);
    EXPECT_THROW(gui().setProperty<bool>("root.content.bar.file.clicked", true), zq::core::Exception);
    gui().setProperty<int>("root.content.bar.file.childDir", 0);
    EXPECT_EQ(file().childDir(), 0);
    gui().setProperty<bool>("root.content.bar.topLevel", false);
    EXPECT_FALSE(bar().topLevel());
}

TEST_F(Menus, TheLibraryDefinitionsBindTheText) {
    resetGui();
    test::initWendelForTest();
    widgets::initWidgetLibrary();
    config = parseConfig(R"(
        new Group root {
            new HMenu bar { topLevel = true; new HMenuItem file { text = "File"; } }
        }
        new Group overlay;
    )",
                         "test.cfg");
    config->widgetTypes = parseConfig(test::widgetLibraryConfigText(), "widgets.cfg")->widgetTypes;
    frame();
    EXPECT_EQ(gui().getProperty<std::string>("root.bar.file.text"), "File");
    EXPECT_EQ(gui().getProperty<int>("root.bar.file.childDir"), GenericMenuItem::Below);
    EXPECT_TRUE(gui().getProperty<bool>("root.bar.topLevel"));
}

} // namespace
} // namespace zq::wendel::widgets
