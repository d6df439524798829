/*
 * Runs the layouts on small widget trees and checks the sizes and offsets they leave behind. A
 * Tree puts child containers under one root that owns the layout. The minimize broadcast works out
 * the root's size from its children, and the expand broadcast then spreads a given final size over
 * them. The results are stored in the widgets, so a second pass on the same Tree starts from the
 * numbers of the previous one, and several tests count on this. The factory test at the end
 * empties a shared registry and fills it again.
 */
#include "zq/wendel/Layout.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/TestWidgets.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/WendelException.hpp"

namespace zq::wendel {
namespace {

using test::TestContainer;

// Both checks are non-fatal, so a wrong x does not hide a wrong y. A failure is reported at these
// lines and not at the caller, which makes the text in what the way to tell the calls apart.
void expectVec(vec2 actual, vec2 expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
}

// A container with children of the given user sizes and attribute texts.
struct Tree {
    explicit Tree(std::unique_ptr<ILayout> layout, const std::vector<std::pair<vec2, std::string>>& kids) {
        // The layout is moved into the root, which leaves the caller's pointer null. A test that
        // wants to inspect its layout must do so before it builds the Tree.
        root.layout(std::move(layout));
        for (const auto& [size, attribs] : kids) {
            auto c = root.add();
            c->userSize(size);
            c->layoutAttribs(attribs);
            children.push_back(c);
        }
    }
    // The MinimizeLayout and ExpandLayout broadcasts, with the container's
    // final size set in between as its parent's layout would.
    void run(vec2 finalSize) {
        MinimizeLayoutEvent minimize;
        root.handleEventInTree(minimize);
        // The final size has to be set between the broadcasts: minimize writes the root's own
        // frame size, so a value set earlier would be lost, and expand needs it to know how much
        // space to share out.
        root.overrideSizeForFrame(finalSize);
        ExpandLayoutEvent expand;
        root.handleEventInTree(expand);
    }
    // Reads the size given for the frame, not the user size the child was built with. The index
    // follows the order of kids and is not range checked.
    vec2 size(int i) const { return children[i]->overrideSizeForFrame(); }
    vec2 offset(int i) const { return children[i]->parentOffset(); }

    TestContainer root;
    std::vector<std::shared_ptr<TestContainer>> children;
};

// Builds a layout of type L with the padding set. Spacing is assigned only if L has such a member,
// so one helper serves layouts with and without it; for the latter the argument is ignored.
template <typename L>
std::unique_ptr<L> layoutWith(vec2 padding, float spacing = 0.0f) {
    auto l = std::make_unique<L>();
    l->padding = padding;
    if constexpr (requires { l->spacing; }) l->spacing = spacing;
    return l;
}

// Along the row the width is 2 + 10 + 4 + 20 + 2 = 38; across it the tallest child counts, 8 + 2 *
// 3 = 14. The second child starts after padding, first child and gap: 2 + 10 + 4 = 16.
TEST(BoxLayoutTest, HBoxMinimizeSizesAndOffsets) {
    Tree t(layoutWith<HBoxLayout>(vec2(2, 3), 4), {{vec2(10, 5), ""}, {vec2(20, 8), ""}});
    MinimizeLayoutEvent minimize;
    t.root.handleEventInTree(minimize);
    expectVec(t.root.overrideSizeForFrame(), vec2(38, 14), "container");
    expectVec(t.offset(0), vec2(2, 3), "first");
    expectVec(t.offset(1), vec2(16, 3), "second");
    expectVec(t.size(1), vec2(20, 8), "second size");
}

TEST(BoxLayoutTest, MinimizeComparesUserSizeBeforePaddingThenMinSize) {
    Tree t(layoutWith<VBoxLayout>(vec2(2, 3), 4), {{vec2(10, 5), ""}, {vec2(20, 8), ""}});
    t.root.userSize(vec2(50, 10));
    MinimizeLayoutEvent minimize;
    t.root.handleEventInTree(minimize);
    // Column: main y = 5 + 4 + 8 = 17; cross x = 20; max with (50, 10); plus padding.
    expectVec(t.root.overrideSizeForFrame(), vec2(54, 23), "user size");
    expectVec(t.offset(1), vec2(2, 12), "second in column");
    // The minimal size is compared after padding has been added: max(54, 100) = 100, where a
    // comparison before padding would give 104. The height keeps its 23, which also shows that a
    // repeated minimize starts afresh instead of adding to the last result.
    t.root.least = vec2(100, 0);
    t.root.handleEventInTree(minimize);
    expectVec(t.root.overrideSizeForFrame(), vec2(100, 23), "min size");
}

TEST(BoxLayoutTest, ExpandTable) {
    // The expected values are those of the second child, the one that carries the attribs. With
    // hexpand and hfill it takes all the free width, 20 + 62 = 82. With hexpand alone it keeps its
    // width and is centred in its share, 16 + 31 = 47. Without hexpand it gets no share, so hfill
    // has nothing to fill.
    struct Case {
        const char* attribs;
        vec2 size1, offset1;
    };
    // HBox of width 100 (height 14), padding (2, 3), spacing 4, children
    // (10, 5) and (20, 8): free = 100 - 30 - 4 - 4 = 62.
    const Case cases[] = {
        {"", vec2(20, 8), vec2(16, 3)},
        {"hexpand hfill", vec2(82, 8), vec2(16, 3)},
        {"hexpand", vec2(20, 8), vec2(47, 3)},
        {"hfill", vec2(20, 8), vec2(16, 3)},
        // Cross axis: available 14 - 6 = 8, just the child's height.
        {"vexpand vfill", vec2(20, 8), vec2(16, 3)},
        {"hexpand  hfill vexpand", vec2(82, 8), vec2(16, 3)},
    };
    for (const auto& c : cases) {
        Tree t(layoutWith<HBoxLayout>(vec2(2, 3), 4), {{vec2(10, 5), ""}, {vec2(20, 8), c.attribs}});
        t.run(vec2(100, 14));
        expectVec(t.size(1), c.size1, c.attribs);
        expectVec(t.offset(1), c.offset1, c.attribs);
        expectVec(t.offset(0), vec2(2, 3), c.attribs);
    }
}

// Across the row, vexpand claims the available height and vfill decides whether the child grows
// into it or is centred. Centring drops the half pixel: (34 - 5) / 2 = 14.5 becomes 14, so y is
// 17. As on the main axis, vfill without vexpand changes nothing.
TEST(BoxLayoutTest, CrossAxisCentringAndFilling) {
    struct Case {
        const char* attribs;
        float height, y;
    };
    // Height 40, padding.y 3: available 34; a child of height 5.
    const Case cases[] = {{"vexpand", 5, 3 + 14}, {"vexpand vfill", 34, 3}, {"vfill", 5, 3}, {"", 5, 3}};
    for (const auto& c : cases) {
        Tree t(layoutWith<HBoxLayout>(vec2(2, 3), 4), {{vec2(10, 5), c.attribs}});
        t.run(vec2(100, 40));
        EXPECT_EQ(t.size(0).y, c.height) << c.attribs;
        EXPECT_EQ(t.offset(0).y, c.y) << c.attribs;
    }
}

// Free space seldom divides into whole pixels, so single shares may be rounded, but their sum must
// match the free space. In the two narrowest cases it is negative: for width 10 with three
// expanders it is 10 - 11 - 2 - 3 = -6, and the children give up width by the same rule.
TEST(BoxLayoutTest, FractionalSharesAddUpToTheFreeSpace) {
    struct Case {
        float width;
        int expanders;
    };
    const Case cases[] = {{100, 3}, {101, 3}, {97.5f, 4}, {10, 3}, {7, 7}};
    for (const auto& c : cases) {
        std::vector<std::pair<vec2, std::string>> kids(c.expanders, {vec2(2, 2), "hexpand hfill"});
        // The fixed child comes last, so an error in any share before it would show up in its
        // offset.
        kids.push_back({vec2(5, 5), ""});
        Tree t(layoutWith<HBoxLayout>(vec2(1, 1), 1), kids);
        t.run(vec2(c.width, 10));
        const float n = static_cast<float>(kids.size());
        // Takes off the user widths (2 for each expander, 5 for the last child), the padding of 1
        // on both sides, and n - 1 gaps of 1.
        const float free = c.width - (2 * c.expanders + 5) - 2 - (n - 1);
        float extras = 0;
        for (int i = 0; i < c.expanders; ++i) {
            const float extra = t.size(i).x - 2;
            extras += extra;
            // Every share is within a pixel of the exact one.
            EXPECT_LE(std::abs(extra - free / c.expanders), 1.0f) << c.width << " child " << i;
            if (i > 0) {
                // Children follow each other with the spacing between them.
                EXPECT_FLOAT_EQ(t.offset(i).x, t.offset(i - 1).x + t.size(i - 1).x + 1) << c.width;
            }
        }
        EXPECT_FLOAT_EQ(extras, free) << c.width;
        // The last child ends flush with the padding.
        EXPECT_FLOAT_EQ(t.offset(c.expanders).x + 5, c.width - 1) << c.width;
    }
}

TEST(BoxLayoutTest, DefaultAttribsApplyToEveryChild) {
    auto layout = layoutWith<HBoxLayout>(vec2(0, 0), 0);
    // The parsed body holds a single assignment, and its value is the block handed to configure().
    // The unknown key in it must not keep the other settings from being applied.
    const auto config =
        parseWidgetBody("layout = { attribs = \"hexpand hfill\"; padding = 2 3.5; spacing = 4; unknown = 1; }")
            .props.at(0)
            .value.asBlock();
    layout->configure(config);
    EXPECT_TRUE(layout->defaultAttribs.hexpand && layout->defaultAttribs.hfill);
    EXPECT_EQ(layout->padding.y, 3.5f);
    EXPECT_EQ(layout->spacing, 4.0f);
    // The children have empty attrib texts, so any growth must come from the layout's defaults.
    Tree t(std::move(layout), {{vec2(10, 5), ""}, {vec2(10, 5), ""}});
    t.run(vec2(100, 20));
    // free = 100 - 20 - 4 - 4 = 72, 36 each.
    EXPECT_EQ(t.size(0).x, 46.0f);
    EXPECT_EQ(t.offset(1).x, 2.0f + 46 + 4);
}

TEST(LayoutAttribsTest, WordsAndReports) {
    struct Case {
        const char* text;
        bool hexpand, hfill, vexpand, vfill;
        const char* report;
    };
    // Extra blanks around and between words are harmless. An unknown word is reported on stderr
    // and skipped, and parsing goes on: the hfill after 'fill' still counts.
    const Case cases[] = {
        {"hfill  vfill", false, true, false, true, ""},
        {" hexpand vexpand ", true, false, true, false, ""},
        {"fill hfill", false, true, false, false, "BoxLayout: unknown layout attrib: 'fill'\r\n"},
        {"", false, false, false, false, ""},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const auto a = HBoxLayout::Attribs::parse(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.report) << c.text;
        EXPECT_EQ(a->hexpand, c.hexpand) << c.text;
        EXPECT_EQ(a->hfill, c.hfill) << c.text;
        EXPECT_EQ(a->vexpand, c.vexpand) << c.text;
        EXPECT_EQ(a->vfill, c.vfill) << c.text;
    }
    testing::internal::CaptureStderr();
    // Each layout kind has its own vocabulary: hexpand is valid for a box but unknown here, and
    // the report names the layout that refused it.
    const auto layered = LayeredLayout::Attribs::parse("vfill hexpand");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "LayeredLayout: unknown layout attrib: 'hexpand'\r\n");
    EXPECT_TRUE(layered->vfill);
    EXPECT_FALSE(layered->hfill);
}

TEST(LayoutAttribsTest, CacheIsReparsedForAnotherLayoutKind) {
    Tree t(std::make_unique<HBoxLayout>(), {{vec2(10, 5), "hfill"}});
    t.run(vec2(50, 50));
    EXPECT_NE(dynamic_cast<HBoxLayout::Attribs*>(t.children[0]->layoutAttribsCache()), nullptr);
    // The child keeps its attrib text while the layout kind changes, so the cached object has the
    // wrong type for the new layout and must be parsed again. A cache checked by text alone would
    // fail the cast below.
    t.root.layout(std::make_unique<LayeredLayout>());
    t.run(vec2(50, 50));
    auto* layered = dynamic_cast<LayeredLayout::Attribs*>(t.children[0]->layoutAttribsCache());
    ASSERT_NE(layered, nullptr);
    EXPECT_TRUE(layered->hfill);
    expectVec(t.size(0), vec2(50, 5), "hfill in a layered layout");
    t.root.layout(std::make_unique<VBoxLayout>());
    t.run(vec2(50, 50));
    EXPECT_NE(dynamic_cast<VBoxLayout::Attribs*>(t.children[0]->layoutAttribsCache()), nullptr);
}

TEST(BinLayoutTest, MinimizeAndExpand) {
    {
        Tree t(layoutWith<BinLayout>(vec2(3, 4)), {});
        t.root.userSize(vec2(100, 100));
        MinimizeLayoutEvent minimize;
        t.root.handleEventInTree(minimize);
        expectVec(t.root.overrideSizeForFrame(), vec2(6, 8), "empty bin ignores the user size");
    }
    Tree t(layoutWith<BinLayout>(vec2(3, 4)), {{vec2(10, 10), ""}, {vec2(99, 99), ""}});
    // Here the user size is compared after padding, unlike in the box layouts: the child needs 10
    // + 6 = 16 by 10 + 8 = 18, and the maximum with (12, 30) is (16, 30). The large second child
    // has no influence.
    t.root.userSize(vec2(12, 30));
    MinimizeLayoutEvent minimize;
    t.root.handleEventInTree(minimize);
    expectVec(t.root.overrideSizeForFrame(), vec2(16, 30), "bin");
    expectVec(t.offset(0), vec2(3, 4), "child");
    t.run(vec2(50, 60));
    expectVec(t.size(0), vec2(44, 52), "child fills");
    // Only the first enabled child counts.
    t.children[0]->widgetEnabled(false);
    t.run(vec2(50, 60));
    expectVec(t.size(1), vec2(44, 52), "next enabled child");
}

TEST(LayeredLayoutTest, ChildrenShareTheArea) {
    Tree t(std::make_unique<LayeredLayout>(), {{vec2(10, 5), ""}, {vec2(21, 9), "hfill"}, {vec2(4, 4), "vfill"}});
    t.root.userSize(vec2(15, 20));
    MinimizeLayoutEvent minimize;
    t.root.handleEventInTree(minimize);
    expectVec(t.root.overrideSizeForFrame(), vec2(21, 20), "max of user and children");
    // The area leaves an odd gap around the children, so the rounding shows: (31 - 10) / 2 = 10.5
    // becomes 10 and (40 - 5) / 2 = 17.5 becomes 17. A filled axis takes the whole length and
    // starts at 0.
    t.run(vec2(31, 40));
    expectVec(t.offset(0), vec2(10, 17), "centred, whole pixels");
    expectVec(t.size(1), vec2(31, 9), "hfill");
    expectVec(t.offset(1), vec2(0, 15), "hfill offset");
    expectVec(t.size(2), vec2(4, 40), "vfill");
    expectVec(t.offset(2), vec2(13, 0), "vfill offset");
}

TEST(FreeAndGhostLayoutTest, LeaveChildrenWhereTheyAre) {
    Tree free(std::make_unique<FreeLayout>(), {{vec2(10, 5), ""}, {vec2(20, 8), ""}});
    free.children[0]->least = vec2(7, 30);
    free.children[1]->least = vec2(12, 3);
    free.children[0]->parentOffset(vec2(40, 50));
    // This size differs from the child's user size of (10, 5), so a layout that wrote sizes back
    // would be noticed.
    free.children[0]->overrideSizeForFrame(vec2(1, 2));
    free.root.userSize(vec2(500, 500));
    free.run(vec2(100, 100));
    MinimizeLayoutEvent minimize;
    // After run() the root holds the (100, 100) set there, so another minimize is needed to see
    // the layout's own result. It takes the largest minimal width and height, 12 and 30, and
    // ignores the user size.
    free.root.handleEventInTree(minimize);
    expectVec(free.root.overrideSizeForFrame(), vec2(12, 30), "free: max of minimal sizes");
    expectVec(free.offset(0), vec2(40, 50), "free keeps offsets");
    expectVec(free.size(0), vec2(1, 2), "free keeps sizes");

    Tree ghost(std::make_unique<GhostLayout>(), {{vec2(10, 5), ""}});
    ghost.root.userSize(vec2(3, 4));
    ghost.root.handleEventInTree(minimize);
    expectVec(ghost.root.overrideSizeForFrame(), vec2(3, 4), "ghost: own user size");
    expectVec(ghost.size(0), vec2(10, 5), "ghost: desired size");
}

TEST(VFlowLayoutTest, RowsWrapAtTheWidth) {
    auto layout = layoutWith<VFlowLayout>(vec2(1, 2), 3);
    Tree t(std::move(layout), {{vec2(40, 10), ""}, {vec2(40, 20), ""}, {vec2(40, 5), ""}, {vec2(90, 5), ""}});
    // Wrapping needs a width before minimize can work out a height, so this must come before the
    // broadcast. The height of 0 is replaced by the result.
    t.root.overrideSizeForFrame(vec2(100, 0)); // width from the previous frame
    MinimizeLayoutEvent minimize;
    t.root.handleEventInTree(minimize);
    // Available 98: two per row; the third starts row 2 at y = 20 + 3.
    expectVec(t.offset(0), vec2(1, 2), "first");
    expectVec(t.offset(1), vec2(44, 2), "second");
    // 40 + 3 + 40 = 83 fits into 98, but a third child would need 126. The row is as high as its
    // tallest child, 20, so the next one starts at 2 + 20 + 3 = 25.
    expectVec(t.offset(2), vec2(1, 25), "third");
    expectVec(t.offset(3), vec2(1, 33), "fourth wraps");
    expectVec(t.root.overrideSizeForFrame(), vec2(100, 40), "size: bottom 31 + 5, plus padding");

    // A first child wider than the row starts a new row before it.
    Tree wide(layoutWith<VFlowLayout>(vec2(1, 2), 3), {{vec2(200, 10), ""}});
    // The row left behind is empty and has no height, yet the spacing is still added: 2 + 0 + 3 =
    // 5.
    wide.run(vec2(50, 50));
    expectVec(wide.offset(0), vec2(1, 5), "wide first child");
}

TEST(LayoutFactoryTest, CreatesTheSevenByNameAndRejectsOthers) {
    registerLayouts();
    struct Case {
        const char* name;
        bool (*is)(ILayout*);
    };
    const Case cases[] = {
        {"Bin", [](ILayout* l) { return dynamic_cast<BinLayout*>(l) != nullptr; }},
        {"VBox", [](ILayout* l) { return dynamic_cast<VBoxLayout*>(l) != nullptr; }},
        {"HBox", [](ILayout* l) { return dynamic_cast<HBoxLayout*>(l) != nullptr; }},
        {"Layered", [](ILayout* l) { return dynamic_cast<LayeredLayout*>(l) != nullptr; }},
        {"Free", [](ILayout* l) { return dynamic_cast<FreeLayout*>(l) != nullptr; }},
        {"Ghost", [](ILayout* l) { return dynamic_cast<GhostLayout*>(l) != nullptr; }},
        {"VFlow", [](ILayout* l) { return dynamic_cast<VFlowLayout*>(l) != nullptr; }},
    };
    for (const auto& c : cases) {
        auto l = createLayout(c.name);
        EXPECT_TRUE(c.is(l.get())) << c.name;
    }
    EXPECT_EQ(layoutFactories().size(), 7u);
    // Names are case sensitive, so 'hbox' is refused. The known names are listed alphabetically,
    // and the braces in the asker's text must come through unchanged, not be taken as a format
    // placeholder.
    EXPECT_EQ(zq::test::thrownMessage([] { createLayout("hbox", "main.frame ({}.cfg:3)"); }),
              "Unknown layout 'hbox' asked for by main.frame ({}.cfg:3); known layouts: Bin, Free, Ghost, HBox, "
              "Layered, VBox, VFlow");
    EXPECT_THROW(createLayout(""), WendelException);
    resetLayoutFactories();
    EXPECT_THROW(createLayout("Bin"), WendelException);
    // Fills the registry again, so that tests running later in the same process find the layouts.
    registerLayouts();
}

} // namespace
} // namespace zq::wendel
