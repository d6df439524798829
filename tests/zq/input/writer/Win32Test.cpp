/*
 * These tests pass window messages to Win32InputWriter::onMessage and check four outcomes: the
 * records that come out of the channel, the returned flag, the result word and the Win32 calls
 * noted by a fake platform layer. The fixture's writer starts without a channel, so a test that
 * expects records calls useChannel first. From then on send runs one message through the writer
 * and drains the channel at once, which fills keys and mice. The key translation and the modifier
 * mask are also tested by direct calls.
 */
#include "zq/input/writer/Win32.hpp"

#include "tests/platform/FakeWin32.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zq::input::writer {
namespace {

using namespace win32;
using Button = MouseInput::Button;

// Key-message lParam: repeat count 1, the scan code, the extended bit, the
// previous-state bit and, for releases, the transition bit.
LPARAM keyParam(UINT scan, bool extended = false, bool wasDown = false, bool release = false) {
    // For example, scan code 0x48 with all three flags set gives 0xC1480001: the repeat count in
    // the low word, the scan code in bits 16 to 23, and the flags in bits 24, 30 and 31.
    std::uint32_t l = 1 | (scan << 16);
    if (extended) l |= 0x01000000u;
    // A release implies that the key was down before, so the previous-state bit is set for it even
    // when the caller leaves wasDown false.
    if (wasDown || release) l |= 0x40000000u;
    if (release) l |= 0x80000000u;
    return static_cast<LPARAM>(l);
}

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        initInput();
        channel = std::make_shared<InputChannel>();
        auto reader = std::make_shared<InputReader>();
        reader->registerHandler<KeyboardInput>([this](const KeyboardInput* k) { keys.push_back(*k); });
        reader->registerHandler<MouseInput>([this](const MouseInput* m) { mice.push_back(*m); });
        channel->addReader(reader);
        // The last two rows sit on the edge of the printable range: key 0xE0 gives 0x7F, the last
        // accepted character, and key 0xE5 gives 0x80, the first refused one.
        fake.vkChars = {{'A', 'A'}, {'1', '1'}, {VK_OEM_1, ';'}, {0x90 + 0x50, 0x7F}, {0xE5, 0x80}};
    }

    // Sends one message through the writer and drains the channel.
    bool send(UINT msg, WPARAM wParam, LPARAM lParam) {
        bool goOn = writer.onMessage(window, msg, wParam, lParam, result);
        // Draining straight away means that keys and mice already hold copies of the new records
        // when send returns. They are not cleared here, so tests that count per message clear them
        // first.
        channel->dispatchAll();
        return goOn;
    }

    zq::test::FakeWin32 fake;
    std::shared_ptr<InputChannel> channel;
    Win32InputWriter writer{nullptr, false};
    HWND window = reinterpret_cast<HWND>(0x1000);
    // 42 is a marker: if it is still there after a message, onMessage did not touch the result
    // word.
    LRESULT result = 42;
    std::vector<KeyboardInput> keys;
    std::vector<MouseInput> mice;

    // The whole writer is replaced, so state remembered from earlier messages, such as
    // lastMousePos, is replaced with it.
    void useChannel(bool relative) { writer = Win32InputWriter(channel, relative); }
};

TEST_F(WriterTest, KeySymbolTable) {
    useChannel(false);
    struct Case {
        UINT vk;
        LPARAM lParam;
        std::uint32_t keySym;
    };
    // Several keys share one virtual key code and are told apart by lParam: Return with the
    // extended bit is the keypad's Enter, and Shift is the right one only when the scan code is
    // 0x36 without that bit. Letters come out in lower case, so 'A' (0x41) gives 0x61. Function
    // keys count up from F1: 0xFFBE + 14 = 0xFFCC for F15.
    const Case cases[] = {
        {VK_BACK, keyParam(0x0E), 0xFF08},
        {VK_TAB, keyParam(0x0F), 0xFF09},
        {VK_RETURN, keyParam(0x1C), 0xFF0D},
        {VK_RETURN, keyParam(0x1C, true), 0xFF8D},
        {VK_SHIFT, keyParam(0x2A), 0xFFE1},
        {VK_SHIFT, keyParam(0x36), 0xFFE2},
        {VK_SHIFT, keyParam(0x36, true), 0xFFE1}, // the extended bit is one of the nine compared
        {VK_CONTROL, keyParam(0x1D), 0xFFE3},
        {VK_CONTROL, keyParam(0x1D, true), 0xFFE4},
        {VK_MENU, keyParam(0x38), 0xFFE9},
        {VK_MENU, keyParam(0x38, true), 0xFFEA},
        {VK_ESCAPE, keyParam(0x01), 0xFF1B},
        {VK_SPACE, keyParam(0x39), 0x20},
        {VK_PRIOR, keyParam(0x49, true), 0xFF55},
        {VK_NEXT, keyParam(0x51), 0xFF56},
        {VK_END, keyParam(0x4F), 0xFF57},
        {VK_HOME, keyParam(0x47, true), 0xFF50},
        {VK_HOME, keyParam(0x47), 0xFF50}, // keypad Home with Num Lock off
        {VK_LEFT, keyParam(0x4B, true), 0xFF51},
        {VK_UP, keyParam(0x48, true), 0xFF52},
        {VK_RIGHT, keyParam(0x4D, true), 0xFF53},
        {VK_DOWN, keyParam(0x50, true), 0xFF54},
        {VK_INSERT, keyParam(0x52, true), 0xFF63},
        {VK_DELETE, keyParam(0x53, true), 0xFFFF},
        {VK_NUMPAD0, keyParam(0x52), 0xFFB0},
        {VK_NUMPAD9, keyParam(0x49), 0xFFB9},
        {VK_MULTIPLY, keyParam(0x37), 0xFFAA},
        {VK_ADD, keyParam(0x4E), 0xFFAB},
        {VK_SUBTRACT, keyParam(0x4A), 0xFFAD},
        {VK_DECIMAL, keyParam(0x53), 0xFFAE},
        {VK_DIVIDE, keyParam(0x35, true), 0xFFAF},
        {VK_F1, keyParam(0x3B), 0xFFBE},
        {VK_F10, keyParam(0x44), 0xFFC7},
        {VK_F15, keyParam(0x00), 0xFFCC},
        {VK_F15 + 1, keyParam(0x00), 0xFFFFFF}, // F16: no row, no character
        {VK_SEPARATOR, keyParam(0x00), 0xFFFFFF},
        {VK_PAUSE, keyParam(0x45), 0xFFFFFF},
        {'A', keyParam(0x1E), 0x61},
        {'1', keyParam(0x02), 0x31},
        {VK_OEM_1, keyParam(0x27), 0x3B},
        {0xE0, keyParam(0x00), 0x7F}, // the upper bound of the printable range is included
        {0xE5, keyParam(0x00), 0xFFFFFF},
    };
    for (const Case& c : cases) {
        keys.clear();
        EXPECT_TRUE(send(WM_KEYDOWN, c.vk, c.lParam));
        // Exactly one record is expected for every row, so a key without a symbol is still
        // reported, with 0xFFFFFF, rather than dropped.
        ASSERT_EQ(keys.size(), 1u) << zq::test::hex(c.vk);
        EXPECT_EQ(static_cast<std::uint32_t>(keys[0].keySym), c.keySym) << "vk " << zq::test::hex(c.vk);
        EXPECT_EQ(keys[0].type, KeyboardInput::Type::Down);
    }
}

TEST_F(WriterTest, HeldKeyGivesOnePressAndOneRelease) {
    useChannel(false);
    // The system-key messages, sent while Alt is held, must behave exactly like the plain ones.
    for (UINT down : {WM_KEYDOWN, WM_SYSKEYDOWN}) {
        UINT up = down == WM_KEYDOWN ? WM_KEYUP : WM_SYSKEYUP;
        keys.clear();
        result = 42;
        EXPECT_TRUE(send(down, VK_UP, keyParam(0x48, true)));
        EXPECT_EQ(result, 0);
        result = 42;
        // The previous-state bit marks these three as auto-repeats. They yield no record, so only
        // the first press and the release remain, yet onMessage still returns true.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(send(down, VK_UP, keyParam(0x48, true, true)));
        EXPECT_EQ(result, 42) << "a dropped repeat leaves the result word alone";
        EXPECT_TRUE(send(up, VK_UP, keyParam(0x48, true, true, true)));
        EXPECT_EQ(result, 0);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].type, KeyboardInput::Type::Down);
        EXPECT_EQ(keys[1].type, KeyboardInput::Type::Up);
        EXPECT_EQ(keys[1].keySym, KeySym::Up);
    }
    // A release is never dropped, whatever bit 30 says.
    KeySym sym;
    EXPECT_TRUE(translateKey(VK_ESCAPE, keyParam(1, false, true), false, sym));
    // The third argument tells a press from a release. A press with bit 30 set is a repeat: it is
    // refused, and the symbol is set to VoidSymbol instead of keeping the value from the call
    // before.
    EXPECT_FALSE(translateKey(VK_ESCAPE, keyParam(1, false, true), true, sym));
    EXPECT_EQ(sym, KeySym::VoidSymbol);
}

TEST_F(WriterTest, ModifierMaskFromKeyboardState) {
    struct Case {
        UINT vk;
        BYTE value;
        std::uint32_t mask;
    };
    // In the keyboard state, 0x80 means held and 0x01 means toggled on. Shift, Control and Alt
    // count only when held, Num Lock and Caps Lock only when toggled on, so the wrong bit for a
    // key adds nothing to the mask.
    const Case cases[] = {
        {VK_LSHIFT, 0x80, 0x1},     {VK_RSHIFT, 0x80, 0x2},     {VK_LCONTROL, 0x80, 0x40},
        {VK_RCONTROL, 0x80, 0x80},  {VK_LMENU, 0x80, 0x100},    {VK_RMENU, 0x80, 0x200},
        {VK_NUMLOCK, 0x01, 0x1000}, {VK_CAPITAL, 0x01, 0x2000}, {VK_LSHIFT, 0x01, 0}, // toggled, not held
        {VK_CAPITAL, 0x80, 0},                                                        // held, not on
        {VK_SHIFT, 0x80, 0},                                                          // the generic keys are not read
        {VK_CONTROL, 0x80, 0},
    };
    for (const Case& c : cases) {
        // The state is wiped before each row so that the mask shows the effect of one key alone.
        std::fill(std::begin(fake.keyState), std::end(fake.keyState), 0);
        fake.keyState[c.vk] = c.value;
        EXPECT_EQ(currentModifiers(), c.mask) << zq::test::hex(c.vk);
    }
    std::fill(std::begin(fake.keyState), std::end(fake.keyState), 0x81);
    // With both bits set everywhere, all eight flags add up: 0x3 for Shift, 0xC0 for Control,
    // 0x300 for Alt and 0x3000 for the two locks.
    EXPECT_EQ(currentModifiers(), 0x33C3u);
    fake.failing.insert("GetKeyboardState");
    // The fake state still has every bit set, so 0 shows that a failed query yields no modifiers
    // rather than leftover data.
    EXPECT_EQ(currentModifiers(), 0u);
}

TEST_F(WriterTest, KeyRecordCarriesModifiersAndCharacter) {
    useChannel(false);
    fake.keyState[VK_LSHIFT] = 0x80;
    // The generic Shift entry is set along with the left one, as Windows does for a held key, yet
    // the expected mask holds LShift alone.
    fake.keyState[VK_SHIFT] = 0x80;
    // 'E' yields a surrogate pair that must be joined into one character. 'F' yields half a pair,
    // which is no character, so it is reported as 0xFFFF like a dead key or a key without text.
    fake.vkText = {{'A', u"A"}, {'E', u"\U0001F600"}, {'F', std::u16string(1, u'\xD800')}};
    fake.deadKeys = {VK_OEM_7};
    struct Case {
        UINT vk;
        char32_t unicode;
    };
    const Case cases[] = {{'A', U'A'}, {'E', U'\U0001F600'}, {'F', 0xFFFF}, {VK_OEM_7, 0xFFFF}, {VK_PAUSE, 0xFFFF}};
    for (const Case& c : cases) {
        keys.clear();
        // The lParam carries the extended, previous-state and release bits on purpose: the call
        // checked below must contain the bare scan code 0x1e. Releases carry a character and
        // modifiers just as presses do.
        send(WM_KEYUP, c.vk, keyParam(0x1E, true, true, true));
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].unicode, c.unicode) << zq::test::hex(c.vk);
        EXPECT_EQ(keys[0].modifiers, KeyboardInput::Modifiers::LShift);
        EXPECT_EQ(keys[0].type, KeyboardInput::Type::Up);
    }
    // Only the 8-bit scan code reaches the translation, with flags 0, a
    // buffer of 2 and the thread's layout; the key state is the system's.
    EXPECT_EQ(fake.callsNamed({"ToUnicodeEx"}).back(), "ToUnicodeEx(0x13, 0x1e, 2, 0, layout)");
    EXPECT_EQ(fake.lastToUnicodeState[VK_LSHIFT], 0x80);
}

TEST_F(WriterTest, WheelNotches) {
    useChannel(false);
    struct Case {
        int delta;
        std::vector<Button> buttons;
    };
    // The delta is divided by 120 and truncated towards zero: 119 gives no notch and -359 gives
    // two, not three. All rows go through the same writer, so a remembered remainder would turn
    // 110 after 130 into a notch.
    const std::vector<Case> cases = {
        {120, {Button::WheelUp}},
        {240, {Button::WheelUp, Button::WheelUp}},
        {119, {}},
        {130, {Button::WheelUp}},
        {110, {}}, // the 10 left over from 130 is not carried over
        {-120, {Button::WheelDown}},
        {-359, {Button::WheelDown, Button::WheelDown}},
        {0, {}},
    };
    for (const Case& c : cases) {
        mice.clear();
        result = 42;
        // The delta sits in the high word as a signed 16-bit value, so -120 is stored as 0xFF88.
        // MK_SHIFT fills the low word to show that key flags do not leak into the delta.
        WPARAM wParam = (static_cast<WPARAM>(c.delta & 0xFFFF) << 16) | MK_SHIFT;
        EXPECT_TRUE(send(WM_MOUSEWHEEL, wParam, MAKELPARAM(300, 200)));
        EXPECT_EQ(result, 0);
        ASSERT_EQ(mice.size(), c.buttons.size()) << c.delta;
        for (std::size_t i = 0; i < mice.size(); ++i) {
            EXPECT_EQ(mice[i].buttons, c.buttons[i]);
            EXPECT_EQ(mice[i].type, MouseInput::Type::ButtonDown);
            // The coordinates sent with a wheel message are not copied into the record, so the
            // position stays 0 although the message says 300.
            EXPECT_EQ(mice[i].position.x, 0);
        }
    }
}

TEST_F(WriterTest, AbsoluteMovesReportChangesOnly) {
    useChannel(false);
    fake.cursor = POINT{505, 357};
    EXPECT_TRUE(send(WM_MOUSEMOVE, 0, MAKELPARAM(5, 7)));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(mice.size(), 1u);
    EXPECT_EQ(mice[0].type, MouseInput::Type::Move);
    EXPECT_EQ(mice[0].buttons, Button::Left);
    // The extra parentheses are needed because the preprocessor would otherwise split the macro
    // arguments at the commas inside the braces.
    EXPECT_EQ((std::pair{mice[0].position.x, mice[0].position.y}), (std::pair{5, 7}));
    // The last position starts at (0, 0), so the first move equals the position itself. The global
    // position comes from the cursor query, not from the message.
    EXPECT_EQ((std::pair{mice[0].move.x, mice[0].move.y}), (std::pair{5, 7}));
    EXPECT_EQ((std::pair{mice[0].global.x, mice[0].global.y}), (std::pair{505, 357}));
    result = 42;
    // An unchanged position gives no record and is the case where onMessage returns false, though
    // the result word is still set to 0. The pressed button in wParam makes no difference.
    EXPECT_FALSE(send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 7)));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(mice.size(), 1u);
    // Left of and above the client area while captured: sign-extended.
    EXPECT_TRUE(send(WM_MOUSEMOVE, 0, MAKELPARAM(-8, -16)));
    ASSERT_EQ(mice.size(), 2u);
    EXPECT_EQ((std::pair{mice[1].position.x, mice[1].position.y}), (std::pair{-8, -16}));
    // The difference is taken from the last reported position: -8 - 5 = -13 and -16 - 7 = -23.
    EXPECT_EQ((std::pair{mice[1].move.x, mice[1].move.y}), (std::pair{-13, -23}));
    EXPECT_TRUE(fake.callsNamed({"SetCursorPos"}).empty());
}

TEST_F(WriterTest, RelativeMovesAccumulateAndRecentre) {
    useChannel(true);
    fake.cursor = POINT{510, 345};
    EXPECT_TRUE(send(WM_MOUSEMOVE, 0, MAKELPARAM(410, 295)));
    ASSERT_EQ(mice.size(), 1u);
    // In relative mode the move is the distance from the client area's centre, here (400, 300), so
    // (410, 295) gives (10, -5). The global position is the cursor's place before it is set back
    // to the centre.
    EXPECT_EQ((std::pair{mice[0].move.x, mice[0].move.y}), (std::pair{10, -5}));
    EXPECT_EQ((std::pair{mice[0].position.x, mice[0].position.y}), (std::pair{10, -5}));
    EXPECT_EQ((std::pair{mice[0].global.x, mice[0].global.y}), (std::pair{510, 345}));
    EXPECT_EQ(fake.callsNamed({"SetCursorPos"}), std::vector<std::string>{"SetCursorPos(500, 350)"});
    EXPECT_FALSE(send(WM_MOUSEMOVE, 0, MAKELPARAM(400, 300))); // the recentring's own move
    EXPECT_TRUE(send(WM_MOUSEMOVE, 0, MAKELPARAM(397, 304)));
    ASSERT_EQ(mice.size(), 2u);
    // The position is the running sum of the moves: (10, -5) plus (-3, 4) gives (7, -1).
    EXPECT_EQ((std::pair{mice[1].position.x, mice[1].position.y}), (std::pair{7, -1}));
    // An odd width puts the centre at 400.5. That (401, 300) counts as no movement shows it is
    // rounded up.
    fake.clientRect = RECT{0, 0, 801, 600};
    EXPECT_FALSE(send(WM_MOUSEMOVE, 0, MAKELPARAM(401, 300)));
}

TEST_F(WriterTest, ButtonsCaptureThePointer) {
    for (bool relative : {false, true}) {
        useChannel(relative);
        mice.clear();
        // The fake keeps its call list across both passes, so it is cleared to stop the absolute
        // pass from counting in the relative one.
        fake.calls.clear();
        struct Step {
            UINT msg;
            Button button;
            MouseInput::Type type;
        };
        const Step steps[] = {
            {WM_LBUTTONDOWN, Button::Left, MouseInput::Type::ButtonDown},
            {WM_RBUTTONDOWN, Button::Right, MouseInput::Type::ButtonDown},
            {WM_LBUTTONUP, Button::Left, MouseInput::Type::ButtonUp},
            {WM_MBUTTONDOWN, Button::Middle, MouseInput::Type::ButtonDown},
            {WM_MBUTTONUP, Button::Middle, MouseInput::Type::ButtonUp},
            {WM_RBUTTONUP, Button::Right, MouseInput::Type::ButtonUp},
        };
        for (const Step& s : steps) {
            result = 42;
            // wParam names the left button in every step, so the expected buttons can come only
            // from the message itself.
            EXPECT_TRUE(send(s.msg, MK_LBUTTON, MAKELPARAM(30, 40)));
            EXPECT_EQ(result, 0);
        }
        ASSERT_EQ(mice.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(mice[i].buttons, steps[i].button);
            EXPECT_EQ(mice[i].type, steps[i].type);
            // Button records leave position, move and global at zero, even though the message
            // carries (30, 40).
            EXPECT_EQ((std::tuple{mice[i].position.x, mice[i].move.y, mice[i].global.x}), (std::tuple{0, 0, 0}));
        }
        // In absolute mode each press captures the pointer and each release gives it up, without
        // counting held buttons. In relative mode the presses still capture, but no button release
        // ends the capture.
        std::vector<std::string> expected =
            relative ? std::vector<std::string>{"SetCapture(hwnd?)", "SetCapture(hwnd?)", "SetCapture(hwnd?)"}
                     : std::vector<std::string>{"SetCapture(hwnd?)", "SetCapture(hwnd?)", "ReleaseCapture()",
                                                "SetCapture(hwnd?)", "ReleaseCapture()",  "ReleaseCapture()"};
        EXPECT_EQ(fake.callsNamed({"SetCapture", "ReleaseCapture"}), expected) << "relative " << relative;
    }
}

TEST_F(WriterTest, OtherMessagesPassUntouched) {
    useChannel(false);
    for (UINT msg : {WM_LBUTTONDBLCLK, WM_MOUSEHWHEEL, WM_CHAR, WM_SIZE, UINT{0x020B} /* XBUTTONDOWN */}) {
        result = 42;
        // The high word of wParam is 120, a full notch, so the horizontal wheel message would
        // produce a record if it were treated like the vertical one.
        EXPECT_TRUE(send(msg, 0x00780000, MAKELPARAM(3, 4)));
        EXPECT_EQ(result, 42);
    }
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(mice.empty());
}

TEST_F(WriterTest, WithoutChannelNothingIsWrittenButTheRestHappens) {
    // useChannel is not called, so the writer still holds a null channel. It must skip the write
    // but go on to capture the pointer and remember the mouse position.
    EXPECT_TRUE(send(WM_KEYDOWN, 'A', keyParam(0x1E)));
    EXPECT_TRUE(send(WM_LBUTTONDOWN, 0, 0));
    EXPECT_TRUE(send(WM_MOUSEMOVE, 0, MAKELPARAM(9, 9)));
    EXPECT_EQ((std::pair{writer.lastMousePos.x, writer.lastMousePos.y}), (std::pair{9, 9}));
    EXPECT_EQ(fake.callsNamed({"SetCapture"}).size(), 1u);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(mice.empty());
}

} // namespace
} // namespace zq::input::writer
