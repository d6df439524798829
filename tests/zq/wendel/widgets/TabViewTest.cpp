// Tab views through the real input routing: tabs made on demand by name,
// the edge types of the buttons, the active tab switching in the dispatch
// of its click, the bounds of tab indices, and the drawing order.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/TabView.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace zq::wendel::widgets {
namespace {

using zq::test::thrownMessage;

// Fixed-size stand-ins for the library's looks (found before the library's
// definitions); the tab view "tabs" names tab 2 and button 1.
constexpr const char* tabScreen = R"(
    widget TabButton {
        layout = "HBox";
        style.hover = { background = solid(rgb(0, 1, 0)); }
        style.active = { background = solid(rgb(1, 0, 0)); }
        [vexpand vfill] new Dummy leftEdge { size = 2 2; }
        new Dummy face { size = 50 20; }
        [vexpand vfill] new Dummy rightEdge { size = 2 2; }
        leftEdge = sub(leftEdge);
        rightEdge = sub(rightEdge);
    }
    widget TabView {
        new HBox tabList;
        [hexpand vexpand hfill vfill] new VBox clientArea;
        new Dummy extra;
        tabList = sub(tabList);
        clientArea = sub(clientArea);
        tabx = sub(extra);
    }
    new Group root {
        size = 400 300;
        new TabView tabs;
    }
)";

// The view starts with one tab and grows when a name or index asks for more, so a lookup can
// itself change what a test sees. button(i) goes through such a lookup, while created and attached
// read clientGroups directly and make nothing.
class Tabs : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        useLibraryConfig(tabScreen);
        // The tab view exists and has a layout only after this first frame.
        frame();
    }

    TabView& tabs() { return widget<TabView>("root.tabs"); }
    // Asking for a button that does not exist yet makes it and those before it. It has no place on
    // the screen until a frame has laid it out.
    TabButton& button(int i) { return dynamic_cast<TabButton&>(*tabs().getSub("button" + std::to_string(i))); }
    bool created(int i) {
        const auto& groups = tabs().clientGroups();
        // A tab may have a button but no client group yet, so both a short list and a null entry
        // mean not created.
        return static_cast<std::size_t>(i) < groups.size() && groups[static_cast<std::size_t>(i)] != nullptr;
    }
    bool attached(int i) {
        // The entry is dereferenced without a check, so the group must have been created before.
        Widget& group = *tabs().clientGroups()[static_cast<std::size_t>(i)];
        return group.parent() == &tabs().clientArea() && group.widgetEnabled();
    }
    // Only queues the move, press and release. The caller runs the frame, which lets a test look
    // at the state between begin and end. The button must already have been laid out.
    void clickButton(int i) {
        TabButton& b = button(i);
        const vec2 at = b.globalOffset() + b.overrideSizeForFrame() * 0.5f;
        move(static_cast<int>(at.x), static_cast<int>(at.y));
        press();
        release();
    }
};

TEST_F(Tabs, ANewViewHasTabZeroActiveWithItsLeftEdgeShown) {
    TabView& view = tabs();
    EXPECT_EQ(view.tabCount(), 1);
    EXPECT_EQ(view.activeTab(), 0);
    EXPECT_EQ(gui().getProperty<int>("root.tabs.activeTab"), 0);
    EXPECT_TRUE(attached(0));
    // The empty name and "children" both lead to the active tab's group, so what they reach
    // changes when another tab becomes active.
    EXPECT_EQ(view.getSub(""), view.clientGroups()[0].get());
    EXPECT_EQ(view.getSub("children"), view.clientGroups()[0].get());
    EXPECT_EQ(view.clientGroups()[0]->layoutAttribs(), "hexpand vexpand hfill vfill");

    TabButton& first = button(0);
    EXPECT_EQ(first.parent(), &view.tabList());
    // A single tab is both first and last; the first wins, so the left edge shows and the right
    // one does not.
    EXPECT_EQ(first.edgeType(), TabButton::FirstTab);
    EXPECT_TRUE(first.active());
    ASSERT_NE(first.leftEdge(), nullptr);
    ASSERT_NE(first.rightEdge(), nullptr);
    EXPECT_TRUE(first.leftEdge()->widgetEnabled());
    EXPECT_FALSE(first.rightEdge()->widgetEnabled());
    // The edges are reached only through the button.
    EXPECT_EQ(first.getSub("leftEdge"), nullptr);
    // The definition exports both parts, but by name only tabList can be reached.
    EXPECT_EQ(view.getSub("clientArea"), nullptr);
    EXPECT_EQ(view.getSub("tabList"), &view.tabList());
}

TEST_F(Tabs, NamesWithDigitsMakeTabsOnDemandAndOthersAreOrdinaryLookups) {
    TabView& view = tabs();
    // Fetched before any tab is made, to show later that making tabs leaves the ordinary export as
    // it was.
    IWidget* extra = view.getSub("tabx");
    ASSERT_NE(extra, nullptr);
    struct Case {
        const char* name;
        int tabCount; // after the lookup
        bool found;
    };
    // The cases build on each other, so their order matters: tab3 brings the count to 4, button5
    // to 6, tab007, read as 7, to 8 and tab12 to 13. Names without a purely numeric ending make
    // nothing.
    const Case
        cases[] =
            {
                {"tab", 1, false},   {"button", 1, false}, {"button1a", 1, false},
                {"tab-1", 1, false}, {"tab3", 4, true},    {"button5", 6, true},
                {"tab007", 8, true}, {"tab12", 13, true},  {"tabx", 13, true}, // the definition's export
            };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IWidget* found = view.getSub(c.name);
        EXPECT_EQ(found != nullptr, c.found);
        EXPECT_EQ(view.tabCount(), c.tabCount);
    }
    EXPECT_EQ(view.getSub("tabx"), extra);
    // A larger index makes every button, but client groups only where used
    // (a button's index counts as used).
    for (int i : {1, 2, 4, 6, 8}) EXPECT_FALSE(created(i)) << i;
    // 0 is the active tab, 5 was named through its button, and the others through their tab names.
    for (int i : {0, 3, 5, 7, 12}) EXPECT_TRUE(created(i)) << i;
    // Comes after the checks on created groups, because naming a button makes its index count as
    // used.
    for (int i = 0; i < view.tabCount(); ++i) EXPECT_NE(view.getSub("button" + std::to_string(i)), nullptr);
    EXPECT_EQ(view.getSub("tab7"), view.clientGroups()[7].get());
    EXPECT_TRUE(view.clientGroup(2) != nullptr && created(2));
    // For clientGroup -1 yields null instead of an exception, unlike the -2 tried in the next
    // test.
    EXPECT_EQ(view.clientGroup(-1), nullptr);
    // Only the active group is attached.
    for (int i : {3, 7, 12}) EXPECT_FALSE(view.clientGroups()[static_cast<std::size_t>(i)]->widgetEnabled());
}

TEST_F(Tabs, IndicesPastTheCapOrNegativeAreRefusedWithoutChange) {
    TabView& view = tabs();
    EXPECT_NE(view.getSub("tab1024"), nullptr);
    // Indices start at 0, so allowing 1024 means up to 1025 tabs.
    EXPECT_EQ(view.tabCount(), TabView::maxTabIndex + 1);
    // 1025 is the first index refused, 2000000000 fits an int but would ask for billions of
    // buttons, and the row of nines exceeds 64 bits. Leading zeros do not matter, since the number
    // decides.
    const char* tooLarge[] = {"tab1025", "button2000000000", "tab99999999999999999999999", "tab0001025"};
    for (const char* name : tooLarge) {
        SCOPED_TRACE(name);
        EXPECT_EQ(thrownMessage([&] { view.getSub(name); }),
                  zq::utils::format("TabView: '{}' names a tab past the last allowed index 1024", name));
    }
    for (int i : {-2, 1025}) {
        SCOPED_TRACE(i);
        EXPECT_THROW(gui().setProperty<int>("root.tabs.activeTab", i), WendelException);
        EXPECT_THROW(view.clientGroup(i), WendelException);
    }
    // Every index up to the cap was made before the refused calls, so a call that still added a
    // tab would raise this count.
    EXPECT_EQ(view.tabCount(), TabView::maxTabIndex + 1);
    EXPECT_EQ(view.activeTab(), 0);
    EXPECT_TRUE(attached(0));
}

TEST_F(Tabs, EdgeTypesFollowThePositionAtTheEndOfTheFrame) {
    struct Case {
        int tabs;
        std::vector<int> edgeTypes;
    };
    // 0 marks the first tab, 1 one in between and 2 the last. A lone tab gets 0.
    const Case cases[] = {{1, {0}}, {2, {0, 2}}, {3, {0, 1, 2}}, {5, {0, 1, 1, 1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabs);
        // A fresh gui brings the count back to one tab, so each case reaches exactly its own
        // number. The later steps repeat the fixture's set-up in the same order.
        resetGui();
        test::initWendelForTest();
        widgets::initWidgetLibrary();
        useLibraryConfig(tabScreen);
        frame();
        // Takes an index, not a count: for 5 tabs it asks for index 4.
        tabs().ensureTab(c.tabs - 1);
        // Edge types are settled at the end of a frame, so they are read after this one.
        frame();
        std::vector<int> types;
        for (int i = 0; i < tabs().tabCount(); ++i) {
            TabButton& b = button(i);
            types.push_back(gui().getProperty<int>("root.tabs.button" + std::to_string(i) + ".edgeType"));
            EXPECT_EQ(b.leftEdge()->widgetEnabled(), b.edgeType() == 0);
            EXPECT_EQ(b.rightEdge()->widgetEnabled(), b.edgeType() == 2);
            EXPECT_EQ(b.parent(), &tabs().tabList());
        }
        EXPECT_EQ(types, c.edgeTypes);
        // Each button once in the row, however many frames pass.
        frame();
        int rowLength = 0;
        // The callback counts and then returns 0 so that the walk goes on to the next child.
        tabs().tabList().iterChildren([&](IWidget&) { return ++rowLength, 0; });
        EXPECT_EQ(rowLength, c.tabs);
    }
}

TEST_F(Tabs, WritingActiveTabSwapsTheClientGroupsInTheSameCall) {
    TabView& view = tabs();
    // Kept from before the switch. The view still owns the group after detaching it, so the
    // pointer stays valid for the checks below.
    Widget* first = view.clientGroups()[0].get();
    // Writing the index that is already active must leave its group in place.
    gui().setProperty<int>("root.tabs.activeTab", 0);
    EXPECT_TRUE(attached(0));

    // Tab 2 does not exist yet, so this write also makes the missing tabs.
    gui().setProperty<int>("root.tabs.activeTab", 2);
    EXPECT_EQ(view.activeTab(), 2);
    EXPECT_TRUE(attached(2));
    // The old group is taken out of the client area and disabled but not destroyed, so its tab can
    // be shown again.
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_FALSE(first->widgetEnabled());
    EXPECT_EQ(view.getSub(""), view.clientGroups()[2].get());
    int attachedGroups = 0;
    view.clientArea().iterChildren([&](IWidget&) { return ++attachedGroups, 0; });
    // The old group must have left the area, not just been joined by the new one.
    EXPECT_EQ(attachedGroups, 1);
    // The buttons' flags follow at the end of the frame.
    EXPECT_TRUE(button(0).active());
    frame();
    EXPECT_FALSE(button(0).active());
    EXPECT_TRUE(button(2).active());
    EXPECT_EQ(view.activeButton(), &button(2));
}

TEST_F(Tabs, AClickActivatesItsTabInTheSameDispatchAndTheFlagFollowsAtFrameEnd) {
    tabs().ensureTab(2);
    frame(); // the row holds three buttons now
    clickButton(1);
    // begin dispatches the queued click, so the checks up to end() see the middle of the frame.
    // The new tab is already attached there, and content requested in the same frame finds it.
    gui().begin(config);
    EXPECT_EQ(tabs().activeTab(), 1);
    EXPECT_TRUE(attached(1));
    EXPECT_TRUE(button(1).clicked());
    // The flag still shows the state of the previous frame; end() brings it up to date.
    EXPECT_FALSE(button(1).active());
    gui().end();
    EXPECT_TRUE(button(1).active());
    EXPECT_FALSE(button(0).active());

    // A press alone neither switches nor marks the button as pressed.
    TabButton& third = button(2);
    const vec2 at = third.globalOffset() + third.overrideSizeForFrame() * 0.5f;
    move(static_cast<int>(at.x), static_cast<int>(at.y));
    press();
    // The button is down for this whole frame, yet the tab switches only with the release further
    // on.
    frame();
    EXPECT_EQ(tabs().activeTab(), 1);
    EXPECT_FALSE(third.active());
    TStyle* entry = nullptr;
    EXPECT_FALSE(third.findStyleStatus("active", entry)) << "a press does not mark a tab button";
    release();
    frame();
    EXPECT_EQ(tabs().activeTab(), 2);
    // Drawing shows the state: the active tab's style, without hover.
    test::RecordingRenderer renderer;
    // Rendering puts the button's state into its style entries, so they are looked up after it.
    gui().render(renderer);
    EXPECT_TRUE(third.findStyleStatus("active", entry));
    // The pointer still rests on this button, so the hover look would be present if the active tab
    // did not suppress it.
    EXPECT_FALSE(third.findStyleStatus("hover", entry));
    EXPECT_FALSE(button(1).findStyleStatus("active", entry));
}

TEST_F(Tabs, TheActiveStyleFadesInOnceWhileItsTabStaysActive) {
    // Rendered every frame, the active tab's look still fades in over its
    // 0.2 s instead of starting again at each render.
    useLibraryConfig(R"(
        widget TabButton { style.active = { color = rgb(1, 1, 1); activation = 0.2; } }
        widget TabView {
            new HBox tabList;
            new VBox clientArea;
            tabList = sub(tabList);
            clientArea = sub(clientArea);
        }
        new TabView tabs { size = 200 100; }
    )");
    // 1/64 is exact in binary, so 32 frames are exactly half a second and the 0.2 s fade is over
    // after 13.
    gui().fixedTimeStep(1.0f / 64);
    frame();
    TabView& view = widget<TabView>("tabs");
    auto& first = dynamic_cast<TabButton&>(*view.getSub("button0"));
    auto& second = dynamic_cast<TabButton&>(*view.getSub("button1"));
    test::RecordingRenderer renderer;
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            // Each frame is also drawn, because a fade that restarted at every render would stay
            // near its first 1/64 s and never reach white.
            frame();
            gui().render(renderer);
        }
    };
    const vec4 white(1, 1, 1, 1);
    run(32); // half a second
    EXPECT_EQ(first.currentStyle().color.value(), white);
    // Switched away and back, the look goes and fades in again.
    view.activeTab(1);
    run(32);
    TStyle* entry = nullptr;
    // 32 frames after the switch the old tab's entry is gone, so its second fade below starts from
    // nothing.
    EXPECT_FALSE(first.findStyleStatus("active", entry));
    EXPECT_EQ(second.currentStyle().color.value(), white);
    view.activeTab(0);
    run(32);
    EXPECT_EQ(first.currentStyle().color.value(), white);
    EXPECT_FALSE(second.findStyleStatus("active", entry));
}

TEST_F(Tabs, ActiveByNameReadsTheTabStateButCannotBeWritten) {
    EXPECT_TRUE(gui().getProperty<bool>("root.tabs.button0.active"));
    // Reading the property of button1 makes that tab on demand, and it starts out inactive.
    EXPECT_FALSE(gui().getProperty<bool>("root.tabs.button1.active"));
    EXPECT_THROW(gui().setProperty<bool>("root.tabs.button1.active", true), zq::core::Exception);
    // The refused write must not have changed the flag before throwing.
    EXPECT_FALSE(button(1).active());
}

TEST_F(Tabs, AnUnboundTextThrowsNamingTheButtonAndTheProperty) {
    // The TabButton in tabScreen exports only its two edges, so its text has nothing to bind to.
    const std::string message = thrownMessage([&] { gui().getProperty<std::string>("root.tabs.button0.text"); });
    EXPECT_NE(message.find("TabButton"), std::string::npos) << message;
    EXPECT_NE(message.find("'text'"), std::string::npos) << message;
    // The setter called directly fails as well, not just access by name.
    EXPECT_THROW(button(0).text("x"), WendelException);
}

TEST_F(Tabs, TabContentsAreRequestedAnewEveryFrame) {
    auto requestInTab = [&](const char* tab) {
        // One frame written out by hand, so that content can be requested between begin and end.
        // open makes the tab's group the place for the next widget, and close must match it before
        // end.
        gui().begin(config);
        gui().widget<TabView>("root.tabs").open(tab);
        gui().widget<Dummy>().userSize(vec2(5, 5));
        gui().close();
        gui().end();
    };
    requestInTab("tab1");
    auto count = [&](int i) {
        int n = 0;
        tabs().clientGroups()[static_cast<std::size_t>(i)]->iterChildren([&](IWidget&) { return ++n, 0; });
        return n;
    };
    // Disabled groups hide their children from walks: count the list itself.
    auto& group = dynamic_cast<Group&>(*tabs().clientGroups()[1]);
    // tab1 is not the active tab, so its group is disabled.
    EXPECT_EQ(group.children().size(), 1u);
    // The widget must not have ended up in the active tab's group instead.
    EXPECT_EQ(count(0), 0);
    frame();
    // The last frame did not request the widget, so it is dropped from the list.
    EXPECT_TRUE(group.children().empty());
}

TEST_F(Tabs, TheActiveButtonAndTheShownEdgesAreDrawnLast) {
    tabs().ensureTab(2);
    gui().setProperty<int>("root.tabs.activeTab", 1);
    // Brings the active flag and the edges up to date, since drawing relies on them.
    frame();
    test::RecordingRenderer renderer;
    gui().render(renderer);
    const auto& drawn = renderer.drawnWidgets;
    // A widget that was not drawn gets the index past the end, which is larger than any real one.
    // The counts below therefore make sure that each button was drawn.
    auto position = [&](const IWidget* w) { return std::find(drawn.begin(), drawn.end(), w) - drawn.begin(); };
    auto count = [&](const IWidget* w) { return std::count(drawn.begin(), drawn.end(), w); };
    TabButton& active = button(1);
    for (int i : {0, 1, 2}) EXPECT_EQ(count(&button(i)), 1) << i;
    // Button 1 stands before button 2 in the row, so drawing in row order would put it earlier.
    EXPECT_GT(position(&active), position(&button(2)));
    EXPECT_GT(position(&active), position(&tabs().clientArea()));
    // The first tab's left edge after its button, the hidden right edge never.
    EXPECT_GT(position(button(0).leftEdge()), position(&button(0)));
    EXPECT_EQ(count(button(0).rightEdge()), 0);
    // Button 1 is in the middle and shows neither edge.
    EXPECT_EQ(count(button(1).leftEdge()) + count(button(1).rightEdge()), 0);
    EXPECT_EQ(count(button(2).rightEdge()), 1);
    EXPECT_TRUE(active.widgetVisible());
}

TEST_F(Tabs, TheLibraryDefinitionsBuildATabView) {
    // Starts over without tabScreen, whose definitions would be found before the library's.
    resetGui();
    test::initWendelForTest();
    widgets::initWidgetLibrary();
    config = parseConfig(R"(
        new Group root { size = 400 300; new TabView tabs { } @button0 { text = "First"; } }
    )",
                         "test.cfg");
    // Replaces the whole set of widget types. The screen text above defines none of its own, so
    // nothing is lost.
    config->widgetTypes = parseConfig(test::widgetLibraryConfigText(), "widgets.cfg")->widgetTypes;
    frame();
    EXPECT_EQ(gui().getProperty<std::string>("root.tabs.button0.text"), "First");
    // The write makes tab 1 on demand, and the frame after it settles which button is last.
    gui().setProperty<std::string>("root.tabs.button1.text", "Second");
    frame();
    EXPECT_EQ(gui().getProperty<std::string>("root.tabs.button1.text"), "Second");
    EXPECT_NE(button(0).leftEdge(), nullptr);
    EXPECT_NE(button(0).rightEdge(), nullptr);
    EXPECT_EQ(button(1).edgeType(), TabButton::LastTab);
}

TEST_F(Tabs, ADefinitionWithoutTabListOrClientAreaIsRefused) {
    // Each definition lacks one of the two parts, and the same message, naming both, is expected
    // for either.
    const char* definitions[] = {
        "widget TabView { new HBox tabList; tabList = sub(tabList); }",
        "widget TabView { new VBox clientArea; clientArea = sub(clientArea); }",
    };
    for (const char* definition : definitions) {
        SCOPED_TRACE(definition);
        resetGui();
        test::initWendelForTest();
        useConfig(std::string(definition) + " new TabView tabs;");
        // The view is built inside frame(), so the exception comes from there and not from
        // useConfig.
        EXPECT_NE(thrownMessage([&] { frame(); }).find("must export \"tabList\" and \"clientArea\""),
                  std::string::npos);
    }
}

} // namespace
} // namespace zq::wendel::widgets
