// The native window and the input writer on a private X server: a GL window
// opens, draws and reads back; XTest keys, pointer moves, buttons and the
// wheel arrive as input records; resizes, the title and the cursor reach X.

#include "platform/win32/Api.hpp"
#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"
#include "tests/platform/KeyboardLayout.hpp"
#include "tests/support/Xvfb.hpp"
#include "zq/brenn/Brenn.hpp"
#include "zq/brenn/backend/Native.hpp"
#include "zq/input/Writer.hpp"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using zq::brenn::backend::GLWindow;
using zq::input::KeyboardInput;
using zq::input::MouseInput;

// Runs a real GL window on a private X server and checks what passes between the two. Tests inject
// input with XTest or change the window through Xlib; pumpFor() makes the window handle its
// messages, the message hook hands them to the input writer, and the writer's records pass through
// the channel to handlers that collect them in keys and mice. open() has to come before anything
// that pumps, because pumping uses window. Waiting helpers report no timeout themselves, so each
// test checks the result afterwards.
class X11WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZQ_REQUIRE_PRIVATE_XVFB();
        // A connection opened before the private server started goes elsewhere.
        if (auto* d = win32::xDisplay(); d && zq::test::privateXvfbDisplay() != DisplayString(d))
            win32::closeXDisplay();
        // Fetched after the check above, since a connection closed there would leave dpy dangling.
        dpy = win32::xDisplay();
        ASSERT_NE(dpy, nullptr);
        zq::brenn::initBrenn();
        channel = std::make_shared<zq::input::InputChannel>();
        auto reader = std::make_shared<zq::input::InputReader>();
        // The record is copied, so that keys stays valid after the dispatch has ended.
        reader->registerHandler<KeyboardInput>([this](const KeyboardInput* k) { keys.push_back(*k); });
        reader->registerHandler<MouseInput>([this](const MouseInput* m) { mice.push_back(*m); });
        channel->addReader(reader);
    }

    void TearDown() override {
        // The pointer is null if the test stopped before open().
        if (window) window->destroy();
        // The layout belongs to the server rather than to the window, so without this it would
        // stay in force for whatever uses the server next.
        if (layoutChanged) {
            EXPECT_TRUE(zq::test::setKeyboardLayout("us"));
        }
    }

    // Switches the server's layout (back to "us" after the test) and lets
    // the window see the change.
    void useLayout(const char* layout) {
        // Set before the switch, so that TearDown restores the layout even if the switch fails
        // halfway.
        layoutChanged = true;
        ASSERT_TRUE(zq::test::setKeyboardLayout(layout));
        pumpFor(std::chrono::milliseconds(50));
    }

    // Presses and releases the keys (X key codes) with the modifiers held
    // around them; returns the records of those keys, Down then Up.
    std::vector<KeyboardInput> typeKeys(const std::vector<unsigned>& codes, const std::vector<unsigned>& held) {
        keys.clear();
        // The modifiers go down before the first key and come up after the last, so their records
        // sit at the two ends of keys. The slice returned below depends on this.
        for (unsigned m : held) XTestFakeKeyEvent(dpy, m, True, CurrentTime);
        for (unsigned c : codes) {
            XTestFakeKeyEvent(dpy, c, True, CurrentTime);
            XTestFakeKeyEvent(dpy, c, False, CurrentTime);
        }
        for (unsigned m : held) XTestFakeKeyEvent(dpy, m, False, CurrentTime);
        XSync(dpy, False);
        // Each key and each modifier gives a Down and an Up. One key with two modifiers held makes
        // 2 * (1 + 2) = 6 records, and dropping two at each end leaves the key's own pair.
        const std::size_t total = 2 * (codes.size() + held.size());
        pumpUntil([&] { return keys.size() >= total; });
        // Keeps listening for a moment after the expected count is reached, so that surplus
        // records fail the check below.
        pumpFor(std::chrono::milliseconds(20));
        EXPECT_EQ(keys.size(), total);
        // With too few records the iterators below could cross, so the caller gets an empty list,
        // which its own size check rejects.
        if (keys.size() != total) return {};
        return std::vector<KeyboardInput>(keys.begin() + static_cast<std::ptrdiff_t>(held.size()),
                                          keys.end() - static_cast<std::ptrdiff_t>(held.size()));
    }

    // Opens an undecorated window at (100, 100) with the input writer as its hook.
    void open(int width = 200, int height = 150) {
        window = std::make_unique<GLWindow>();
        window->setDecorations(false).setTitle("X11WindowTest").setPosition(zq::numra::core::vec2i(100, 100));
        window->setWidth(width);
        window->setHeight(height);
        ::testing::internal::CaptureStdout();
        // Only create() runs while stdout is captured, so output holds any warning about the pixel
        // format and nothing from the test itself.
        window->create();
        output = ::testing::internal::GetCapturedStdout();
        auto writer = std::make_shared<zq::input::writer::Win32InputWriter>(channel, false);
        // The hook holds a share of the writer, which keeps it alive after open() returns. It is
        // installed after create(), so messages handled during creation do not pass through it.
        window->messageHook = [this, writer](win32::HWND h, win32::UINT m, win32::WPARAM w, win32::LPARAM l,
                                             win32::LRESULT& r) {
            bool keyDown = m == win32::WM_KEYDOWN || m == win32::WM_SYSKEYDOWN;
            // Counted ahead of the writer, because repeats are not meant to become records. Tests
            // use the count to know that the server really did auto-repeat.
            if (keyDown && (l & win32::KF_PREVIOUS_DOWN)) ++repeatedKeyMessages;
            return writer->onMessage(h, m, w, l, r);
        };
        xWindow = win32::xWindowOf(window->hdc);
        ASSERT_NE(xWindow, 0u);
        // Mapping is asynchronous, and X does not give the focus to a window that is not viewable,
        // so tests must not start before this.
        pumpUntil([&] {
            XWindowAttributes a;
            XGetWindowAttributes(dpy, xWindow, &a);
            return a.map_state == IsViewable;
        });
        // Lets the events caused by opening settle; the records they produced are then dropped, so
        // each test starts with empty lists.
        pumpFor(std::chrono::milliseconds(50));
        keys.clear();
        mice.clear();
    }

    // Pumps the window's messages and drains the channel until done() holds
    // (or a generous limit passes, and the test's checks then fail).
    void pumpUntil(const std::function<bool()>& done) {
        // The condition is tested before the first pump, so a wait that is already satisfied costs
        // nothing. Otherwise it is tried again about every 5 ms for up to five seconds.
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < limit) pumpFor(std::chrono::milliseconds(5));
    }
    void pumpFor(std::chrono::milliseconds span) {
        auto end = std::chrono::steady_clock::now() + span;
        // The body runs at least once, however short the span is.
        do {
            // The order carries one event the whole way in a single round: XSync brings it from
            // the server, update() turns it into messages and records, and dispatchAll() delivers
            // these to the handlers. The False keeps queued events, which the window still has to
            // read.
            XSync(dpy, False);
            window->update();
            channel->dispatchAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < end);
    }

    // Finds the key by its symbol, whereas typeKeys() takes key codes. It does not pump, so
    // records appear only after a later pump, and a pressed key stays down on the server until a
    // second call releases it.
    void key(KeySym sym, bool press) {
        XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), press, CurrentTime);
        XSync(dpy, False);
    }

    // Borrowed from the platform layer, which is why no test closes it. Settings made on it
    // therefore affect the window too.
    Display* dpy = nullptr;
    std::string output; // what create() wrote
    std::unique_ptr<GLWindow> window;
    // The X id is kept apart from the window's handles, so it can still be named after those are
    // gone.
    unsigned long xWindow = 0;
    std::shared_ptr<zq::input::InputChannel> channel;
    // Grows from open() onwards, and typeKeys() clears it before each run.
    std::vector<KeyboardInput> keys;
    std::vector<MouseInput> mice;
    bool layoutChanged = false;
    int repeatedKeyMessages = 0; // raw auto-repeated key presses the window received
};

// X key codes of the evdev keymap: the evdev code plus 8.
constexpr unsigned shiftKey = 50;
constexpr unsigned leftCtrlKey = 37;
constexpr unsigned leftAltKey = 64;
constexpr unsigned altGrKey = 108; // right Alt: AltGr in the layouts that have one
// For example, evdev code 30 becomes X key code 38.
constexpr unsigned evdevKey(unsigned code) { return code + 8; }

TEST_F(X11WindowTest, GLWindowClearsAndReadsBackPixels) {
    open(64, 48);
    EXPECT_TRUE(window->created());
    EXPECT_TRUE(window->visible());
    EXPECT_TRUE(window->pixelFormatChosen);
    EXPECT_GT(window->hdc->pixelFormat, 0);
    // The second pass gave the window the extension's format.
    EXPECT_EQ(window->hdc->pixelFormat, window->pixelFormat);
    EXPECT_EQ(output, "") << "no warning: the extension is offered";
    // A minimum, since the format may count alpha bits among its colour bits.
    EXPECT_GE(window->colorBits(), 24);
    using namespace zq::brenn;
    GL gl = window->getGL();
    gl.Viewport(0, 0, 64, 48);
    gl.ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Finish();
    // The pixels are read from the back buffer before the swap, because its contents are undefined
    // afterwards.
    gl.ReadBuffer(GL_BACK);
    std::vector<unsigned char> pixels(64 * 48 * 4, 0);
    gl.ReadPixels(0, 0, 64, 48, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Samples the first, middle and last pixels. The buffer has 64 * 48 * 4 = 12288 bytes, so the
    // offsets are 0, 6144 and 12284, all multiples of 4 and so each the start of a pixel.
    for (std::size_t i : {std::size_t{0}, pixels.size() / 2, pixels.size() - 4}) {
        EXPECT_EQ(pixels[i], 0);
        EXPECT_EQ(pixels[i + 1], 255);
        EXPECT_EQ(pixels[i + 2], 0);
    }
    window->swapBuffers();
}

TEST_F(X11WindowTest, AShownWindowTakesTheKeyboardFocus) {
    // As on a fresh server without a window manager: keys go to the window
    // under the pointer, and the pointer is elsewhere.
    XSetInputFocus(dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
    // The window covers 100 to 300 across and 100 to 250 down, so the pointer at (1000, 700) is
    // outside it. Keys can then arrive only if opening the window takes the focus.
    XTestFakeMotionEvent(dpy, -1, 1000, 700, CurrentTime);
    XSync(dpy, False);
    open();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    EXPECT_EQ(focus, xWindow);
    key(XK_a, true);
    key(XK_a, false);
    pumpUntil([&] { return keys.size() >= 2; });
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].unicode, U'a');
}

TEST_F(X11WindowTest, KeysArriveAsDownAndUpRecordsWithX11Symbols) {
    open();
    // Up stays pressed on the server until the release below, which gives auto-repeat time to
    // begin.
    key(XK_Up, true);
    // Held until the server's auto-repeat has really sent repeated presses.
    pumpUntil([&] { return repeatedKeyMessages >= 2; });
    key(XK_Up, false);
    ASSERT_GE(repeatedKeyMessages, 2) << "the key did not auto-repeat";
    for (KeySym sym : {XK_Escape, XK_space}) {
        key(sym, true);
        key(sym, false);
    }
    pumpUntil([&] { return keys.size() >= 6; });
    // The extra pump gives a seventh record the chance to show up, which the size check would then
    // catch.
    pumpFor(std::chrono::milliseconds(50));
    struct Expected {
        zq::input::KeySym sym;
        KeyboardInput::Type type;
    };
    const Expected expected[] = {
        {zq::input::KeySym::Up, KeyboardInput::Type::Down},     {zq::input::KeySym::Up, KeyboardInput::Type::Up},
        {zq::input::KeySym::Escape, KeyboardInput::Type::Down}, {zq::input::KeySym::Escape, KeyboardInput::Type::Up},
        {zq::input::KeySym::space, KeyboardInput::Type::Down},  {zq::input::KeySym::space, KeyboardInput::Type::Up},
    };
    // Three keys give six records although Up repeated at least twice: the writer must drop the
    // repeats.
    ASSERT_EQ(keys.size(), std::size(expected));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].keySym, expected[i].sym) << i;
        EXPECT_EQ(keys[i].type, expected[i].type) << i;
        EXPECT_EQ(keys[i].modifiers & 0x3C3u, 0u) << i;
    }
    EXPECT_EQ(keys[4].unicode, U' ');
    // Escape carries its control character, 0x1B, rather than the value for no character.
    EXPECT_EQ(keys[2].unicode, U'\x1B');
}

TEST_F(X11WindowTest, HeldKeyGivesOneDownAndOneUpAlsoWhenRepeatsComeAsPairs) {
    open();
    Bool supported = False;
    // In this mode a held key looks like a run of releases and presses. The window has to tell
    // such a pair from a real release, or the test would see more than one Down and one Up.
    XkbSetDetectableAutoRepeat(dpy, False, &supported); // repeats as release/press pairs
    key(XK_Up, true);
    pumpUntil([&] { return repeatedKeyMessages >= 2; });
    key(XK_Up, false);
    pumpUntil([&] { return keys.size() >= 2; });
    pumpFor(std::chrono::milliseconds(50));
    // Put back before the assertions, since a failing one returns at once and would leave the
    // shared connection in the other mode.
    XkbSetDetectableAutoRepeat(dpy, True, &supported);
    ASSERT_GE(repeatedKeyMessages, 2) << "the key did not auto-repeat";
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].type, KeyboardInput::Type::Down);
    EXPECT_EQ(keys[1].type, KeyboardInput::Type::Up);
    EXPECT_EQ(keys[1].keySym, zq::input::KeySym::Up);
}

TEST_F(X11WindowTest, KeyReleasedWhileUnfocusedPressesAgainAfterwards) {
    open();
    key(XK_Up, true);
    pumpUntil([&] { return keys.size() >= 1; });
    // With the focus set to None the server discards key events, so the window never learns of the
    // release that follows.
    XSetInputFocus(dpy, None, RevertToNone, CurrentTime);
    key(XK_Up, false); // goes to no window of ours
    pumpFor(std::chrono::milliseconds(50));
    XSetInputFocus(dpy, xWindow, RevertToParent, CurrentTime);
    // The window may still believe Up is held from before. This press must nevertheless count as a
    // new one and not as a repeat.
    key(XK_Up, true);
    key(XK_Up, false);
    pumpUntil([&] { return keys.size() >= 3; });
    // The release that was lost gets no record of its own, so the sequence is Down, Down, Up.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].type, KeyboardInput::Type::Down);
    EXPECT_EQ(keys[1].type, KeyboardInput::Type::Down);
    EXPECT_EQ(keys[2].type, KeyboardInput::Type::Up);
}

TEST_F(X11WindowTest, ShiftedLetterKeepsItsSymbolAndGivesTheCapital) {
    open();
    key(XK_Shift_L, true);
    key(XK_a, true);
    key(XK_a, false);
    key(XK_Shift_L, false);
    pumpUntil([&] { return keys.size() >= 4; });
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].keySym, zq::input::KeySym::Shift_L);
    // The symbol names the key without its modifiers, here 0x61 for a, while unicode holds the
    // character typed, A.
    EXPECT_EQ(static_cast<std::uint32_t>(keys[1].keySym), 0x61u);
    EXPECT_EQ(keys[1].unicode, U'A');
    EXPECT_EQ(keys[1].modifiers & KeyboardInput::Modifiers::LShift, KeyboardInput::Modifiers::LShift);
    EXPECT_EQ(keys[3].type, KeyboardInput::Type::Up);
}

TEST_F(X11WindowTest, CapsLockRecordsFollowTheToggleAsItFlipsOnThePress) {
    open();
    // Two presses of Caps Lock also leave the server's lock off again, as the test found it.
    for (KeySym sym : {XK_Caps_Lock, XK_a, XK_Caps_Lock, XK_a}) {
        key(sym, true);
        key(sym, false);
    }
    pumpUntil([&] { return keys.size() >= 8; });
    struct Expected {
        std::uint32_t sym;
        KeyboardInput::Type type;
        bool capsOn;
        char32_t unicode;
    };
    using T = KeyboardInput::Type;
    const std::uint32_t caps = 0xFFFFFF; // no symbol of its own
    // The lock turns on with the first press, so that Down record already shows it, and it turns
    // off with the second press rather than the release. Both Caps Lock records of a pair
    // therefore agree. The value 0xFFFF means that the key types no character.
    const Expected expected[] = {
        {caps, T::Down, true, 0xFFFF}, {caps, T::Up, true, 0xFFFF},    {0x61, T::Down, true, U'A'},
        {0x61, T::Up, true, U'A'},     {caps, T::Down, false, 0xFFFF}, {caps, T::Up, false, 0xFFFF},
        {0x61, T::Down, false, U'a'},  {0x61, T::Up, false, U'a'},
    };
    ASSERT_EQ(keys.size(), std::size(expected));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(static_cast<std::uint32_t>(keys[i].keySym), expected[i].sym) << i;
        EXPECT_EQ(keys[i].type, expected[i].type) << i;
        EXPECT_EQ((keys[i].modifiers & KeyboardInput::Modifiers::CapsLock) != 0, expected[i].capsOn) << i;
        EXPECT_EQ(keys[i].unicode, expected[i].unicode) << i;
    }
}

TEST_F(X11WindowTest, KeysTypeTheCharactersOfTheActiveLayoutAtEveryLevel) {
    open();
    enum Level { Plain, Shift, AltGr, ShiftAltGr, CtrlAlt }; // Ctrl+Alt stands for AltGr, as on Windows
    struct Case {
        const char* layout;
        unsigned evdev;
        Level level;
        char32_t unicode;
        // The expected symbol comes from the key's plain character at every level: key 3 in "us"
        // with Shift types @ but keeps the symbol 2.
        std::uint32_t keySym;
    };
    // Stands for keys whose plain character is outside ASCII, such as ü, and which therefore have
    // no symbol.
    const std::uint32_t none = 0xFFFFFF;
    // clang-format off
    const Case cases[] = {
        {"us", 3, Shift, U'@', '2'},        {"us", 26, Plain, U'[', '['},      {"us", 26, Shift, U'{', '['},
        {"us", 30, Plain, U'a', 'a'},       {"us", 30, AltGr, U'a', 'a'},
        {"de", 16, AltGr, U'@', 'q'},       {"de", 18, AltGr, U'€', 'e'},       {"de", 8, AltGr, U'{', '7'},
        {"de", 9, AltGr, U'[', '8'},        {"de", 26, Plain, U'ü', none},      {"de", 26, Shift, U'Ü', none},
        {"de", 21, Plain, U'z', 'z'},       {"de", 44, Plain, U'y', 'y'},       {"de", 12, Plain, U'ß', none},
        {"de", 12, AltGr, U'\\', none},    {"de", 16, ShiftAltGr, U'Ω', 'q'},  {"de", 50, AltGr, U'µ', 'm'},
        {"fr", 2, Plain, U'&', '&'},        {"fr", 2, Shift, U'1', '&'},        {"fr", 3, Plain, U'é', none},
        {"fr", 11, Plain, U'à', none},      {"fr", 11, AltGr, U'@', none},      {"fr", 5, AltGr, U'{', '\''},
        {"fr", 6, AltGr, U'[', '('},        {"fr", 16, Plain, U'a', 'a'},       {"fr", 18, AltGr, U'€', 'e'},
        {"fr", 39, Plain, U'm', 'm'},
        // Dead keys type nothing themselves; their symbol is the character they show.
        {"de", 41, Plain, 0xFFFF, '^'},     {"fr", 26, Plain, 0xFFFF, '^'},
        {"de", 16, CtrlAlt, U'@', 'q'},     {"fr", 18, CtrlAlt, U'€', 'e'},
    };
    // clang-format on
    std::string current;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " key " + std::to_string(c.evdev) + " level " + std::to_string(c.level));
        // Switching takes a server call and a pump, so neighbouring rows that share a layout
        // switch only once.
        if (current != c.layout) useLayout(c.layout);
        current = c.layout;
        std::vector<unsigned> held;
        if (c.level == Shift || c.level == ShiftAltGr) held.push_back(shiftKey);
        if (c.level == AltGr || c.level == ShiftAltGr) held.push_back(altGrKey);
        // Neither key is AltGr itself, so the window has to recognise the two held together. On
        // "de", key 16 must then give @ just as it does with AltGr.
        if (c.level == CtrlAlt) {
            held.push_back(leftCtrlKey);
            held.push_back(leftAltKey);
        }
        std::vector<KeyboardInput> typed = typeKeys({evdevKey(c.evdev)}, held);
        ASSERT_EQ(typed.size(), 2u);
        // The Up record has to carry the same character and symbol as the Down.
        for (const KeyboardInput& k : typed) {
            EXPECT_EQ(static_cast<std::uint32_t>(k.unicode), static_cast<std::uint32_t>(c.unicode));
            EXPECT_EQ(static_cast<std::uint32_t>(k.keySym), c.keySym);
        }
    }
}

// Every character key of each layout, at each of the four levels, gives
// the character the server's own keymap gives for that key and level.
TEST_F(X11WindowTest, EveryCharacterKeyOfEachLayoutTypesWhatTheKeymapSays) {
    open();
    std::vector<unsigned> codes;
    for (auto [first, last] : {std::pair{2u, 13u}, {16u, 27u}, {30u, 41u}, {43u, 53u}, {86u, 86u}})
        for (unsigned e = first; e <= last; ++e) codes.push_back(evdevKey(e));
    // The ranges above are inclusive and add up to 12 + 12 + 12 + 11 + 1 = 48 keys. The next loop
    // appends 21 more, and the position in codes is what later tells the two groups apart.
    const std::size_t characterKeys = codes.size(); // the rest have symbols of their own
    // Escape, Backspace, Tab, Enter, space and the keypad.
    for (auto [first, last] :
         {std::pair{1u, 1u}, {14u, 15u}, {28u, 28u}, {55u, 55u}, {57u, 57u}, {71u, 83u}, {96u, 96u}, {98u, 98u}})
        for (unsigned e = first; e <= last; ++e) codes.push_back(evdevKey(e));
    for (const char* layout : {"us", "de", "fr"}) {
        useLayout(layout);
        // A connection of its own reads the new keymap afresh.
        Display* reference = XOpenDisplay(zq::test::privateXvfbDisplay().c_str());
        ASSERT_NE(reference, nullptr);
        int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        ASSERT_TRUE(XkbQueryExtension(reference, &opcode, &event, &error, &major, &minor));
        // The result is 0 when the layout has no key for this symbol, which the next line relies
        // on.
        unsigned level3 = XkbKeysymToModifiers(reference, XK_ISO_Level3_Shift);
        unsigned altGrMods = level3 ? level3 : Mod1Mask; // without AltGr the key is Alt
        auto expectedChar = [&](unsigned code, unsigned mods) -> std::uint32_t {
            unsigned consumed = 0;
            KeySym sym = NoSymbol;
            XkbLookupKeySym(reference, static_cast<KeyCode>(code), mods, &consumed, &sym);
            // Returns 0 for a symbol without a character, such as a dead key; the next line turns
            // that into 0xFFFF, the value the records use.
            std::uint32_t c = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(sym));
            return c ? c : 0xFFFF;
        };
        // Each row states one level twice, as the keys to hold and as the modifier mask they
        // produce. The two must agree, or the typed and the looked-up characters belong to
        // different levels.
        const std::pair<std::vector<unsigned>, unsigned> levels[] = {
            {{}, 0}, {{shiftKey}, ShiftMask}, {{altGrKey}, altGrMods}, {{shiftKey, altGrKey}, ShiftMask | altGrMods}};
        for (const auto& [held, mods] : levels) {
            // Types all 69 keys in one run while the modifiers stay down, which gives 138 records
            // once those of the modifiers are cut off.
            std::vector<KeyboardInput> typed = typeKeys(codes, held);
            ASSERT_EQ(typed.size(), 2 * codes.size()) << layout;
            for (std::size_t i = 0; i < codes.size(); ++i) {
                std::uint32_t expected = expectedChar(codes[i], mods);
                // Group 0 and level 0 give the key's symbol without modifiers, the one that keySym
                // is derived from at every level.
                KeySym base = XkbKeycodeToKeysym(reference, static_cast<KeyCode>(codes[i]), 0, 0);
                std::uint32_t baseChar = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(base));
                if (baseChar >= 'A' && baseChar <= 'Z') baseChar += 0x20;
                // typeKeys() releases each key before it presses the next, so records 2 * i and 2
                // * i + 1 are the Down and Up of codes[i].
                for (const KeyboardInput& k : {typed[2 * i], typed[2 * i + 1]}) {
                    EXPECT_EQ(static_cast<std::uint32_t>(k.unicode), expected)
                        << layout << " key " << codes[i] - 8 << " mods " << mods;
                    // Dead keys show their spacing character.
                    if (i < characterKeys && (base < 0xFE50 || base > 0xFE93)) {
                        // Only printable ASCII counts as a symbol; a key such as é is expected to
                        // give 0xFFFFFF. The condition above leaves out the dead keys, as their
                        // symbols have no character to compare with.
                        EXPECT_EQ(static_cast<std::uint32_t>(k.keySym),
                                  baseChar >= 0x20 && baseChar <= 0x7F ? baseChar : 0xFFFFFFu)
                            << layout << " key " << codes[i] - 8;
                    }
                }
            }
        }
        // The next layout gets a new connection, as this one may hold on to the keymap it has
        // read.
        XCloseDisplay(reference);
    }
}

TEST_F(X11WindowTest, PointerMovesButtonsAndWheelArriveAsRecords) {
    open();
    XTestFakeMotionEvent(dpy, -1, 110, 112, CurrentTime);
    XSync(dpy, False);
    pumpUntil([&] { return !mice.empty(); });
    // X numbers the left button 1 and the right button 3.
    for (unsigned button : {1u, 3u})
        for (bool press : {true, false}) XTestFakeButtonEvent(dpy, button, press, CurrentTime);
    // X has no wheel events of their own: a notch up is a click of button 4 and a notch down a
    // click of button 5.
    for (unsigned button : {4u, 5u})
        for (bool press : {true, false}) XTestFakeButtonEvent(dpy, button, press, CurrentTime);
    XSync(dpy, False);
    // One move, four button records and two wheel records make seven. The releases of buttons 4
    // and 5 give none, because a notch has no Up.
    pumpUntil([&] { return mice.size() >= 7; });
    using B = MouseInput::Button;
    using T = MouseInput::Type;
    // The move is listed with Left although no button is down, so buttons says nothing about a
    // record whose type is Move.
    const std::pair<B, T> expected[] = {
        {B::Left, T::Move},      {B::Left, T::ButtonDown},    {B::Left, T::ButtonUp},       {B::Right, T::ButtonDown},
        {B::Right, T::ButtonUp}, {B::WheelUp, T::ButtonDown}, {B::WheelDown, T::ButtonDown}};
    ASSERT_EQ(mice.size(), std::size(expected));
    for (std::size_t i = 0; i < mice.size(); ++i) {
        EXPECT_EQ(mice[i].buttons, expected[i].first) << i;
        EXPECT_EQ(mice[i].type, expected[i].second) << i;
    }
    // The window's corner is at (100, 100), so the screen position (110, 112) is (10, 12) inside
    // it.
    EXPECT_EQ(mice[0].position.x, 10);
    EXPECT_EQ(mice[0].position.y, 12);
    EXPECT_EQ(mice[0].global.x, 110);
    EXPECT_EQ(mice[0].global.y, 112);
}

TEST_F(X11WindowTest, RelativeModeRecentresThePointer) {
    open(200, 150);
    auto relative = std::make_shared<zq::input::writer::Win32InputWriter>(channel, true);
    // Replaces the hook from open(), so the absolute writer no longer sees messages and each move
    // is recorded once.
    window->messageHook = [relative](win32::HWND h, win32::UINT m, win32::WPARAM w, win32::LPARAM l,
                                     win32::LRESULT& r) { return relative->onMessage(h, m, w, l, r); };
    // The client area starts at (100, 100); its centre is (100, 75).
    XTestFakeMotionEvent(dpy, -1, 210, 170, CurrentTime);
    XSync(dpy, False);
    pumpUntil([&] { return !mice.empty(); });
    // Moving the pointer back to the centre causes a motion event of its own. This wait gives it
    // time to arrive, so that the size check can show it was not recorded.
    pumpFor(std::chrono::milliseconds(50));
    ASSERT_EQ(mice.size(), 1u) << "the recentring move writes nothing";
    EXPECT_EQ((std::pair{mice[0].move.x, mice[0].move.y}), (std::pair{10, -5}));
    // In relative mode position does not hold the client coordinates (110, 70); after the first
    // move it equals that move.
    EXPECT_EQ((std::pair{mice[0].position.x, mice[0].position.y}), (std::pair{10, -5}));
    win32::POINT p{};
    win32::GetCursorPos(&p);
    // The centre on the screen is 100 + 100 across and 100 + 75 down.
    EXPECT_EQ((std::pair{p.x, p.y}), (std::pair{200, 175}));
}

TEST_F(X11WindowTest, MinimisingAndRestoringChangeVisibility) {
    open();
    std::vector<std::pair<int, int>> sizes;
    window->setResizeHandler([&](int w, int h) { sizes.emplace_back(w, h); });
    XUnmapWindow(dpy, xWindow); // as a window manager iconifies
    pumpUntil([&] { return !window->visible(); });
    EXPECT_FALSE(window->visible());
    XMapWindow(dpy, xWindow);
    pumpUntil([&] { return window->visible(); });
    EXPECT_TRUE(window->visible());
    // Hiding is reported as a size of 0 by 0 and showing again as the full size, so a resize
    // handler must cope with zero.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{0, 0}, {200, 150}}));
    // The handler refers to the local sizes. It is removed before the test returns, because
    // TearDown still destroys the window and must not call into a dead variable.
    window->setResizeHandler(nullptr);
}

TEST_F(X11WindowTest, ResizesReachTheResizeHandler) {
    open();
    std::vector<std::pair<int, int>> sizes;
    window->setResizeHandler([&](int w, int h) { sizes.emplace_back(w, h); });
    XResizeWindow(dpy, xWindow, 220, 170); // from outside, as a window manager would
    XSync(dpy, False);
    pumpUntil([&] { return !sizes.empty(); });
    ASSERT_FALSE(sizes.empty());
    // Only the last entry is compared, so reports of other sizes on the way would do no harm.
    EXPECT_EQ(sizes.back(), (std::pair{220, 170}));
    window->setWidth(300); // our own resize is reported at once
    // The height is 150 again and not 170: setWidth() combines the new width with the height set
    // in open(), and the outside resize did not change that one.
    EXPECT_EQ(sizes.back(), (std::pair{300, 150}));
    EXPECT_EQ(window->clientWidth, 300);
    XWindowAttributes a;
    XGetWindowAttributes(dpy, xWindow, &a);
    EXPECT_EQ(a.width, 300);
    window->setResizeHandler(nullptr);
}

TEST_F(X11WindowTest, OwnResizesReportEachNewSizeOnceAndNeverGoBack) {
    open(200, 150);
    std::vector<std::pair<int, int>> sizes;
    window->setResizeHandler([&](int w, int h) { sizes.emplace_back(w, h); });
    // Reported as 320 by 150, because the height has not been changed yet; the next call then
    // gives 320 by 240.
    window->setWidth(320);
    window->setHeight(240);
    // The server's echoes of both changes arrive now; none may count as new.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
        pumpFor(std::chrono::milliseconds(5));
        // Checked after every pump and not just at the end. A late echo of the first change, 320
        // by 150, could otherwise set the height back for a moment and go unnoticed.
        ASSERT_EQ((std::pair{window->clientWidth, window->clientHeight}), (std::pair{320, 240}));
    }
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{320, 150}, {320, 240}}));
    XWindowAttributes a;
    XGetWindowAttributes(dpy, xWindow, &a);
    EXPECT_EQ((std::pair{a.width, a.height}), (std::pair{320, 240}));
    window->setResizeHandler(nullptr);
}

TEST_F(X11WindowTest, TitlePositionAndCursorReachTheServer) {
    open();
    window->setTitle("Vexmoor arena");
    char* name = nullptr;
    XFetchName(dpy, xWindow, &name);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Vexmoor arena");
    XFree(name);

    window->setPosition(zq::numra::core::vec2i(40, 30));
    XSync(dpy, False);
    Window child;
    int x = 0, y = 0;
    // Translates the window's own corner to root coordinates. As the window has no decorations,
    // this equals the position that was set.
    XTranslateCoordinates(dpy, xWindow, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    EXPECT_EQ((std::pair{x, y}), (std::pair{40, 30}));

    // This point is inside the window, now at (40, 30). The cursor checks below need that, since
    // the server shows the cursor of the window under the pointer.
    win32::SetCursorPos(60, 50);
    win32::POINT p{};
    win32::GetCursorPos(&p);
    EXPECT_EQ((std::pair{p.x, p.y}), (std::pair{60, 50}));

    int major = 4, minor = 0;
    // XFixes requires a client to agree on a version before it uses the extension's other
    // requests.
    ASSERT_TRUE(XFixesQueryVersion(dpy, &major, &minor));
    auto cursorIsBlank = [&] {
        XSync(dpy, False);
        // Returns the cursor that the server is displaying now, as ARGB pixels. It counts as blank
        // when the alpha byte of every pixel is zero, so a fully transparent cursor passes as
        // hidden.
        XFixesCursorImage* image = XFixesGetCursorImage(dpy);
        bool blank = true;
        for (int i = 0; i < image->width * image->height; ++i)
            if (image->pixels[i] & 0xFF000000ul) blank = false;
        XFree(image);
        return blank;
    };
    EXPECT_FALSE(cursorIsBlank());
    window->showCursor(false);
    EXPECT_TRUE(cursorIsBlank());
    window->showCursor(true);
    EXPECT_FALSE(cursorIsBlank());
}

TEST_F(X11WindowTest, WindowCarriesTheClassInputHintAndTitleADesktopReads) {
    open();
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(dpy, xWindow, &hint));
    EXPECT_STREQ(hint.res_name, program_invocation_short_name);
    std::string className = program_invocation_short_name;
    // The class is the program's name with a capital first letter, so a program called demo would
    // have the class Demo. The inner cast is needed because toupper() is undefined for negative
    // char values.
    className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
    EXPECT_EQ(std::string(hint.res_class), className);
    XFree(hint.res_name);
    XFree(hint.res_class);

    XWMHints* hints = XGetWMHints(dpy, xWindow);
    ASSERT_NE(hints, nullptr);
    // The input field means something only when this flag is set, so the flag is checked first.
    EXPECT_TRUE(hints->flags & InputHint);
    EXPECT_TRUE(hints->input);
    XFree(hints);

    struct Case {
        const char* title;
        const char* legacyType; // what WM_NAME is encoded as (UTF-8 where compound text has no en dash)
    };
    // ASCII and Latin-1 titles, including the ü, fit the STRING type. Greek and Japanese need
    // COMPOUND_TEXT, and the en dash forces UTF8_STRING.
    for (const Case& c : {Case{"Vexmoor arena", "STRING"}, Case{"Zürich", "STRING"},
                          Case{"Ζυγός 東京", "COMPOUND_TEXT"}, Case{"Arena – 東京", "UTF8_STRING"}}) {
        SCOPED_TRACE(c.title);
        window->setTitle(c.title);
        XSync(dpy, False);
        XTextProperty legacy{};
        ASSERT_TRUE(XGetWMName(dpy, xWindow, &legacy));
        char* type = XGetAtomName(dpy, legacy.encoding);
        EXPECT_STREQ(type, c.legacyType);
        XFree(type);
        char** list = nullptr;
        int count = 0;
        // Success is stricter than it looks: a positive result would mean that some characters
        // could not be converted.
        ASSERT_EQ(Xutf8TextPropertyToTextList(dpy, &legacy, &list, &count), Success);
        ASSERT_EQ(count, 1);
        EXPECT_STREQ(list[0], c.title);
        XFreeStringList(list);
        XFree(legacy.value);

        Atom actual = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        // The length is given in units of 32 bits, so 1024 allows a title of up to 4096 bytes.
        XGetWindowProperty(dpy, xWindow, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 1024, False, AnyPropertyType,
                           &actual, &format, &items, &left, &data);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(actual, XInternAtom(dpy, "UTF8_STRING", False));
        // The property consists of 8-bit items, so items is the length in bytes and not in
        // characters.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), items), c.title);
        XFree(data);
    }
}

TEST_F(X11WindowTest, CloseRequestFromTheServerDestroysTheWindow) {
    open();
    int closes = 0;
    window->closeHandler = [&] { ++closes; };
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = xWindow;
    // Builds the message with which a window manager asks a window to close: the type is
    // WM_PROTOCOLS and the first data item names WM_DELETE_WINDOW.
    ev.xclient.message_type = win32::wmProtocolsAtom();
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(win32::wmDeleteWindowAtom());
    // With an empty event mask the server sends the event to the client that created the window,
    // whatever events that client has selected.
    XSendEvent(dpy, xWindow, False, NoEventMask, &ev);
    pumpUntil([&] { return closes > 0; });
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(window->created());
    EXPECT_EQ(window->hwnd, nullptr);
}

TEST_F(X11WindowTest, WindowDestroyedByAnotherClientEndsLikeAClose) {
    open();
    int closes = 0;
    window->closeHandler = [&] { ++closes; };
    // Cleared first, so that the check at the end sees only errors raised after this point.
    win32::SetLastError(0);
    Display* other = XOpenDisplay(zq::test::privateXvfbDisplay().c_str());
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, xWindow); // as `xdotool windowclose` does
    // Waits until the server has carried out the destruction, before the connection that asked for
    // it is closed.
    XSync(other, False);
    XCloseDisplay(other);
    pumpUntil([&] { return closes > 0; });
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(window->created());
    EXPECT_EQ(window->hwnd, nullptr);
    // The device and GL contexts have to go along with the window handle, since the X window they
    // drew into no longer exists.
    EXPECT_EQ(window->hdc, nullptr);
    EXPECT_EQ(window->hglrc, nullptr);
    window->swapBuffers(); // nothing left to draw into
    pumpFor(std::chrono::milliseconds(20));
    // X reports errors asynchronously. The round trip brings in the replies to any request sent so
    // far, so an error caused by swapBuffers() or the pump would be recorded before the check.
    XSync(dpy, False);
    EXPECT_LT(win32::GetLastError(), win32::ERROR_X_PROTOCOL) << "no request went to the vanished window";
}

} // namespace
