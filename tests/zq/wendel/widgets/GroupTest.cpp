// Group, HBox and VBox: the child list, disabled children, and the boxes'
// spacing and padding as properties.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/widgets/GuiFixture.hpp"
#include "zq/wendel/Layout.hpp"
#include "zq/wendel/widgets/HBox.hpp"
#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/widgets/VBox.hpp"

#include <gtest/gtest.h>

namespace zq::wendel::widgets {
namespace {

using test::GuiFixture;

// Exercises the child list of a group directly, then the layouts that place those children. The
// list tests compare what iterChildren visits with what children() holds, since the two differ
// once a child is disabled. The layout tests call minimize by hand and read the resulting frame
// size and child offsets, so no GUI frame has to run. The callback here returns 0 so that the walk
// goes on to the next child.
std::vector<IWidget*> walk(IWidget& group) {
    std::vector<IWidget*> seen;
    group.iterChildren([&](IWidget& child) {
        seen.push_back(&child);
        return 0;
    });
    return seen;
}

// The fixed user size gives the layouts known numbers to add up.
std::shared_ptr<Widget> sized(float w, float h) {
    auto widget = std::make_shared<Dummy>();
    widget->userSize(vec2(w, h));
    return widget;
}

TEST(Group, ChildListKeepsOrderParentsAndDisabledChildren) {
    auto group = std::make_shared<Group>();
    auto a = sized(10, 5), b = sized(20, 8), c = sized(30, 2);
    for (auto& w : {a, b, c}) group->addChild(w);
    for (auto& w : {a, b, c}) EXPECT_EQ(w->parent(), group.get());

    // A disabled child is skipped by the walk (so by layouts, drawing and
    // hit tests) but stays in the list.
    b->widgetEnabled(false);
    EXPECT_EQ(walk(*group), (std::vector<IWidget*>{a.get(), c.get()}));
    EXPECT_EQ(group->children().size(), 3u);
    // Enabled again before the removal, so that its absence from the next walk can only come from
    // removeChild.
    b->widgetEnabled(true);

    group->removeChild(*b);
    EXPECT_EQ(walk(*group), (std::vector<IWidget*>{a.get(), c.get()}));
    EXPECT_EQ(b->parent(), nullptr);
    // Removing a widget that is not a child is reported, and changes nothing.
    EXPECT_NE(zq::test::thrownMessage([&] { group->removeChild(*b); }).find("not a child"), std::string::npos);
    EXPECT_EQ(group->children().size(), 2u);

    group->removeChildren();
    EXPECT_TRUE(group->children().empty());
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(c->parent(), nullptr);

    // A child that outlives its group is left without a parent.
    group->addChild(a);
    // This drops the group while the test still holds the child, so the group has to clear the
    // child's parent pointer as it goes; otherwise the pointer would dangle.
    group.reset();
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_FALSE(a->hasParent());
}

TEST(Group, DisabledChildTakesNoRoomInTheLayout) {
    auto box = std::make_shared<HBox>();
    auto a = sized(10, 5), b = sized(20, 8);
    box->addChild(a);
    box->addChild(b);
    // Layout results are not refreshed by a change to a child, so the test runs the pass again
    // before each reading.
    const auto minimize = [&] {
        box->layout()->minimize(*box);
        return box->overrideSizeForFrame();
    };
    // Widths add up (10 + 20) and the height is the larger of 5 and 8. With the first child
    // disabled only 20 by 8 remains, and the second child moves to the origin.
    EXPECT_EQ(minimize(), vec2(30, 8));
    a->widgetEnabled(false);
    EXPECT_EQ(minimize(), vec2(20, 8));
    EXPECT_EQ(b->parentOffset(), vec2(0, 0));
}

TEST(Group, DesiredSizeIsTheFrameSizeItsLayoutGave) {
    auto group = std::make_shared<Group>();
    group->userSize(vec2(50, 40));
    // The frame size differs from the user size in both directions, so the result shows which of
    // the two was used.
    group->overrideSizeForFrame(vec2(70, 30));
    EXPECT_EQ(group->desiredSize(), vec2(70, 30));
}

class Boxes : public GuiFixture {};

TEST_F(Boxes, SpacingAndPaddingFromConfigReachTheBoxLayout) {
    struct Case {
        const char* type;
        vec2 minimized; // two children (10, 5) and (20, 8), padding (2, 3), spacing 4
        vec2 secondOffset;
    };
    // For the HBox the second child starts at 2 + 10 + 4 = 16 across and at the top padding 3. For
    // the VBox it starts at the left padding 2 and at 3 + 5 + 4 = 12 down.
    const Case cases[] = {
        {"HBox", vec2(10 + 4 + 20 + 2 * 2, 8 + 2 * 3), vec2(16, 3)},
        {"VBox", vec2(20 + 2 * 2, 5 + 4 + 8 + 2 * 3), vec2(2, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Made by type name through the factory, which needs the registrations the fixture sets
        // up.
        std::shared_ptr<IWidget> made = createWidget(c.type, "test");
        auto& box = dynamic_cast<Widget&>(*made);
        box.applyConfig("padding = 2 3; spacing = 4;");
        EXPECT_EQ(box.widgetTypeName(), c.type);
        box.addChild(sized(10, 5));
        auto second = sized(20, 8);
        box.addChild(second);
        box.layout()->minimize(box);
        EXPECT_EQ(box.overrideSizeForFrame(), c.minimized);
        EXPECT_EQ(second->parentOffset(), c.secondOffset);

        // Reading back through the properties gives what was written.
        const Property* property = nullptr;
        IPropertySupport* owner = nullptr;
        ASSERT_TRUE(box.findProperty("padding", property, owner));
        EXPECT_EQ(property->getter<vec2>(*owner)(), vec2(2, 3));
        ASSERT_TRUE(box.findProperty("spacing", property, owner));
        EXPECT_EQ(property->getter<float>(*owner)(), 4.0f);
    }
}

// The spacing of a box lives in its layout object, so once another kind of layout is installed
// there is nothing to read and the getter throws.
TEST_F(Boxes, ReplacedLayoutIsReportedNotMisread) {
    auto box = std::make_shared<HBox>();
    box->layout(std::make_unique<BinLayout>());
    EXPECT_NE(zq::test::thrownMessage([&] { box->spacing(); }).find("box layout"), std::string::npos);
}

} // namespace
} // namespace zq::wendel::widgets
