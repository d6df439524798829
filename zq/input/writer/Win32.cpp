/*
 * Turns window messages for keys, buttons, wheel and pointer moves into records on an
 * InputChannel. Keys pass through translateKey, which stops auto-repeats and finds the symbol,
 * then writeKeyboardInput, which adds modifiers and the character; buttons and wheel notches end
 * in writeButton, and moves go through onMouseMove. In relative mode the pointer is put back to
 * the client centre after each reported move, and the position accumulates the offsets instead of
 * following the cursor. With a null channel the write functions do nothing.
 */
#include "zq/input/writer/Win32.hpp"

#include "platform/win32/Api.hpp"

namespace zq::input::writer {

using namespace win32;

namespace {

KeySym keySymOf(std::uint32_t code) { return static_cast<KeySym>(code); }

// Centre of the client area, as the pointer is put back to in relative mode.
vec2i clientCentre(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    // Rounds a half up: a client width of 801 gives 401, one of 800 gives 400.
    return vec2i((rect.right + 1) / 2, (rect.bottom + 1) / 2);
}

// The key symbols of keys that have one of their own; 0 for the others.
std::uint32_t specialKeySym(std::uint32_t vk, LPARAM lParam) {
    // The right Ctrl and Alt and the keypad Enter share a virtual key with their counterparts;
    // only the extended bit tells them apart.
    bool extended = (lParam & KF_EXTENDED_BIT) != 0;
    // Digits and function keys are consecutive in both numberings, so an offset is enough: VK_F5
    // gives 0xFFBE + 4 = 0xFFC2.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return 0xFFB0 + (vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F15) return 0xFFBE + (vk - VK_F1);
    switch (vk) {
    case VK_BACK: return 0xFF08;
    case VK_TAB: return 0xFF09;
    case VK_RETURN: return extended ? 0xFF8D : 0xFF0D;
    case VK_SHIFT: {
        // Both Shift keys arrive as VK_SHIFT, so the scan code decides; one that does not match
        // the right key counts as left.
        auto scan = static_cast<std::uint32_t>((lParam >> 16) & 0x1FF);
        return scan == MapVirtualKeyA(VK_RSHIFT, MAPVK_VK_TO_VSC) ? 0xFFE2 : 0xFFE1;
    }
    case VK_CONTROL: return extended ? 0xFFE4 : 0xFFE3;
    case VK_MENU: return extended ? 0xFFEA : 0xFFE9;
    case VK_ESCAPE: return 0xFF1B;
    case VK_SPACE: return 0x20;
    case VK_PRIOR: return 0xFF55;
    case VK_NEXT: return 0xFF56;
    case VK_END: return 0xFF57;
    case VK_HOME: return 0xFF50;
    case VK_LEFT: return 0xFF51;
    case VK_UP: return 0xFF52;
    case VK_RIGHT: return 0xFF53;
    case VK_DOWN: return 0xFF54;
    case VK_INSERT: return 0xFF63;
    case VK_DELETE: return 0xFFFF;
    case VK_MULTIPLY: return 0xFFAA;
    case VK_ADD: return 0xFFAB;
    case VK_SUBTRACT: return 0xFFAD;
    case VK_DECIMAL: return 0xFFAE;
    case VK_DIVIDE: return 0xFFAF;
    default: return 0;
    }
}

// The first code point of n UTF-16 units; 0xFFFF when they do not decode.
char32_t firstCodePoint(const char16_t* units, int n) {
    char32_t first = units[0];
    if (first < 0xD800 || first > 0xDFFF) return first;
    // A surrogate pair carries ten bits in each unit: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
    // 0x1F600.
    if (first <= 0xDBFF && n >= 2 && units[1] >= 0xDC00 && units[1] <= 0xDFFF)
        return 0x10000 + ((first - 0xD800) << 10) + (units[1] - 0xDC00);
    return 0xFFFF; // a lone surrogate gives no character
}

} // namespace

Win32InputWriter::Win32InputWriter(std::shared_ptr<InputChannel> channel, bool relativeMouse)
    : channel(std::move(channel)),
      relativeMouse(relativeMouse) {}

bool Win32InputWriter::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    using Button = MouseInput::Button;
    InputChannel* out = channel.get();
    auto buttonDown = [&](Button b) {
        // Capture keeps moves and the release coming to this window when the pointer leaves it
        // with the button held.
        SetCapture(window);
        writeButtonDown(out, b);
    };
    auto buttonUp = [&](Button b) {
        // Relative mode keeps the capture after the release.
        if (!relativeMouse) ReleaseCapture();
        writeButtonUp(out, b);
    };
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        KeySym keySym = KeySym::VoidSymbol;
        // An auto-repeated press writes no record and leaves result untouched, but the window
        // still handles the message.
        if (!translateKey(static_cast<std::uint32_t>(wParam & 0xFFFF), lParam, down, keySym)) return true;
        writeKeyboardInput(out, keySym, down, wParam, lParam);
        break;
    }
    case WM_LBUTTONDOWN: buttonDown(Button::Left); break;
    case WM_MBUTTONDOWN: buttonDown(Button::Middle); break;
    case WM_RBUTTONDOWN: buttonDown(Button::Right); break;
    case WM_LBUTTONUP: buttonUp(Button::Left); break;
    case WM_MBUTTONUP: buttonUp(Button::Middle); break;
    case WM_RBUTTONUP: buttonUp(Button::Right); break;
    case WM_MOUSEMOVE: return onMouseMove(window, lParam, result);
    // The button for negative deltas comes first, the one for positive deltas second.
    case WM_MOUSEWHEEL: writeWheel(out, signedHiWord(wParam), Button::WheelDown, Button::WheelUp); break;
    default: return true;
    }
    result = 0;
    return true;
}

bool Win32InputWriter::onMouseMove(HWND window, LPARAM lParam, LRESULT& result) {
    // The coordinates are signed because a captured pointer can be left of or above the client
    // area.
    vec2i at(signedLoWord(lParam), signedHiWord(lParam));
    vec2i move = at;
    // Relative mode measures from the centre the pointer was put back to, absolute mode from the
    // last reported position.
    move -= relativeMouse ? clientCentre(window) : lastMousePos;
    // SetCursorPos below causes another move message, at the centre. It ends here with a zero
    // move; otherwise each put-back would write an empty record and trigger the next one.
    if (move.x == 0 && move.y == 0) {
        result = 0;
        return false;
    }
    mousePos = relativeMouse ? lastMousePos : at;
    // With the centre at (400, 300), a pointer at (405, 298) moves by (5, -2), taking a last
    // position of (10, 10) to (15, 8). Nothing clamps the sum to the client area.
    if (relativeMouse) mousePos += move;
    POINT screen{};
    // Read before the pointer is put back, so the record holds where it went and not the centre.
    GetCursorPos(&screen);
    writeMouseMove(channel.get(), mousePos.x, mousePos.y, move.x, move.y, screen.x, screen.y);
    lastMousePos = mousePos;
    if (relativeMouse) {
        vec2i centre = clientCentre(window);
        POINT p{centre.x, centre.y};
        ClientToScreen(window, &p);
        SetCursorPos(p.x, p.y);
    }
    result = 0;
    return true;
}

std::uint32_t currentModifiers() {
    BYTE state[256] = {};
    if (!GetKeyboardState(state)) return 0;
    using M = KeyboardInput::Modifiers;
    std::uint32_t mask = 0;
    // The high bit of a state byte means the key is held; the low bit, used for the two locks,
    // means it is toggled on.
    if (state[VK_LSHIFT] & 0x80) mask |= M::LShift;
    if (state[VK_RSHIFT] & 0x80) mask |= M::RShift;
    if (state[VK_LCONTROL] & 0x80) mask |= M::LCtrl;
    if (state[VK_RCONTROL] & 0x80) mask |= M::RCtrl;
    if (state[VK_LMENU] & 0x80) mask |= M::LAlt;
    if (state[VK_RMENU] & 0x80) mask |= M::RAlt;
    if (state[VK_NUMLOCK] & 0x01) mask |= M::NumLock;
    if (state[VK_CAPITAL] & 0x01) mask |= M::CapsLock;
    return mask;
}

bool translateKey(std::uint32_t virtualKey, LPARAM lParam, bool down, KeySym& keySym) {
    keySym = KeySym::VoidSymbol;
    // The previous-state bit is also set on releases, so it marks a repeat only together with
    // down.
    if (down && (lParam & KF_PREVIOUS_DOWN)) return false;
    if (std::uint32_t special = specialKeySym(virtualKey, lParam)) {
        keySym = keySymOf(special);
        return true;
    }
    // The mask drops the dead-key flag in the top bit. It also leaves the high word zero, which
    // makes CharLowerA treat its argument as a single character instead of a string pointer; the A
    // key thus goes from 0x41 to 0x61.
    UINT character = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_CHAR) & 0xFFFF;
    auto lower = static_cast<std::uint32_t>(
        reinterpret_cast<std::uintptr_t>(CharLowerA(reinterpret_cast<char*>(static_cast<std::uintptr_t>(character)))));
    // Other characters keep VoidSymbol, yet the key is still reported and may carry its character
    // in the unicode field.
    if (lower >= 0x20 && lower <= 0x7F) keySym = keySymOf(lower);
    return true;
}

void writeKeyboardInput(InputChannel* channel, KeySym keySym, bool down, WPARAM wParam, LPARAM lParam) {
    if (!channel) return;
    KeyboardInput record;
    record.modifiers = currentModifiers();
    record.type = down ? KeyboardInput::Type::Down : KeyboardInput::Type::Up;
    record.keySym = keySym;
    BYTE state[256] = {};
    GetKeyboardState(state);
    char16_t units[2] = {0xFFFF, 0xFFFF};
    int n = ToUnicodeEx(static_cast<UINT>(wParam & 0xFFFF), static_cast<UINT>((lParam >> 16) & 0xFF), state, units, 2,
                        0, GetKeyboardLayout(0));
    // A dead key gives a negative count and an untranslated key 0; both leave unicode at 0xFFFF.
    if (n >= 1) record.unicode = firstCodePoint(units, n);
    channel->write(record);
}

void writeMouseMove(InputChannel* channel, std::int32_t x, std::int32_t y, std::int32_t moveX, std::int32_t moveY,
                    std::int32_t screenX, std::int32_t screenY) {
    if (!channel) return;
    MouseInput record;
    record.position = vec2i(x, y);
    record.move = vec2i(moveX, moveY);
    record.global = vec2i(screenX, screenY);
    record.type = MouseInput::Type::Move;
    channel->write(record);
}

namespace {
// Position, move and global stay 0 in these records, so a reader must take the pointer's place
// from the last movement record.
void writeButton(InputChannel* channel, MouseInput::Button button, MouseInput::Type type) {
    if (!channel) return;
    MouseInput record;
    record.buttons = button;
    record.type = type;
    channel->write(record);
}
} // namespace

void writeButtonDown(InputChannel* channel, MouseInput::Button button) {
    writeButton(channel, button, MouseInput::Type::ButtonDown);
}

void writeButtonUp(InputChannel* channel, MouseInput::Button button) {
    writeButton(channel, button, MouseInput::Type::ButtonUp);
}

void writeWheel(InputChannel* channel, std::int32_t delta, MouseInput::Button negative, MouseInput::Button positive) {
    // A notch is a press with no release after it: a delta of 300 writes two presses and leaves
    // 60.
    for (; delta >= 120; delta -= 120) writeButton(channel, positive, MouseInput::Type::ButtonDown);
    for (; delta <= -120; delta += 120) writeButton(channel, negative, MouseInput::Type::ButtonDown);
}

} // namespace zq::input::writer
