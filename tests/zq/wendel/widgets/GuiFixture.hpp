#pragma once
// A fresh GUI context with every widget type registered, a config parsed
// from text, GUI frames, and input records written into the context's
// channel as a window would write them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "zq/input/Input.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/Context.hpp"
#include "zq/wendel/Layout.hpp"
#include "zq/wendel/Wendel.hpp"
#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"
#include "zq/wendel/widgets/all.hpp"

namespace zq::wendel::test {

// initWendel(), and back what tests of the factory and layout modules,
// which empty their tables, may have taken away.
inline void initWendelForTest() {
    initWendel();
    if (layoutFactories().empty()) registerLayouts();
    if (!isWidgetType("Dummy")) registerWidget<Dummy>("Dummy");
    widgets::initWidgets();
    backend::gl::initGLWidgets();
}

class GuiFixture : public ::testing::Test {
protected:
    using MouseInput = zq::input::MouseInput;
    using vec2i = zq::numra::core::vec2i;

    void SetUp() override {
        resetGui();
        initWendelForTest();
    }
    void TearDown() override { resetGui(); }

    // The tree is built from it by the next frame.
    void useConfig(std::string_view text) {
        config = parseConfig(text, "test.cfg");
        ASSERT_NE(config, nullptr);
    }
    // One GUI frame: queued input reaches the widgets, then the frame ends
    // with the layout passes.
    void frame() {
        gui().begin(config);
        gui().end();
    }

    // The widget at a dotted path from the root; fails the test when missing.
    template <typename W = IWidget>
    W& widget(std::string_view path) {
        IWidget* found = gui().treeRoot() ? gui().treeRoot()->findWidget(path) : nullptr;
        auto* typed = dynamic_cast<W*>(found);
        if (!typed) throw std::runtime_error("no widget of the expected class at " + std::string(path));
        return *typed;
    }

    void move(int x, int y) {
        MouseInput m;
        m.type = MouseInput::Type::Move;
        m.position = vec2i(x, y);
        m.move = vec2i(x - last.x, y - last.y);
        m.global = vec2i(x + screenOrigin.x, y + screenOrigin.y);
        last = m.position;
        gui().inputChannel()->write(m);
    }
    void button(MouseInput::Button which, bool down) {
        MouseInput m;
        m.type = down ? MouseInput::Type::ButtonDown : MouseInput::Type::ButtonUp;
        m.buttons = which;
        m.position = last;
        m.global = vec2i(last.x + screenOrigin.x, last.y + screenOrigin.y);
        gui().inputChannel()->write(m);
    }
    void press(MouseInput::Button which = MouseInput::Button::Left) { button(which, true); }
    void release(MouseInput::Button which = MouseInput::Button::Left) { button(which, false); }

    std::shared_ptr<Config> config;
    vec2i last{0, 0};
    // Where the client area's origin lies on the screen (global positions).
    vec2i screenOrigin{0, 0};
};

} // namespace zq::wendel::test
