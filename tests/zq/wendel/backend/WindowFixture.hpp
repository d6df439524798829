#pragma once
// Top-level windows over fake native windows and a recording OpenGL
// layer: every window a widget opens is a FakeWindow kept here, the GUI
// draws through the real OpenGL renderer, and GL calls and window events
// land in one log.

#include <memory>
#include <vector>

#include "tests/zq/wendel/backend/FakeWindow.hpp"
#include "tests/zq/wendel/backend/RecordingGL.hpp"
#include "tests/zq/wendel/widgets/GuiFixture.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"

namespace zq::wendel::test {

class WindowFixture : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        backend::gl::setWindowFactory([this] {
            auto window = std::make_unique<zq::test::FakeWindow>();
            windows.push_back(window.get());
            return window;
        });
        renderer = std::make_unique<backend::gl::Renderer>();
    }
    void TearDown() override {
        resetGui(); // closes the windows while the recording layer still stands
        renderer.reset();
        backend::gl::resetWindowFactory();
        GuiFixture::TearDown();
    }

    // A whole GUI frame with its render pass.
    void renderedFrame() {
        frame();
        gui().render(*renderer);
    }

    zq::test::FakeWindow& window(std::size_t index = 0) {
        if (index >= windows.size()) throw std::runtime_error("no such window");
        return *windows[index];
    }

    zq::test::RecordingGL gl;
    std::vector<zq::test::FakeWindow*> windows;
    std::unique_ptr<backend::gl::Renderer> renderer;
};

} // namespace zq::wendel::test
