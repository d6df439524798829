#pragma once
// The Xlib-backed table of the Win32 services (User32.cpp, Keyboard.cpp,
// Gdi.cpp), and the keyboard bookkeeping the message queue shares.

#include "platform/win32/Api.hpp"

namespace win32 {

class NativeApi final : public Api {
public:
    ZQ_WIN32_SERVICES(ZQ_WIN32_DECLARE_OVERRIDE)
};

namespace keyboard {

// The virtual key, scan code and extended flag of an X key code in the
// modifier state of its event.
struct KeyCode {
    UINT vk = 0;
    UINT scanCode = 0;
    bool extended = false;
};
KeyCode describe(unsigned xKeyCode, unsigned xState);

// Brings the keyboard state up to date with a key message being removed
// from the queue.
void noteKeyMessage(const MSG& msg);

// The server's keyboard mapping changed (a new layout): read it again
// before the next key is described.
void mappingChanged();

// Marks every key up; the lock toggles stay.
void releaseAllKeys();

} // namespace keyboard
} // namespace win32
