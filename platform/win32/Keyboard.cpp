// The Win32 keyboard services over the X keyboard: virtual keys and scan
// codes from X key codes and key symbols, the thread's keyboard state as of
// the last key message removed from the queue, and characters from the
// key symbols of the active layout.

#include "platform/win32/Display.hpp"
#include "platform/win32/NativeApi.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <cstring>

namespace win32 {
namespace {

std::array<BYTE, 256> keyState{};
int layoutTag;

UINT vkOfKeySym(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) return static_cast<UINT>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z) return static_cast<UINT>('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9) return static_cast<UINT>('0' + (sym - XK_0));
    if (sym >= XK_F1 && sym <= XK_F24) return VK_F1 + static_cast<UINT>(sym - XK_F1);
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return VK_NUMPAD0 + static_cast<UINT>(sym - XK_KP_0);
    switch (sym) {
    case XK_space: return VK_SPACE;
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Prior:
    case XK_KP_Prior: return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return VK_NEXT;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_KP_Begin:
    case XK_Clear: return VK_CLEAR;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Separator: return VK_SEPARATOR;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift: return VK_MENU;
    case XK_Super_L: return VK_LWIN;
    case XK_Super_R: return VK_RWIN;
    case XK_Menu: return VK_APPS;
    case XK_Pause: return VK_PAUSE;
    case XK_Print: return VK_SNAPSHOT;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Scroll_Lock: return VK_SCROLL;
    case XK_semicolon: return VK_OEM_1;
    case XK_equal: return VK_OEM_PLUS;
    case XK_comma: return VK_OEM_COMMA;
    case XK_minus: return VK_OEM_MINUS;
    case XK_period: return VK_OEM_PERIOD;
    case XK_slash: return VK_OEM_2;
    case XK_grave: return VK_OEM_3;
    case XK_bracketleft: return VK_OEM_4;
    case XK_backslash: return VK_OEM_5;
    case XK_bracketright: return VK_OEM_6;
    case XK_apostrophe: return VK_OEM_7;
    case XK_less: return VK_OEM_102;
    default: return 0;
    }
}

// PC scan codes of the keys whose evdev code is not their scan code; they
// all carry the extended bit, but Pause.
struct ExtendedKey {
    unsigned evdev;
    UINT scanCode;
    bool extended;
};
constexpr ExtendedKey extendedKeys[] = {
    {96, 0x1C, true},   {97, 0x1D, true},  {98, 0x35, true},  {99, 0x37, true},  {100, 0x38, true},
    {102, 0x47, true},  {103, 0x48, true}, {104, 0x49, true}, {105, 0x4B, true}, {106, 0x4D, true},
    {107, 0x4F, true},  {108, 0x50, true}, {109, 0x51, true}, {110, 0x52, true}, {111, 0x53, true},
    {119, 0x45, false}, {125, 0x5B, true}, {126, 0x5C, true}, {127, 0x5D, true},
};

KeySym symAt(unsigned keyCode, int level) {
    return xDisplay() ? XkbKeycodeToKeysym(xDisplay(), static_cast<KeyCode>(keyCode), 0, level) : NoSymbol;
}

// The modifier bit that Num Lock is mapped to, read once per connection.
unsigned numLockMask() {
    ::Display* display = xDisplay();
    if (!display) return 0;
    static ::Display* readFor = nullptr;
    static unsigned cached = 0;
    if (readFor == display) return cached;
    unsigned mask = 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    for (int m = 0; m < 8; ++m)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (numLock && map->modifiermap[m * map->max_keypermod + k] == numLock) mask |= 1u << m;
    XFreeModifiermap(map);
    readFor = display;
    cached = mask;
    return mask;
}

bool isKeypadDigit(KeySym sym) { return (sym >= XK_KP_0 && sym <= XK_KP_9) || sym == XK_KP_Decimal; }

// The X key code of a virtual key (the first one found), or 0.
unsigned keyCodeOfVk(UINT vk) {
    ::Display* display = xDisplay();
    if (!display) return 0;
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    for (int code = minCode; code <= maxCode; ++code) {
        KeySym base = symAt(static_cast<unsigned>(code), 0);
        KeySym shifted = symAt(static_cast<unsigned>(code), 1);
        if (vkOfKeySym(base) == vk) return static_cast<unsigned>(code);
        if (isKeypadDigit(shifted) && vkOfKeySym(shifted) == vk) return static_cast<unsigned>(code);
        if ((vk == VK_LSHIFT && base == XK_Shift_L) || (vk == VK_RSHIFT && base == XK_Shift_R) ||
            (vk == VK_LCONTROL && base == XK_Control_L) || (vk == VK_RCONTROL && base == XK_Control_R) ||
            (vk == VK_LMENU && base == XK_Alt_L) || (vk == VK_RMENU && base == XK_Alt_R))
            return static_cast<unsigned>(code);
    }
    return 0;
}

char32_t charOfKeySym(KeySym sym) {
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return static_cast<char32_t>(sym);
    if ((sym & 0xFF000000) == 0x01000000) return static_cast<char32_t>(sym & 0x00FFFFFF);
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<char32_t>('0' + (sym - XK_KP_0));
    switch (sym) {
    case XK_BackSpace: return 0x08;
    case XK_Tab:
    case XK_ISO_Left_Tab: return 0x09;
    case XK_Return:
    case XK_KP_Enter: return 0x0D;
    case XK_Escape: return 0x1B;
    case XK_KP_Space: return ' ';
    case XK_KP_Multiply: return '*';
    case XK_KP_Add: return '+';
    case XK_KP_Subtract: return '-';
    case XK_KP_Decimal: return '.';
    case XK_KP_Divide: return '/';
    case XK_KP_Equal: return '=';
    default: return 0;
    }
}

bool isLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xFE && c != 0xD7 && c != 0xF7);
}

char32_t toggleCase(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    return c;
}

void setKey(UINT vk, bool down) {
    keyState[vk] = static_cast<BYTE>(down ? (keyState[vk] | 0x80) : (keyState[vk] & ~0x80));
}

void setToggle(UINT vk, bool on) {
    keyState[vk] = static_cast<BYTE>(on ? (keyState[vk] | 0x01) : (keyState[vk] & ~0x01));
}

} // namespace

namespace keyboard {

KeyCode describe(unsigned xKeyCode, unsigned xState) {
    KeyCode key;
    KeySym base = symAt(xKeyCode, 0);
    KeySym shifted = symAt(xKeyCode, 1);
    key.vk = vkOfKeySym(base);
    if (isKeypadDigit(shifted) && (xState & numLockMask())) key.vk = vkOfKeySym(shifted);
    unsigned evdev = xKeyCode >= 8 ? xKeyCode - 8 : 0;
    key.scanCode = evdev < 0x59 ? evdev : 0;
    for (const ExtendedKey& e : extendedKeys)
        if (e.evdev == evdev) {
            key.scanCode = e.scanCode;
            key.extended = e.extended;
        }
    return key;
}

void noteKeyMessage(const MSG& msg) {
    bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    if (!down && msg.message != WM_KEYUP && msg.message != WM_SYSKEYUP) return;
    UINT vk = static_cast<UINT>(msg.wParam & 0xFF);
    bool extended = (msg.lParam & KF_EXTENDED_BIT) != 0;
    bool repeat = (msg.lParam & KF_PREVIOUS_DOWN) != 0;
    UINT scan = static_cast<UINT>((msg.lParam >> 16) & 0xFF);
    // The event's modifier state (the state before the event) brings the lock
    // toggles up to date with changes made while another window had the
    // keyboard. X switches a lock off only when its key is released, so for
    // the lock key's own messages, and while it is held, the toggle flipped
    // on its press stands.
    auto syncToggle = [&](UINT lockVk, unsigned mask) {
        if (vk != lockVk && !(keyState[lockVk] & 0x80)) setToggle(lockVk, (msg.xState & mask) != 0);
    };
    syncToggle(VK_CAPITAL, LockMask);
    syncToggle(VK_NUMLOCK, numLockMask());
    if (down && !repeat && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL)) keyState[vk] ^= 0x01;
    setKey(vk, down);
    auto sided = [&](UINT generic, UINT left, UINT right, bool isRight) {
        setKey(isRight ? right : left, down);
        setKey(generic, ((keyState[left] | keyState[right]) & 0x80) != 0);
    };
    if (vk == VK_SHIFT) sided(VK_SHIFT, VK_LSHIFT, VK_RSHIFT, scan == 0x36);
    if (vk == VK_CONTROL) sided(VK_CONTROL, VK_LCONTROL, VK_RCONTROL, extended);
    if (vk == VK_MENU) sided(VK_MENU, VK_LMENU, VK_RMENU, extended);
}

void releaseAllKeys() {
    for (BYTE& b : keyState) b = static_cast<BYTE>(b & 0x01);
}

} // namespace keyboard

BOOL NativeApi::GetKeyboardState(BYTE* state) {
    if (!state) return 0;
    std::memcpy(state, keyState.data(), keyState.size());
    return 1;
}

UINT NativeApi::MapVirtualKeyA(UINT code, UINT mapType) {
    if (mapType == MAPVK_VK_TO_VSC) {
        if (code == VK_SHIFT) code = VK_LSHIFT;
        unsigned keyCode = keyCodeOfVk(code);
        return keyCode ? keyboard::describe(keyCode, 0).scanCode : 0;
    }
    if (mapType == MAPVK_VSC_TO_VK) {
        ::Display* display = xDisplay();
        if (!display) return 0;
        int minCode = 0, maxCode = 0;
        XDisplayKeycodes(display, &minCode, &maxCode);
        for (int c = minCode; c <= maxCode; ++c) {
            keyboard::KeyCode key = keyboard::describe(static_cast<unsigned>(c), 0);
            if (key.scanCode == code && !key.extended && key.vk) return key.vk;
        }
        return 0;
    }
    if (mapType == MAPVK_VK_TO_CHAR) {
        unsigned keyCode = keyCodeOfVk(code);
        if (!keyCode) return 0;
        char32_t c = charOfKeySym(symAt(keyCode, 0));
        if (code >= VK_NUMPAD0 && code <= VK_NUMPAD9) c = U'0' + (code - VK_NUMPAD0);
        if (c >= 'a' && c <= 'z') c -= 0x20; // letters map to their capital
        return c <= 0xFFFF ? static_cast<UINT>(c) : 0;
    }
    return 0;
}

// With the high bits of the pointer zero, the low 16 bits are one character
// to lower-case; otherwise the zero-terminated text is lower-cased in place.
char* NativeApi::CharLowerA(char* text) {
    auto value = reinterpret_cast<std::uintptr_t>(text);
    if (value <= 0xFFFF) {
        auto c = static_cast<char32_t>(value & 0xFF);
        if (isLetter(c) && toggleCase(c) > c) c = toggleCase(c);
        return reinterpret_cast<char*>(static_cast<std::uintptr_t>(c));
    }
    for (char* p = text; *p; ++p) {
        auto c = static_cast<char32_t>(static_cast<unsigned char>(*p));
        if (isLetter(c) && toggleCase(c) > c) *p = static_cast<char>(toggleCase(c));
    }
    return text;
}

HKL NativeApi::GetKeyboardLayout(DWORD) { return reinterpret_cast<HKL>(&layoutTag); }

int NativeApi::ToUnicodeEx(UINT vk, UINT, const BYTE* state, char16_t* buffer, int size, UINT, HKL) {
    if (!state || !buffer || size <= 0) return 0;
    unsigned keyCode = keyCodeOfVk(vk);
    if (!keyCode) return 0;
    bool shift = (state[VK_SHIFT] | state[VK_LSHIFT] | state[VK_RSHIFT]) & 0x80;
    bool ctrl = (state[VK_CONTROL] | state[VK_LCONTROL] | state[VK_RCONTROL]) & 0x80;
    bool alt = (state[VK_MENU] | state[VK_LMENU] | state[VK_RMENU]) & 0x80;
    bool caps = state[VK_CAPITAL] & 0x01;
    bool numLock = state[VK_NUMLOCK] & 0x01;
    KeySym base = symAt(keyCode, 0);
    KeySym shifted = symAt(keyCode, 1);
    KeySym sym = shift ? shifted : base;
    if (isKeypadDigit(shifted)) sym = (numLock != shift) ? shifted : base;
    if (sym == NoSymbol) sym = base;
    char32_t c = charOfKeySym(sym);
    if (caps && isLetter(c)) c = toggleCase(c);
    if (ctrl && !alt) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            c &= 0x1F;
        else if (c != ' ' && c >= 0x20)
            c = 0;
    }
    if (c == 0) return 0;
    if (c <= 0xFFFF) {
        buffer[0] = static_cast<char16_t>(c);
        return 1;
    }
    if (size < 2) return 0;
    c -= 0x10000;
    buffer[0] = static_cast<char16_t>(0xD800 + (c >> 10));
    buffer[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    return 2;
}

} // namespace win32
