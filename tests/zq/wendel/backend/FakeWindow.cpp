/*
 * Keeps a window's state in fields instead of opening one. Creation, destruction, sizing, title
 * changes, updates and GL requests pass through record, which feeds both the window's own events
 * list and the RecordingGL log, so a test can check window and drawing calls on one timeline.
 * Decorations, position and cursor changes leave no event. Sizes set before create wait in width_
 * and height_; afterwards they go through resized to the client size and the handler.
 */
#include "tests/zq/wendel/backend/FakeWindow.hpp"

#include "tests/zq/wendel/backend/RecordingGL.hpp"

#include <climits>

namespace zq::test {

void FakeWindow::record(const std::string& event) {
    events.push_back(event);
    RecordingGL::note("window." + event);
}

FakeWindow::FakeWindow() {
    closeHandler = [this] { closeHandlerCalled = true; };
}

FakeWindow::~FakeWindow() {
    // The base destructor must not reach the native window.
    created_ = false;
}

FakeWindow& FakeWindow::create() {
    record("create");
    created_ = true;
    visible_ = true;
    clientWidth = width_;
    clientHeight = height_;
    // As the stand-in, a window without a position opens at (0, 0).
    if (position_.x == INT_MIN) position_ = zq::numra::core::vec2i(0, 0);
    return *this;
}

FakeWindow& FakeWindow::destroy() {
    record("destroy");
    created_ = false;
    return *this;
}

FakeWindow& FakeWindow::swapBuffers() {
    record("swapBuffers");
    return *this;
}

zq::brenn::GL FakeWindow::getGL() {
    record("getGL");
    return zq::brenn::GL(handle);
}

void FakeWindow::releaseGL() { record("releaseGL"); }

FakeWindow& FakeWindow::setWidth(std::int32_t value) {
    record("setWidth(" + std::to_string(value) + ")");
    width_ = value;
    // Only the width changes: setWidth(80) on a created window with client height 60 reports (80,
    // 60).
    if (created_) resized(value, clientHeight);
    return *this;
}

FakeWindow& FakeWindow::setHeight(std::int32_t value) {
    record("setHeight(" + std::to_string(value) + ")");
    height_ = value;
    if (created_) resized(clientWidth, value);
    return *this;
}

void FakeWindow::resized(std::int32_t width, std::int32_t height) {
    clientWidth = width;
    clientHeight = height;
    if (resizeHandler_) resizeHandler_(width, height);
}

std::string FakeWindow::title() const { return title_; }

FakeWindow& FakeWindow::setTitle(const std::string& title) {
    record("setTitle(" + title + ")");
    title_ = title;
    return *this;
}

FakeWindow& FakeWindow::setDecorations(bool on) {
    decorations_ = on;
    return *this;
}

FakeWindow& FakeWindow::setPosition(zq::numra::core::vec2i position) {
    position_ = position;
    return *this;
}

zq::numra::core::vec2i FakeWindow::position() const { return position_; }

FakeWindow& FakeWindow::showCursor(bool show) {
    cursorVisible_ = show;
    return *this;
}

FakeWindow& FakeWindow::update() {
    record("update");
    std::vector<Message> messages;
    // Taking the queue first lets a hook or handler append to pending without disturbing this
    // loop; such messages wait for the next update.
    messages.swap(pending);
    for (const Message& m : messages) {
        win32::LRESULT result = 0;
        // A hook that returns false has consumed the message, and its result is dropped.
        if (messageHook && !messageHook(hwnd, m.message, m.wParam, m.lParam, result)) continue;
        if (m.message == win32::WM_CLOSE && created_) {
            // Destroying first means closeHandler sees created_ already false, and a second close
            // request in the same batch does nothing.
            destroy();
            if (closeHandler) closeHandler();
        }
    }
    return *this;
}

} // namespace zq::test
