#pragma once
// A native window for unit tests of the top-level window widgets: a
// GLWindow that opens nothing. Sizes, title, position and pointer
// visibility are plain fields; getGL hands out a GL value over its own
// handle (pair it with RecordingGL); update delivers the queued messages
// through the message hook first, then as the real window would: a close
// request the hook lets through destroys the window and calls closeHandler.
// A size set on the created window reaches the resize handler at once.

#include "zq/brenn/backend/Native.hpp"

#include <string>
#include <vector>

namespace zq::test {

class FakeWindow : public zq::brenn::backend::GLWindow {
public:
    struct Message {
        win32::UINT message;
        win32::WPARAM wParam;
        win32::LPARAM lParam;
    };

    FakeWindow();
    ~FakeWindow() override;

    FakeWindow& create() override;
    FakeWindow& destroy() override;
    FakeWindow& swapBuffers() override;
    zq::brenn::GL getGL() override;
    void releaseGL() override;
    FakeWindow& setWidth(std::int32_t value) override;
    FakeWindow& setHeight(std::int32_t value) override;
    std::string title() const override;
    FakeWindow& setTitle(const std::string& title) override;
    FakeWindow& setDecorations(bool on) override;
    FakeWindow& setPosition(zq::numra::core::vec2i position) override;
    zq::numra::core::vec2i position() const override;
    FakeWindow& showCursor(bool show) override;
    FakeWindow& update() override;
    void applyGeometry() override {}

    bool cursorShown() const { return cursorVisible_; }
    // The new client size, reported to the resize handler as the real
    // window reports its size messages.
    void resized(std::int32_t width, std::int32_t height);
    // Appends to events and, as "window.<event>", to a recording GL log.
    void record(const std::string& event);

    // Messages the next update delivers.
    std::vector<Message> pending;
    // What happened, in order: "create", "setWidth(80)", "update",
    // "swapBuffers", "destroy", "getGL", "releaseGL", …
    std::vector<std::string> events;
    std::shared_ptr<zq::brenn::GLHandle> handle = std::make_shared<zq::brenn::GLHandle>();
    // Whether closeHandler was called.
    bool closeHandlerCalled = false;
};

} // namespace zq::test
