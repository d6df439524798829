// The scrolling, tab and menu widgets in a real window on a private X
// server, driven by xdotool: the wheel scrolls the striped content, a click
// switches the tab view's page, and a click on the menu bar opens a menu
// that a click elsewhere closes. Checked on the window's pixels and on the
// widgets' state.

#include "tests/zq/wendel/widgets/WidgetWindowFixture.hpp"
#include "zq/wendel/widgets/Menu.hpp"
#include "zq/wendel/widgets/ScrollView.hpp"
#include "zq/wendel/widgets/TabView.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zq::wendel::widgets {
namespace {

using test::bytes;
using test::near;
using test::Rgb;

class ScrollTabsMenus : public test::WidgetWindowFixture {
protected:
    void SetUp() override {
        openDescription("scrollTabsMenus.cfg", Xdotool::required);
        if (windowMissing()) return;
        frame();
        ASSERT_TRUE(framesUntil([&] {
            const WindowState attributes = windowState();
            return attributes.viewable && attributes.width == 640 && attributes.height == 400;
        })) << "the window did not open at 640 x 400";
        // The scroll bars follow the content a frame late.
        for (int i = 0; i < 4; ++i) frame();
    }

    // The file menu's list is built while its item is open.
    void frameContent() override {
        fileMenu = nullptr;
        gui().widget<HMenuItem>("main.content.bar.file").open([&] {
            fileMenu = &gui().widget<VMenu>();
            fileMenu->open([&] {
                gui().widget<VMenuItem>({}, 0).text("Open");
                gui().widget<VMenuItem>({}, 1).text("Quit");
            });
        });
    }

    ScrollView& scroll() { return widget<ScrollView>("main.content.panes.scroll"); }
    TabView& tabs() { return widget<TabView>("main.content.panes.tabs"); }
    GenericMenu& bar() { return widget<GenericMenu>("main.content.bar"); }
    GenericMenuItem& file() { return widget<GenericMenuItem>("main.content.bar.file"); }

    // Moves the pointer to a window point, then clicks the button there
    // (one invocation keeps the move ahead of the click).
    void clickAt(vec2 at, int button = 1) {
        ASSERT_TRUE(test::xdotool("mousemove " + rootPoint(at) + " click " + std::to_string(button)));
    }

    VMenu* fileMenu = nullptr;
};

// The stripes of the content, 40 pixels each, from the top.
const Rgb stripes[] = {bytes(0.8f, 0.2f, 0.2f), bytes(0.2f, 0.8f, 0.2f), bytes(0.2f, 0.2f, 0.8f),
                       bytes(0.8f, 0.8f, 0.2f)};

TEST_F(ScrollTabsMenus, TheWheelScrollsTheContent) {
    ClipView& clip = scroll().clipView();
    ASSERT_TRUE(scroll().vscroll().widgetEnabled()) << "480 pixels of content in a 300 pixel view";
    // A point in the view 10 pixels below its top, over the first stripe.
    const vec2 probe = clip.globalOffset() + vec2(20, 10);
    EXPECT_TRUE(near(pixel(probe), stripes[0]));
    EXPECT_EQ(clip.offset().y, 0.0f);

    clickAt(probe, 5); // a notch down
    ASSERT_TRUE(framesUntil([&] { return clip.offset().y < 0.0f; })) << "the wheel did not scroll";
    frame();
    const float shift = -clip.offset().y;
    const int stripe = static_cast<int>((10.0f + shift) / 40.0f) % 4;
    EXPECT_TRUE(near(pixel(probe), stripes[stripe])) << "scrolled by " << shift;
    EXPECT_GT(scroll().vscroll().position(), 0.0f) << "the bar's handle follows";

    clickAt(probe, 4); // and back up
    ASSERT_TRUE(framesUntil([&] { return clip.offset().y == 0.0f; }));
    frame();
    EXPECT_TRUE(near(pixel(probe), stripes[0]));
}

TEST_F(ScrollTabsMenus, AClickOnATabSwitchesThePage) {
    const Rgb warm = bytes(0.7f, 0.35f, 0.1f), cool = bytes(0.1f, 0.55f, 0.6f);
    IWidget& page = *tabs().clientGroups()[0];
    const vec2 inPage = centre(page);
    EXPECT_EQ(tabs().activeTab(), 0);
    EXPECT_TRUE(near(pixel(inPage), warm));

    IWidget* second = tabs().getSub("button1");
    ASSERT_NE(second, nullptr);
    clickAt(centre(*second));
    ASSERT_TRUE(framesUntil([&] { return tabs().activeTab() == 1; })) << "the click did not switch tabs";
    frame();
    EXPECT_TRUE(gui().getProperty<bool>("main.content.panes.tabs.button1.active"));
    EXPECT_TRUE(near(pixel(inPage), cool));
}

TEST_F(ScrollTabsMenus, AClickOnTheBarOpensAMenuAndAClickElsewhereClosesIt) {
    const Rgb menuColour = bytes(0.13f, 0.15f, 0.2f);
    const vec2 under = file().globalOffset() + vec2(90, file().overrideSizeForFrame().y + 12);
    const Rgb before = pixel(under);
    ASSERT_FALSE(near(before, menuColour));

    clickAt(centre(file()));
    ASSERT_TRUE(framesUntil([&] { return fileMenu && fileMenu->hasParent(); })) << "the menu did not open";
    frame();
    EXPECT_TRUE(bar().isOpen());
    EXPECT_EQ(fileMenu->parentOffset().y, file().globalOffset().y + file().overrideSizeForFrame().y);
    EXPECT_TRUE(near(pixel(under), menuColour)) << "the open menu covers what was below the bar";

    clickAt(centre(*tabs().clientGroups()[0]));
    ASSERT_TRUE(framesUntil([&] { return !bar().isOpen() && !fileMenu; })) << "the menu did not close";
    frame();
    EXPECT_FALSE(file().active());
    EXPECT_TRUE(near(pixel(under), before));
}

} // namespace
} // namespace zq::wendel::widgets
