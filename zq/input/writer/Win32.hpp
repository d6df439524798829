#pragma once
// Turns the messages of a native window into keyboard and mouse records on
// an input channel. Installed as the window's message hook.

#include "platform/win32/Types.hpp"
#include "zq/input/Input.hpp"

#include <memory>

namespace zq::input::writer {

class Win32InputWriter {
public:
    Win32InputWriter(std::shared_ptr<InputChannel> channel, bool relativeMouse);
    virtual ~Win32InputWriter() = default;

    // The hook: true lets the window go on with its own handling; false
    // (only for a pointer move that writes nothing) ends the message with
    // the result word.
    virtual bool onMessage(win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam,
                           win32::LRESULT& result);

    std::shared_ptr<InputChannel> channel;
    bool relativeMouse = false;
    vec2i mousePos{0, 0};
    vec2i lastMousePos{0, 0};

private:
    bool onMouseMove(win32::HWND window, win32::LPARAM lParam, win32::LRESULT& result);
};

// The modifier mask from the keyboard state of the message being handled.
std::uint32_t currentModifiers();
// The key symbol of a key message; false (symbol VoidSymbol) for an
// auto-repeated press.
bool translateKey(std::uint32_t virtualKey, win32::LPARAM lParam, bool down, KeySym& keySym);
void writeKeyboardInput(InputChannel* channel, KeySym keySym, bool down, win32::WPARAM wParam, win32::LPARAM lParam);
void writeMouseMove(InputChannel* channel, std::int32_t x, std::int32_t y, std::int32_t moveX, std::int32_t moveY,
                    std::int32_t screenX, std::int32_t screenY);
void writeButtonDown(InputChannel* channel, MouseInput::Button button);
void writeButtonUp(InputChannel* channel, MouseInput::Button button);
// One press record per whole notch of 120; the rest is dropped.
void writeWheel(InputChannel* channel, std::int32_t delta, MouseInput::Button negative, MouseInput::Button positive);

} // namespace zq::input::writer
