// Clip views: the minimal size from the user size or, per axis, from the
// content; the content's layout size; the scroll offset, the clip
// rectangle, culled drawing and hit tests outside the view.

#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/ClipView.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zq::wendel::widgets {
namespace {

class ClipViews : public test::WidgetFixture {
protected:
    ClipView& view() { return widget<ClipView>("root.view"); }
    // The view's minimal size: what the minimize pass alone leaves in it.
    vec2 minimalSize() {
        MinimizeLayoutEvent minimize;
        gui().broadcast(minimize);
        return view().overrideSizeForFrame();
    }
};

TEST_F(ClipViews, FollowedAxesTakeTheContentsSizeAndTheViewsFrame) {
    // The content needs 150 x 800; the parent gives the view its own size.
    struct Case {
        int useChildSize;
        const char* parent;
        vec2 given, minimal, content;
    };
    const Case cases[] = {
        {0, "200 100", vec2(200, 100), vec2(10, 20), vec2(150, 800)},
        {1, "200 100", vec2(200, 100), vec2(150, 20), vec2(200, 800)},
        {2, "200 900", vec2(200, 900), vec2(10, 800), vec2(150, 900)},
        {3, "200 900", vec2(200, 900), vec2(150, 800), vec2(200, 900)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useChildSize);
        useLibraryConfig(R"(
            new Group root {
                size = )" +
                         std::string(c.parent) + R"(;
                layout = "Bin";
                new ClipView view {
                    size = 10 20;
                    layout = "Bin";
                    useChildSize = )" +
                         std::to_string(c.useChildSize) + R"(;
                    new Dummy content { size = 150 800; }
                }
            }
        )");
        frame();
        EXPECT_EQ(view().overrideSizeForFrame(), c.given) << "the view keeps the size its parent gave";
        EXPECT_EQ(widget("root.view.content").overrideSizeForFrame(), c.content);
        EXPECT_EQ(view().childSize(), vec2(150, 800));
        EXPECT_EQ(gui().getProperty<int>("root.view.useChildSize"), c.useChildSize);
        EXPECT_EQ(minimalSize(), c.minimal);
    }
}

TEST_F(ClipViews, OffsetShiftsTheContentAndTheViewClipsIt) {
    // A 100 x 100 view over three 100 x 100 squares stacked
    // downward, scrolled 50 pixels up.
    useLibraryConfig(R"(
        new Group root {
            size = 300 300;
            new ClipView view {
                size = 100 100;
                offset = 0 -50;
                new VBox content {
                    new Dummy a { size = 100 100; }
                    new Dummy b { size = 100 100; }
                    new Dummy c { size = 100 100; }
                }
            }
        }
    )");
    frame();
    EXPECT_EQ(gui().getProperty<vec2>("root.view.offset"), vec2(0, -50));
    EXPECT_EQ(widget("root.view.content").parentOffset(), vec2(0, -50));
    EXPECT_EQ(widget("root.view.content.b").globalOffset(), vec2(0, 50));
    const Rect clip = view().clipRect();
    EXPECT_EQ(clip.min, vec2(0, 0));
    EXPECT_EQ(clip.max, vec2(100, 100));

    test::RecordingRenderer renderer;
    gui().render(renderer);
    const auto drawn = [&](const char* path) {
        const auto& list = renderer.drawnWidgets;
        return std::find(list.begin(), list.end(), &widget(path)) != list.end();
    };
    EXPECT_TRUE(drawn("root.view.content.a")) << "half inside";
    EXPECT_TRUE(drawn("root.view.content.b"));
    EXPECT_FALSE(drawn("root.view.content.c")) << "wholly below the view";
    // The view is drawn after its content.
    const auto& list = renderer.drawnWidgets;
    EXPECT_GT(std::find(list.begin(), list.end(), &view()) - list.begin(),
              std::find(list.begin(), list.end(), &widget("root.view.content.b")) - list.begin());

    // Content outside the view is not hit.
    GuiContext::WidgetList hit;
    gui().widgetsAt(vec2(50, 120), hit);
    EXPECT_TRUE(
        std::none_of(hit.begin(), hit.end(), [&](const auto& w) { return w.get() == &widget("root.view.content.b"); }));
    gui().widgetsAt(vec2(50, 80), hit);
    EXPECT_FALSE(
        std::none_of(hit.begin(), hit.end(), [&](const auto& w) { return w.get() == &widget("root.view.content.b"); }));
}

} // namespace
} // namespace zq::wendel::widgets
