// The Win32 keyboard services over the X keyboard: virtual keys and scan
// codes from X key codes and the active layout, the thread's keyboard state
// as of the last key message removed from the queue, and characters from
// the layout's key symbols at every level.

#include "platform/win32/Display.hpp"
#include "platform/win32/NativeApi.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstring>
#include <vector>

namespace win32 {
namespace {

std::array<BYTE, 256> keyState{};
unsigned keyGroup = 0; // the XKB group of the last key message
int layoutTag;

// The virtual key of a key symbol that has a key of its own (not a
// character key); 0 for the others.
UINT vkOfSpecialKeySym(KeySym sym) {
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
    default: return 0;
    }
}

// The punctuation keys of a US keyboard: their two symbols, virtual key and
// evdev key code (their place on the keyboard).
struct OemKey {
    KeySym unshifted;
    KeySym shifted;
    UINT vk;
    unsigned evdev;
};
constexpr OemKey oemKeys[] = {
    {XK_semicolon, XK_colon, VK_OEM_1, 39},     {XK_equal, XK_plus, VK_OEM_PLUS, 13},
    {XK_comma, XK_less, VK_OEM_COMMA, 51},      {XK_minus, XK_underscore, VK_OEM_MINUS, 12},
    {XK_period, XK_greater, VK_OEM_PERIOD, 52}, {XK_slash, XK_question, VK_OEM_2, 53},
    {XK_grave, XK_asciitilde, VK_OEM_3, 41},    {XK_bracketleft, XK_braceleft, VK_OEM_4, 26},
    {XK_backslash, XK_bar, VK_OEM_5, 43},       {XK_bracketright, XK_braceright, VK_OEM_6, 27},
    {XK_apostrophe, XK_quotedbl, VK_OEM_7, 40}, {XK_less, XK_greater, VK_OEM_102, 86},
};
// Unassigned virtual keys for character keys that find no other one.
constexpr UINT spareVks[] = {0xDF, 0xE1, 0xE3, 0xE4, 0x92, 0x93, 0x94, 0x95, 0x96, 0xE9, 0xEA,
                             0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5};

bool isDeadKey(KeySym sym) { return sym >= 0xFE50 && sym <= 0xFE93; }

// The character a dead key shows when typed on its own; 0 when none.
char32_t spacingCharOfDeadKey(KeySym sym) {
    switch (sym) {
    case XK_dead_grave: return U'`';
    case XK_dead_acute: return 0xB4;
    case XK_dead_circumflex: return U'^';
    case XK_dead_tilde: return U'~';
    case XK_dead_macron: return 0xAF;
    case XK_dead_breve: return 0x2D8;
    case XK_dead_abovedot: return 0x2D9;
    case XK_dead_diaeresis: return 0xA8;
    case XK_dead_abovering: return 0x2DA;
    case XK_dead_doubleacute: return 0x2DD;
    case XK_dead_caron: return 0x2C7;
    case XK_dead_cedilla: return 0xB8;
    case XK_dead_ogonek: return 0x2DB;
    default: return 0;
    }
}

// The character of a key symbol; 0 when it has none. Of the keys without
// a character of their own only those that type one on Windows give it.
char32_t charOfKeySym(KeySym sym) {
    if (sym >= 0xFF00 && sym <= 0xFFFF) {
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
        case XK_KP_Separator: return ',';
        case XK_KP_Divide: return '/';
        case XK_KP_Equal: return '=';
        default: return 0;
        }
    }
    if (isDeadKey(sym)) return 0;
    return xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(sym));
}

bool isKeypadDigit(KeySym sym) { return (sym >= XK_KP_0 && sym <= XK_KP_9) || sym == XK_KP_Decimal; }

// The keyboard mapping of the connection, read from the server when it is
// first needed and again after every change (a new layout, another group):
// key symbols per level, and the virtual key given to every key code.
struct Layout {
    unsigned connection = 0; // xConnectionNumber() it was read on
    XkbDescPtr desc = nullptr;
    bool stale = true;
    unsigned group = 0;
    std::array<UINT, 256> vk{};
    unsigned numLockMask = 0;
    unsigned level3Mask = 0; // the modifier AltGr sets; 0 where there is none
};
Layout layout;

KeySym symAt(const Layout& l, unsigned keyCode, unsigned group, int level) {
    XkbDescPtr d = l.desc;
    if (!d || keyCode < d->min_key_code || keyCode > d->max_key_code) return NoSymbol;
    int groups = XkbKeyNumGroups(d, keyCode);
    if (groups == 0) return NoSymbol;
    if (group >= static_cast<unsigned>(groups)) group = 0;
    if (level >= XkbKeyGroupWidth(d, keyCode, group)) return NoSymbol;
    return XkbKeySymEntry(d, keyCode, level, group);
}

unsigned modifiersOfKeySym(const Layout& l, KeySym sym) {
    unsigned mask = 0;
    for (int code = l.desc->min_key_code; code <= l.desc->max_key_code; ++code)
        for (int level = 0; level < 2; ++level)
            if (symAt(l, static_cast<unsigned>(code), 0, level) == sym) mask |= l.desc->map->modmap[code];
    return mask;
}

// Virtual keys as the layout's own keyboard driver would give them: keys
// with a function by their symbol, letter keys by their letter, digit keys
// by their digit, punctuation keys by their US symbol, else by their place
// on a US keyboard, else a spare one; no two character keys share one.
void assignVirtualKeys(Layout& l) {
    l.vk.fill(0);
    std::array<bool, 256> taken{};
    std::vector<unsigned> characterKeys;
    for (int code = l.desc->min_key_code; code <= l.desc->max_key_code && code < 256; ++code) {
        auto c = static_cast<unsigned>(code);
        KeySym base = symAt(l, c, l.group, 0);
        if (UINT vk = vkOfSpecialKeySym(base)) {
            l.vk[c] = vk;
        } else if (base != NoSymbol || symAt(l, c, l.group, 1) != NoSymbol) {
            characterKeys.push_back(c);
        }
    }
    auto give = [&](unsigned code, UINT vk) {
        if (l.vk[code] || !vk || taken[vk]) return;
        l.vk[code] = vk;
        taken[vk] = true;
    };
    auto letterOrDigit = [](KeySym sym) -> UINT {
        if (sym >= XK_a && sym <= XK_z) return static_cast<UINT>('A' + (sym - XK_a));
        if (sym >= XK_A && sym <= XK_Z) return static_cast<UINT>('A' + (sym - XK_A));
        if (sym >= XK_0 && sym <= XK_9) return static_cast<UINT>(sym);
        return 0;
    };
    for (unsigned code : characterKeys) give(code, letterOrDigit(symAt(l, code, l.group, 0)));
    for (unsigned code : characterKeys) {
        KeySym shifted = symAt(l, code, l.group, 1);
        if (shifted >= XK_0 && shifted <= XK_9) give(code, letterOrDigit(shifted));
    }
    for (unsigned code : characterKeys)
        for (const OemKey& k : oemKeys)
            if (symAt(l, code, l.group, 0) == k.unshifted) give(code, k.vk);
    for (unsigned code : characterKeys)
        for (const OemKey& k : oemKeys)
            if (symAt(l, code, l.group, 1) == k.shifted) give(code, k.vk);
    for (unsigned code : characterKeys)
        for (const OemKey& k : oemKeys)
            if (code == k.evdev + 8) give(code, k.vk);
    for (unsigned code : characterKeys)
        for (UINT spare : spareVks) give(code, spare);
}

const Layout& currentLayout() {
    ::Display* display = xDisplay();
    if (xConnectionNumber() != layout.connection || layout.group != keyGroup) layout.stale = true;
    if (!layout.stale) return layout;
    if (layout.desc) XkbFreeKeyboard(layout.desc, XkbAllComponentsMask, True);
    layout.desc = nullptr;
    layout.connection = xConnectionNumber();
    layout.group = keyGroup;
    layout.vk.fill(0);
    layout.numLockMask = layout.level3Mask = 0;
    layout.stale = false;
    if (display) layout.desc = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (!layout.desc) return layout;
    assignVirtualKeys(layout);
    layout.numLockMask = modifiersOfKeySym(layout, XK_Num_Lock);
    layout.level3Mask = modifiersOfKeySym(layout, XK_ISO_Level3_Shift);
    return layout;
}

KeySym symAt(unsigned keyCode, int level) { return symAt(currentLayout(), keyCode, keyGroup, level); }

unsigned numLockMask() { return currentLayout().numLockMask; }

UINT baseVk(unsigned keyCode) { return keyCode < 256 ? currentLayout().vk[keyCode] : 0; }

// The X key code of a virtual key (the first one found), or 0.
unsigned keyCodeOfVk(UINT vk) {
    const Layout& l = currentLayout();
    if (!l.desc) return 0;
    for (int code = l.desc->min_key_code; code <= l.desc->max_key_code && code < 256; ++code) {
        auto c = static_cast<unsigned>(code);
        KeySym base = symAt(c, 0);
        KeySym shifted = symAt(c, 1);
        if (l.vk[c] == vk) return c;
        if (isKeypadDigit(shifted) && vkOfSpecialKeySym(shifted) == vk) return c;
        if ((vk == VK_LSHIFT && base == XK_Shift_L) || (vk == VK_RSHIFT && base == XK_Shift_R) ||
            (vk == VK_LCONTROL && base == XK_Control_L) || (vk == VK_RCONTROL && base == XK_Control_R) ||
            (vk == VK_LMENU && base == XK_Alt_L) ||
            (vk == VK_RMENU && (base == XK_Alt_R || base == XK_ISO_Level3_Shift)))
            return c;
    }
    return 0;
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

// The key code that sent a key message with this virtual key and scan code.
unsigned keyCodeOfMessage(UINT vk, UINT scanCode) {
    const Layout& l = currentLayout();
    if (l.desc && scanCode)
        for (int code = l.desc->min_key_code; code <= l.desc->max_key_code && code < 256; ++code) {
            auto c = static_cast<unsigned>(code);
            keyboard::KeyCode key = keyboard::describe(c, 0);
            if (key.scanCode != scanCode) continue;
            if (key.vk == vk || keyboard::describe(c, l.numLockMask).vk == vk) return c;
        }
    return keyCodeOfVk(vk);
}

} // namespace

namespace keyboard {

KeyCode describe(unsigned xKeyCode, unsigned xState) {
    KeyCode key;
    KeySym shifted = symAt(xKeyCode, 1);
    key.vk = baseVk(xKeyCode);
    if (isKeypadDigit(shifted) && (xState & numLockMask())) key.vk = vkOfSpecialKeySym(shifted);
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
    keyGroup = XkbGroupForCoreState(msg.xState);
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

void mappingChanged() { layout.stale = true; }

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
        if (code >= VK_NUMPAD0 && code <= VK_NUMPAD9) return '0' + (code - VK_NUMPAD0);
        KeySym base = symAt(keyCode, 0);
        // A dead key gives the character it shows, flagged in the top bit.
        if (isDeadKey(base)) {
            char32_t spacing = spacingCharOfDeadKey(base);
            return spacing && spacing <= 0xFFFF ? 0x80000000u | static_cast<UINT>(spacing) : 0;
        }
        char32_t c = charOfKeySym(base);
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

// The character of a key in the current layout and the given key state:
// Shift, Caps Lock and Num Lock as their X modifiers, Alt as the modifier
// its key sets (AltGr's third level where that key is AltGr), Ctrl+Alt as
// AltGr like on Windows, Ctrl alone as the control characters.
int NativeApi::ToUnicodeEx(UINT vk, UINT scanCode, const BYTE* state, char16_t* buffer, int size, UINT, HKL) {
    if (!state || !buffer || size <= 0) return 0;
    unsigned keyCode = keyCodeOfMessage(vk, scanCode);
    const Layout& l = currentLayout();
    if (!keyCode || !l.desc) return 0;
    auto down = [&](UINT k) { return (state[k] & 0x80) != 0; };
    bool shift = down(VK_SHIFT) || down(VK_LSHIFT) || down(VK_RSHIFT);
    bool ctrl = down(VK_CONTROL) || down(VK_LCONTROL) || down(VK_RCONTROL);
    bool rightAlt = down(VK_RMENU);
    bool leftAlt = down(VK_LMENU) || (down(VK_MENU) && !rightAlt);
    unsigned mods = 0;
    if (shift) mods |= ShiftMask;
    if (state[VK_CAPITAL] & 0x01) mods |= LockMask;
    if (state[VK_NUMLOCK] & 0x01) mods |= l.numLockMask;
    if (leftAlt) mods |= Mod1Mask;
    if (rightAlt) mods |= l.level3Mask ? l.level3Mask : Mod1Mask;
    bool altGr = (rightAlt && l.level3Mask) || (ctrl && (leftAlt || rightAlt) && l.level3Mask);
    if (altGr) mods = (mods & ~Mod1Mask) | l.level3Mask;
    unsigned consumed = 0;
    KeySym sym = NoSymbol;
    if (!XkbTranslateKeyCode(l.desc, static_cast<KeyCode>(keyCode), XkbBuildCoreState(mods, keyGroup), &consumed,
                             &sym) ||
        sym == NoSymbol)
        return 0;
    if ((mods & LockMask) && !(consumed & LockMask)) {
        KeySym lower = sym, upper = sym;
        XConvertCase(sym, &lower, &upper);
        sym = upper;
    }
    if (isDeadKey(sym)) {
        char32_t spacing = spacingCharOfDeadKey(sym);
        if (spacing && spacing <= 0xFFFF) buffer[0] = static_cast<char16_t>(spacing);
        return -1;
    }
    char32_t c = charOfKeySym(sym);
    if (ctrl && !altGr) {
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
