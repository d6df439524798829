// The Win32 services over Xlib on a private X server: key messages with
// their virtual keys, scan codes and lParam bits, the keyboard services,
// the message queue, display settings and error texts.

#include "platform/win32/Api.hpp"
#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"
#include "tests/platform/KeyboardLayout.hpp"
#include "tests/support/Xvfb.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace win32;

// Filled by recordingProc in the order of arrival and shared by the tests, which clear it just
// before the action they want to observe.
std::vector<MSG> received;
void* createParam = nullptr; // of the last WM_CREATE, read while its record lives

// Records first and then passes the message on, so default handling still takes place. createParam
// is picked out here because lParam points to a structure that is valid only during WM_CREATE.
LRESULT recordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    received.push_back(MSG{.hwnd = hwnd, .message = msg, .wParam = wParam, .lParam = lParam});
    if (msg == WM_CREATE) createParam = reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Gives each test a visible, focused window on the private server and an empty record of messages.
// Keys are injected with XTest, so they travel through the real server and reach the window only
// if it has the focus.
class NativeApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZQ_REQUIRE_PRIVATE_XVFB();
        // A connection left open to some other server is closed first, so that the next xDisplay
        // call connects to the private one.
        if (auto* d = xDisplay(); d && zq::test::privateXvfbDisplay() != DisplayString(d)) closeXDisplay();
        dpy = xDisplay();
        ASSERT_NE(dpy, nullptr);
        WNDCLASSEXA wc;
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &recordingProc;
        wc.lpszClassName = "NativeApiTest";
        RegisterClassExA(&wc);
        hwnd = CreateWindowExA(0, "NativeApiTest", "native", WS_POPUP, 50, 60, 120, 90, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        XWindowAttributes a{};
        // Mapping is asynchronous, and X refuses the focus to a window that is not viewable. This
        // polls for up to about one second (500 times 2 ms) before the focus is set.
        for (int i = 0; i < 500 && a.map_state != IsViewable; ++i) {
            XGetWindowAttributes(dpy, xWindowOf(GetDC(hwnd)), &a);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        XSetInputFocus(dpy, xWindowOf(GetDC(hwnd)), RevertToParent, CurrentTime);
        // Handles and then forgets what creation, showing and focusing produced, so a test sees
        // only its own messages.
        pump();
        received.clear();
    }
    void TearDown() override {
        // The layout belongs to the server and would outlive this test, so it is put back for the
        // tests that follow.
        if (layoutChanged) {
            EXPECT_TRUE(zq::test::setKeyboardLayout("us"));
        }
        // GoogleTest runs TearDown even when SetUp stopped early, so there may be no window here.
        if (hwnd) DestroyWindow(hwnd);
        UnregisterClassA("NativeApiTest", nullptr);
    }

    // XSync makes the server process the requests sent so far, and the short sleep gives the
    // resulting events time to arrive. The filter is hwnd, so thread messages and those of other
    // windows stay queued.
    void pump() {
        XSync(dpy, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MSG m;
        while (PeekMessageA(&m, hwnd, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }

    // The key messages of pressing and releasing sym (with held keys around it).
    std::vector<MSG> keyMessages(KeySym sym, std::vector<KeySym> held = {}) {
        for (KeySym h : held) XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, h), True, CurrentTime);
        XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), True, CurrentTime);
        XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), False, CurrentTime);
        for (KeySym h : held) XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, h), False, CurrentTime);
        // The injected events are not dispatched until pump runs, so clearing here removes only
        // older records and none of the keys just sent.
        received.clear();
        pump();
        std::vector<MSG> keys;
        // The range takes in both plain and system key messages and leaves out others, such as
        // paint or focus messages.
        for (const MSG& m : received)
            if (m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP) keys.push_back(m);
        return keys;
    }

    Display* dpy = nullptr;
    HWND hwnd = nullptr;
    bool layoutChanged = false;
};

TEST_F(NativeApiTest, KeyMessagesCarryVirtualKeyScanCodeAndFlags) {
    struct Case {
        KeySym sym;
        UINT vk;
        UINT scan;
        bool extended;
        UINT down;
    };
    // The pairs show what tells similar keys apart. Return and keypad Enter share virtual key and
    // scan code and differ only in the extended flag; the two Shift keys differ only in scan code.
    // F10 and Alt arrive as system keys with no other key held.
    const Case cases[] = {
        {XK_Up, VK_UP, 0x48, true, WM_KEYDOWN},
        {XK_Left, VK_LEFT, 0x4B, true, WM_KEYDOWN},
        {XK_Return, VK_RETURN, 0x1C, false, WM_KEYDOWN},
        {XK_KP_Enter, VK_RETURN, 0x1C, true, WM_KEYDOWN},
        {XK_Shift_L, VK_SHIFT, 0x2A, false, WM_KEYDOWN},
        {XK_Shift_R, VK_SHIFT, 0x36, false, WM_KEYDOWN},
        {XK_Control_R, VK_CONTROL, 0x1D, true, WM_KEYDOWN},
        {XK_Escape, VK_ESCAPE, 0x01, false, WM_KEYDOWN},
        {XK_space, VK_SPACE, 0x39, false, WM_KEYDOWN},
        {XK_a, 'A', 0x1E, false, WM_KEYDOWN},
        {XK_1, '1', 0x02, false, WM_KEYDOWN},
        {XK_Delete, VK_DELETE, 0x53, true, WM_KEYDOWN},
        {XK_F10, VK_F10, 0x44, false, WM_SYSKEYDOWN},
        {XK_Alt_L, VK_MENU, 0x38, false, WM_SYSKEYDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(XKeysymToString(c.sym));
        std::vector<MSG> keys = keyMessages(c.sym);
        ASSERT_EQ(keys.size(), 2u);
        const MSG& press = keys[0];
        const MSG& release = keys[1];
        EXPECT_EQ(press.message, c.down);
        // Each key-up message is numbered one above its key-down message, for plain and for system
        // keys.
        EXPECT_EQ(release.message, c.down + 1);
        for (const MSG* m : {&press, &release}) {
            EXPECT_EQ(m->wParam, c.vk);
            // Bits 16 to 23 of lParam hold the scan code, and the low 16 bits checked below hold
            // the repeat count, which is 1 for a single press.
            EXPECT_EQ((m->lParam >> 16) & 0xFF, static_cast<LPARAM>(c.scan));
            EXPECT_EQ((m->lParam & KF_EXTENDED_BIT) != 0, c.extended);
            EXPECT_EQ(m->lParam & 0xFFFF, 1);
        }
        // A first press has both bits clear: the key was up before and is now going down. A
        // release has both set.
        EXPECT_EQ(press.lParam & (KF_PREVIOUS_DOWN | KF_TRANSITION_UP), 0);
        EXPECT_EQ(release.lParam & (KF_PREVIOUS_DOWN | KF_TRANSITION_UP), KF_PREVIOUS_DOWN | KF_TRANSITION_UP);
    }
    // With Alt held, other keys come as system keys.
    std::vector<MSG> withAlt = keyMessages(XK_x, {XK_Alt_L});
    // Alt down, X down, X up and Alt up make four messages, so index 1 is the press of X.
    ASSERT_EQ(withAlt.size(), 4u);
    EXPECT_EQ(withAlt[1].message, WM_SYSKEYDOWN);
    EXPECT_EQ(withAlt[1].wParam, static_cast<WPARAM>('X'));
}

// The key state changes as messages are taken from the queue, which is why each injected event is
// followed by pump before the state is read. The right Shift must set both its own entry and the
// general VK_SHIFT, but not the left one.
TEST_F(NativeApiTest, KeyboardStateFollowsTheMessagesRemoved) {
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Shift_R), True, CurrentTime);
    pump();
    BYTE state[256] = {};
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_EQ(state[VK_SHIFT] & 0x80, 0x80);
    EXPECT_EQ(state[VK_RSHIFT] & 0x80, 0x80);
    EXPECT_EQ(state[VK_LSHIFT] & 0x80, 0);
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Shift_R), False, CurrentTime);
    pump();
    GetKeyboardState(state);
    EXPECT_EQ(state[VK_SHIFT] & 0x80, 0);
    EXPECT_EQ(state[VK_RSHIFT] & 0x80, 0);
}

TEST_F(NativeApiTest, VirtualKeyMappingAndCharacters) {
    EXPECT_EQ(MapVirtualKeyA(VK_RSHIFT, MAPVK_VK_TO_VSC), 0x36u);
    EXPECT_EQ(MapVirtualKeyA(VK_LSHIFT, MAPVK_VK_TO_VSC), 0x2Au);
    struct CharCase {
        UINT vk;
        UINT ch;
    };
    // Letters map to their capital, other keys to their unshifted character (';' rather than ':'),
    // and keys without a character to 0.
    for (CharCase c : {CharCase{'A', 'A'}, CharCase{'Z', 'Z'}, CharCase{'1', '1'}, CharCase{VK_OEM_1, ';'},
                       CharCase{VK_SPACE, ' '}, CharCase{VK_PAUSE, 0}, CharCase{VK_UP, 0}})
        EXPECT_EQ(MapVirtualKeyA(c.vk, MAPVK_VK_TO_CHAR), c.ch) << c.vk;
    // CharLowerA accepts a single character in place of a pointer. The casts pass it that way and
    // turn the result back into a number.
    auto lower = [](std::uintptr_t c) {
        return reinterpret_cast<std::uintptr_t>(CharLowerA(reinterpret_cast<char*>(c)));
    };
    EXPECT_EQ(lower('A'), std::uintptr_t{'a'});
    EXPECT_EQ(lower('a'), std::uintptr_t{'a'});
    EXPECT_EQ(lower(';'), std::uintptr_t{';'});
    // Covers letters beyond ASCII: in Latin-1, 0xC4 is a capital A with diaeresis and 0xE4 its
    // small form.
    EXPECT_EQ(lower(0xC4), std::uintptr_t{0xE4});
    // A real pointer has the string lowered in place, so this must be a writable array and not a
    // pointer to a literal.
    char text[] = "MiXeD";
    EXPECT_STREQ(CharLowerA(text), "mixed");

    struct TextCase {
        UINT vk;
        std::vector<UINT> held; // key-state bytes set to 0x80
        bool caps;
        std::u16string text;
    };
    // Caps Lock and Shift cancel each other for letters, so both together give "a" again. Control
    // with A gives the control character 1, and keys without text give an empty string.
    const TextCase cases[] = {
        {'A', {}, false, u"a"},
        {'A', {VK_SHIFT, VK_LSHIFT}, false, u"A"},
        {'A', {}, true, u"A"},
        {'A', {VK_SHIFT}, true, u"a"},
        {'A', {VK_CONTROL}, false, u"\x01"},
        {'1', {VK_SHIFT}, false, u"!"},
        {VK_ESCAPE, {}, false, u"\x1B"},
        {VK_RETURN, {}, false, u"\r"},
        {VK_UP, {}, false, u""},
        {VK_PAUSE, {}, false, u""},
    };
    for (const TextCase& c : cases) {
        BYTE state[256] = {};
        // The high bit marks a key as held, while the low bit, set for Caps Lock below, marks a
        // toggle that is on.
        for (UINT k : c.held) state[k] = 0x80;
        if (c.caps) state[VK_CAPITAL] = 0x01;
        char16_t buffer[2] = {0xFFFF, 0xFFFF};
        int n = ToUnicodeEx(c.vk, MapVirtualKeyA(c.vk, MAPVK_VK_TO_VSC), state, buffer, 2, 0, GetKeyboardLayout(0));
        // A dead key returns a negative count, which would become a huge length as size_t; max
        // turns it into an empty string. Only the first n units are compared, as the buffer starts
        // filled with 0xFFFF.
        EXPECT_EQ(std::u16string(buffer, static_cast<std::size_t>(std::max(n, 0))), c.text) << c.vk;
    }
}

TEST_F(NativeApiTest, CharacterKeysGetDistinctVirtualKeysThatFollowTheLayout) {
    std::vector<unsigned> codes; // X key codes of the main block
    // The ranges are evdev codes, and X key codes are 8 higher, so evdev 2 is X key 10. Together
    // they name 48 keys: three rows of 12, one of 11, and the single key 86.
    for (auto [first, last] : {std::pair{2u, 13u}, {16u, 27u}, {30u, 41u}, {43u, 53u}, {86u, 86u}})
        for (unsigned e = first; e <= last; ++e) codes.push_back(e + 8);
    struct Spot {
        unsigned evdev;
        UINT vk;        // 0: any, but no letter or digit
        UINT character; // MapVirtualKeyA(vk, MAPVK_VK_TO_CHAR)
    };
    struct Case {
        const char* layout;
        std::vector<Spot> spots;
    };
    // The same physical key gives another virtual key under each layout: evdev 21 is Y in "us" and
    // Z in "de". In "fr" key 2 keeps the virtual key '1' although its unshifted character is '&'.
    // The top bit in 0x8000005E marks a dead key, here '^' (0x5E).
    const Case cases[] = {
        {"us", {{21, 'Y', 'Y'}, {16, 'Q', 'Q'}, {2, '1', '1'}, {39, VK_OEM_1, ';'}}},
        {"de", {{21, 'Z', 'Z'}, {44, 'Y', 'Y'}, {26, 0, 0xFC}, {12, 0, 0xDF}, {41, 0, 0x8000005E}}},
        {"fr", {{16, 'A', 'A'}, {30, 'Q', 'Q'}, {2, '1', '&'}, {3, '2', 0xE9}, {39, 'M', 'M'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        // Set before the switch is tried, so TearDown restores the layout even if the assertion
        // below ends the test.
        layoutChanged = true;
        ASSERT_TRUE(zq::test::setKeyboardLayout(c.layout));
        // Lets the client take in the layout change before keys are sent, so that they are
        // translated with the new layout.
        pump();
        received.clear();
        for (unsigned code : codes) {
            XTestFakeKeyEvent(dpy, code, True, CurrentTime);
            XTestFakeKeyEvent(dpy, code, False, CurrentTime);
        }
        pump();
        std::map<unsigned, UINT> vkOf;
        std::size_t i = 0;
        // Presses carry no X key code, so they are matched to codes by order alone: the first
        // key-down belongs to codes[0]. This works because the keys were sent one by one in that
        // order, and the size check below catches a missing press.
        for (const MSG& m : received)
            if (m.message == WM_KEYDOWN && i < codes.size()) vkOf[codes[i++]] = static_cast<UINT>(m.wParam);
        ASSERT_EQ(vkOf.size(), codes.size());
        std::set<UINT> distinct;
        for (auto [code, vk] : vkOf) {
            EXPECT_NE(vk, 0u) << "key " << code - 8;
            // insert reports false when the virtual key was already in the set, which means two
            // physical keys would be indistinguishable.
            EXPECT_TRUE(distinct.insert(vk).second) << "key " << code - 8 << " shares virtual key " << vk;
        }
        for (const Spot& s : c.spots) {
            UINT vk = vkOf[s.evdev + 8];
            if (s.vk) {
                EXPECT_EQ(vk, s.vk) << "key " << s.evdev;
            } else {
                EXPECT_FALSE((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) << "key " << s.evdev;
            }
            EXPECT_EQ(MapVirtualKeyA(vk, MAPVK_VK_TO_CHAR), s.character) << "key " << s.evdev;
            // For these keys the scan code equals the evdev number whatever the layout, so it
            // identifies the physical key even where the virtual key has moved.
            EXPECT_EQ(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC), s.evdev) << "key " << s.evdev;
        }
    }
}

TEST_F(NativeApiTest, MessageQueueFiltersByWindow) {
    // The thread message is posted first, so the filtered peek below has to step over it to reach
    // the window's own message.
    ASSERT_TRUE(PostMessageA(nullptr, 0x8001, 1, 2));
    ASSERT_TRUE(PostMessageA(hwnd, 0x8002, 3, 4));
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, 0x8002u);
    EXPECT_FALSE(PeekMessageA(&m, hwnd, 0, 0, PM_REMOVE)) << "thread messages stay for a null filter";
    // PM_NOREMOVE leaves the message queued, which lets the next peek return and remove the same
    // one. The last peek then finds nothing left in the range that was used.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, 0x8001u);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0x8000, 0x8FFF, PM_REMOVE));
}

TEST_F(NativeApiTest, DisplaySettingsAndDeviceCaps) {
    EXPECT_EQ(GetDeviceCaps(GetDC(nullptr), BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(GetDC(nullptr), HORZRES), 1024);
    // Asks for a full-screen mode with size and depth all marked as valid. Only the mode the
    // screen already has, 1024 by 768 at 32 bits, is accepted; a change in either size or depth is
    // refused.
    auto change = [](DWORD w, DWORD h, DWORD bits) {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        mode.dmPelsWidth = w;
        mode.dmPelsHeight = h;
        mode.dmBitsPerPel = bits;
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
    };
    EXPECT_EQ(change(1024, 768, 32), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(change(800, 600, 32), DISP_CHANGE_FAILED);
    EXPECT_EQ(change(1024, 768, 16), DISP_CHANGE_FAILED);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

TEST_F(NativeApiTest, ErrorsHaveCodesAndTexts) {
    WNDCLASSEXA wc;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &recordingProc;
    wc.lpszClassName = "NativeApiTest";
    // SetUp has already registered this name, so the second registration must fail with 0 and set
    // the error code.
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    char text[512] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0x400,
                             text, sizeof text, nullptr);
    EXPECT_EQ(std::string(text, n), "Class already exists.");

    XDestroyWindow(dpy, 0x7FFFFF); // no such window: the server reports an error
    // X reports errors asynchronously. The round trip makes sure that the error for the bad window
    // has arrived before GetLastError is read.
    XSync(dpy, False);
    DWORD code = GetLastError();
    // Protocol errors are reported as an offset plus the X error code, so a caller can tell them
    // from Win32 codes and recover which X error it was.
    EXPECT_EQ(code, ERROR_X_PROTOCOL + BadWindow);
    n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0x400, text,
                       sizeof text, nullptr);
    EXPECT_NE(std::string(text, n).find("BadWindow"), std::string::npos) << text;

    HWND gone = CreateWindowExA(0, "NativeApiTest", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(DestroyWindow(gone));
    // A handle that was valid once must be refused after its window is destroyed, and the error
    // code has to say so.
    EXPECT_FALSE(DestroyWindow(gone));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST_F(NativeApiTest, CreationSendsCreateSizeAndMove) {
    received.clear();
    int tag = 0;
    HWND other = CreateWindowExA(0, "NativeApiTest", "y", 0, 7, 8, 30, 20, nullptr, nullptr, nullptr, &tag);
    ASSERT_NE(other, nullptr);
    // No pump is needed: the messages are sent to the procedure before CreateWindowExA returns. At
    // least three are required, so more may follow the ones checked here.
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received[0].message, WM_CREATE);
    EXPECT_EQ(createParam, &tag);
    EXPECT_EQ(received[1].message, WM_SIZE);
    // The width is in the low 16 bits and the height in the next 16, so 30 by 20 is 0x14001E.
    // WM_MOVE packs x and y in the same way.
    EXPECT_EQ(received[1].lParam, MAKELPARAM(30, 20));
    EXPECT_EQ(received[2].message, WM_MOVE);
    EXPECT_EQ(received[2].lParam, MAKELPARAM(7, 8));
    RECT client{};
    GetClientRect(other, &client);
    EXPECT_EQ((std::pair{client.right, client.bottom}), (std::pair{30, 20}));
    received.clear();
    DestroyWindow(other);
    // Exactly one message is expected, so destroying must not send further size or move messages.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, WM_DESTROY);
}

} // namespace
