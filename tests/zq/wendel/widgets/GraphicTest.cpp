// Graphic: its shape is drawn moved by renderOffset and grown by
// renderOversize.

#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "tests/zq/wendel/widgets/GuiFixture.hpp"
#include "zq/wendel/widgets/Graphic.hpp"

#include <gtest/gtest.h>

namespace zq::wendel::widgets {
namespace {

// Draws a Graphic into a recording renderer and compares the rectangle that arrives with the
// expected one. Position and size are set directly on the widget, so the drawing case needs no
// layout pass. A second test reads the same two settings back by property name.
class Graphics : public test::GuiFixture {};

TEST_F(Graphics, ShapeIsDrawnWithOffsetAndOversize) {
    struct Case {
        const char* config;
        Rect drawn; // the frame is (10, 10) to (30, 20)
    };
    // The growth goes to the right and bottom only: offset -2 moves the frame to (8, 8)-(28, 18),
    // then oversize 4 stretches it to (32, 22). An offset of minus half the oversize therefore
    // keeps the shape centred on its frame.
    const Case cases[] = {
        {"", makeRect(vec2(10, 10), vec2(30, 20))},
        {"renderOversize = 4 4; renderOffset = -2 -2;", makeRect(vec2(8, 8), vec2(32, 22))},
        {"renderOffset = 3 0;", makeRect(vec2(13, 10), vec2(33, 20))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        auto graphic = std::make_shared<Graphic>();
        graphic->applyConfig(c.config);
        graphic->globalOffset(vec2(10, 10));
        graphic->overrideSizeForFrame(vec2(20, 10));
        // A new renderer for each case keeps the rectangle count at one.
        test::RecordingRenderer renderer;
        RenderEvent event(&renderer);
        graphic->handleEventInTree(event);
        ASSERT_EQ(renderer.rects.size(), 1u);
        EXPECT_EQ(renderer.rects[0].rect.min, c.drawn.min);
        EXPECT_EQ(renderer.rects[0].rect.max, c.drawn.max);
    }
}

TEST_F(Graphics, PropertiesReadBack) {
    auto graphic = std::make_shared<Graphic>();
    EXPECT_EQ(graphic->renderOversize(), vec2(0, 0));
    EXPECT_EQ(graphic->renderOffset(), vec2(0, 0));
    graphic->applyConfig("renderOversize = 1.5 2; renderOffset = -1 -0.5;");
    const Property* property = nullptr;
    IPropertySupport* owner = nullptr;
    ASSERT_TRUE(graphic->findProperty("renderOversize", property, owner));
    // The getter is bound to the owner that findProperty reports, so both results of the lookup
    // are needed to read a value.
    EXPECT_EQ(property->getter<vec2>(*owner)(), vec2(1.5f, 2));
    ASSERT_TRUE(graphic->findProperty("renderOffset", property, owner));
    EXPECT_EQ(property->getter<vec2>(*owner)(), vec2(-1, -0.5f));
}

} // namespace
} // namespace zq::wendel::widgets
