// The tree view is a registered type name for a plain widget.

#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/TreeView.hpp"

#include <gtest/gtest.h>

namespace zq::wendel::widgets {
namespace {

class TreeViews : public test::WidgetFixture {};

TEST_F(TreeViews, ConfigCreatesAPlainWidget) {
    useLibraryConfig("new TreeView tree { size = 40 30; }");
    frame();
    auto& tree = widget<TreeView>("tree");
    EXPECT_EQ(tree.widgetTypeName(), "TreeView");
    EXPECT_EQ(tree.userSize(), vec2(40, 30));
    EXPECT_EQ(tree.iterChildren([](IWidget&) { return 1; }), 0);
}

} // namespace
} // namespace zq::wendel::widgets
