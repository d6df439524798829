// The text field driven through the GUI's input routing: keyboard and
// mouse records into the input channel, frames of a fixed time step, a
// fixed-width font (8 pixels a character) and recording renderers.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "tests/zq/wendel/widgets/FakeFont.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/Input.hpp"
#include "zq/wendel/widgets/InputArea.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zq::wendel::widgets {
namespace {

using zq::input::KeyboardInput;
using zq::input::KeySym;

// Sends keyboard and mouse records to a text field, runs frames so that the GUI reads them, and
// checks the text, caret, selection, scroll range and drawing that come out. A record written by
// key() has no effect until frame() runs, so the helpers pair the two, and tests about held keys
// or blinking count their frames exactly. Input is the outer widget that owns the properties,
// while InputArea inside it holds the caret, anchor and visible range, so the tests often act on
// one and read the other. Drawing is checked through the two recorders of the fixture, which
// render() empties before each draw.
constexpr int none = 0;
// The modifiers are separate bits, so a row can combine them: ctrl | shift gives 0x41.
constexpr int shift = 0x1;
constexpr int ctrl = 0x40;
constexpr int alt = 0x100;
// Sent as the character of keys that type nothing, such as Left or Return; the area must not
// insert it.
constexpr char32_t noChar = 0xFFFF;

// The shipped Input at the top-left corner, 108 x 22: its padding (4, 3)
// leaves the editing area 100 x 16 at (4, 3), room for twelve characters.
constexpr const char* fieldScreen = R"(
    new Group root {
        size = 300 100;
        new Input field { size = 108 22; }
    }
)";

// Puts one field with a fake font on screen before each test. The font and both recorders are
// members, and the GUI or the font renderer hook keeps pointers to the first two, so they must
// stay alive until TearDown has run.
class TextInput : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // Hands out the address of a member through a hook outside the fixture; TearDown has to
        // undo it.
        setFontRenderer(&printed);
        useLibraryConfig(fieldScreen);
        gui().fixedTimeStep(step);
        // The path root.field is used only after a frame has run on the new config, since a frame
        // is what builds the widgets: the last test gets its definition error from frame(), not
        // from the loading call.
        frame();
        gui().setProperty<Font*>("root.field.font", &font);
        frame();
    }
    void TearDown() override {
        // Clears the hook while printed still exists; otherwise it would point into a destroyed
        // fixture when the next test starts.
        setFontRenderer(nullptr);
        WidgetFixture::TearDown();
    }

    Input& field() { return widget<Input>("root.field"); }
    InputArea& area() { return field().inputArea(); }

    // Only queues the record. Callers decide how many records share a frame, and a Down without
    // its Up leaves the key held, which the repeat tests rely on.
    void key(KeySym sym, char32_t unicode, int modifiers, bool down) {
        KeyboardInput k;
        k.keySym = sym;
        k.unicode = unicode;
        k.modifiers = static_cast<std::uint32_t>(modifiers);
        k.type = down ? KeyboardInput::Type::Down : KeyboardInput::Type::Up;
        gui().inputChannel()->write(k);
    }
    // A press and its release in one frame.
    void tap(KeySym sym, char32_t unicode = noChar, int modifiers = none) {
        // Both records are read in the same frame, so the key is not left held and no repeat can
        // follow however many taps are made.
        key(sym, unicode, modifiers, true);
        key(sym, unicode, modifiers, false);
        frame();
    }
    void typeText(std::u32string_view text) {
        // The character to insert travels in the second argument. The cast relies on key symbols
        // below 128 having the value of their ASCII character; beyond that VoidSymbol stands in,
        // so no key binding can match by accident.
        for (char32_t c : text) tap(c < 128 ? static_cast<KeySym>(c) : KeySym::VoidSymbol, c);
    }
    // Press and release fall into different frames, so a click takes two frames; tests that count
    // time have to include them.
    void clickAt(int x, int y) {
        move(x, y);
        press();
        frame();
        release();
        frame();
    }
    // Text, then the selection from anchor to caret.
    void setState(const std::string& text, int caret, int anchor) {
        // The order matters. The text comes first because the positions refer to it. The anchor is
        // then set as a plain caret move, which takes the anchor along; after startSelecting() the
        // second setCaret() moves the caret alone. With caret 2 and anchor 5 this leaves
        // characters 2 to 4 selected and the caret at the left end.
        area().setText(text);
        area().setCaret(anchor);
        area().startSelecting();
        area().setCaret(caret);
        area().stopSelecting();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void render() {
        // Both recorders collect what they are given, so they are emptied first and the checks see
        // a single draw.
        drawn = test::RecordingRenderer();
        printed.corners.clear();
        gui().render(drawn);
    }

    // Sums of this step carry no rounding error: 32 frames are exactly 0.5 s, so a time limit
    // falls on a predictable frame.
    static constexpr float step = 1.0f / 64; // exact in binary
    test::FakeFont font;
    test::RecordingFontRenderer printed;
    test::RecordingRenderer drawn;
};

// Each row sets up a text with caret and anchor, taps one key and compares all three. Together the
// rows fix the rules: Ctrl wins over Alt when both are down, Shift keeps the anchor, and a
// selection is deleted as a whole even where Alt would delete a word. A word step covers one run
// of letters and digits, of blanks, or of the same punctuation mark, so from 0 in "ab  cd" it
// stops at 2, before the blanks.
TEST_F(TextInput, TheKeyTableEditsTextCaretAndAnchor) {
    struct Case {
        const char* name;
        const char* before;
        // Positions count characters, not bytes: in the row with \xC3\xA9 the word ends at 4
        // although it takes five bytes. The caret comes before the anchor, as in setState().
        int caret, anchor;
        KeySym sym;
        char32_t unicode;
        int modifiers;
        const char* after;
        int caretAfter, anchorAfter;
    };
    // clang-format off
    const Case cases[] = {
        {"a character goes in at the caret",        "ac",     1, 1, KeySym::b,         'b',    none,        "abc",   2, 2},
        {"typing replaces the selection",           "hello",  5, 0, KeySym::x,         'x',    none,        "x",     1, 1},
        {"a character key inserts whatever the modifiers (no clipboard)",
                                                    "ab",     2, 2, KeySym::c,         'c',    ctrl,        "abc",   3, 3},
        {"Alt with an unbound letter types it",     "",       0, 0, KeySym::a,         'a',    alt,         "a",     1, 1},
        {"a key without a character does nothing",  "ab",     1, 1, KeySym::Return,    noChar, none,        "ab",    1, 1},
        {"a, b, d, e, f without modifiers are typed", "",     0, 0, KeySym::e,         'e',    shift,       "e",     1, 1},
        {"Left",                                    "abc",    2, 2, KeySym::Left,      noChar, none,        "abc",   1, 1},
        {"Left at the start stays",                 "abc",    0, 0, KeySym::Left,      noChar, none,        "abc",   0, 0},
        {"Left collapses a selection",              "abc",    3, 0, KeySym::Left,      noChar, none,        "abc",   2, 2},
        {"Right at the end stays",                  "abc",    3, 3, KeySym::Right,     noChar, none,        "abc",   3, 3},
        {"Shift+Left selects the last character",   "ab cd",  5, 5, KeySym::Left,      noChar, shift,       "ab cd", 4, 5},
        {"Ctrl+Shift+Left grows it to the word",    "ab cd",  4, 5, KeySym::Left,      noChar, ctrl | shift, "ab cd", 3, 5},
        {"Ctrl+Left passes blanks alone",           "ab  cd", 4, 4, KeySym::Left,      noChar, ctrl,        "ab  cd", 2, 2},
        {"Alt+Right passes a word",                 "ab  cd", 0, 0, KeySym::Right,     noChar, alt,         "ab  cd", 2, 2},
        {"a word of letters and digits",            "x9\xC3\xA9z.", 0, 0, KeySym::Right, noChar, ctrl,      "x9\xC3\xA9z.", 4, 4},
        {"one run of the same punctuation",         "a--b",   1, 1, KeySym::Right,     noChar, ctrl,        "a--b",  3, 3},
        {"different punctuation, one at a time",    "a-+b",   1, 1, KeySym::Right,     noChar, ctrl,        "a-+b",  2, 2},
        {"Ctrl+Right at the end stays",             "ab",     2, 2, KeySym::Right,     noChar, ctrl,        "ab",    2, 2},
        {"Ctrl+Left at the start stays",            "ab",     0, 0, KeySym::Left,      noChar, ctrl,        "ab",    0, 0},
        {"Ctrl+b one character back",               "ab cd",  5, 5, KeySym::b,         'b',    ctrl,        "ab cd", 4, 4},
        {"Ctrl+Alt+b is Ctrl+b",                    "ab cd",  5, 5, KeySym::b,         'b',    ctrl | alt,  "ab cd", 4, 4},
        {"Ctrl+f one character on",                 "ab cd",  0, 0, KeySym::f,         'f',    ctrl,        "ab cd", 1, 1},
        {"Alt+b one word back",                     "ab cd",  5, 5, KeySym::b,         'b',    alt,         "ab cd", 3, 3},
        {"Alt+f one word on",                       "ab cd",  0, 0, KeySym::f,         'f',    alt,         "ab cd", 2, 2},
        {"Ctrl+b ignores Shift",                    "abc",    2, 2, KeySym::b,         'B',    ctrl | shift, "abc",  1, 1},
        {"Home",                                    "abc",    2, 2, KeySym::Home,      noChar, none,        "abc",   0, 0},
        {"Shift+Home selects to the start",         "abc",    2, 2, KeySym::Home,      noChar, shift,       "abc",   0, 2},
        {"Ctrl+a goes to the start",                "abc",    2, 2, KeySym::a,         'a',    ctrl,        "abc",   0, 0},
        {"End",                                     "abc",    1, 1, KeySym::End,       noChar, none,        "abc",   3, 3},
        {"Ctrl+Shift+e selects to the end",         "abc",    1, 1, KeySym::e,         'e',    ctrl | shift, "abc",  3, 1},
        {"Delete the next character",               "abc",    1, 1, KeySym::Delete,    noChar, none,        "ac",    1, 1},
        {"Delete at the end changes nothing",       "abc",    3, 3, KeySym::Delete,    noChar, none,        "abc",   3, 3},
        {"Ctrl+d deletes the next character",       "abc",    0, 0, KeySym::d,         'd',    ctrl,        "bc",    0, 0},
        {"Alt+d deletes the next word",             "ab cd",  0, 0, KeySym::d,         'd',    alt,         " cd",   0, 0},
        {"Alt+Delete deletes the next word",        "ab cd",  2, 2, KeySym::Delete,    noChar, alt,         "abcd",  2, 2},
        {"Delete removes the selection",            "abcd",   1, 3, KeySym::Delete,    noChar, none,        "ad",    1, 1},
        {"BackSpace the character before",          "abc",    1, 1, KeySym::BackSpace, noChar, none,        "bc",    0, 0},
        {"BackSpace at the start changes nothing",  "abc",    0, 0, KeySym::BackSpace, noChar, none,        "abc",   0, 0},
        {"Alt+BackSpace deletes the blank alone",   "ab cd",  3, 3, KeySym::BackSpace, noChar, alt,         "abcd",  2, 2},
        {"Alt+BackSpace then the whole first word", "abcd",   2, 2, KeySym::BackSpace, noChar, alt,         "cd",    0, 0},
        {"BackSpace removes a backward selection",  "abcd",   3, 1, KeySym::BackSpace, noChar, alt,         "ad",    1, 1},
        {"BackSpace removes a whole character",     "a\xF0\x9F\x98\x80", 2, 2, KeySym::BackSpace, noChar, none, "a", 1, 1},
    };
    // clang-format on
    area().focus();
    // Focus is taken once, before the loop. It selects the whole text, but setState() replaces
    // that selection in each row, so no row depends on the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setState(c.before, c.caret, c.anchor);
        key(c.sym, c.unicode, c.modifiers, true);
        key(c.sym, c.unicode, c.modifiers, false);
        frame();
        EXPECT_EQ(field().text(), c.after);
        EXPECT_EQ(area().caret(), c.caretAfter);
        EXPECT_EQ(area().anchor(), c.anchorAfter);
    }
}

// Holds Shift down as a key of its own over several frames, unlike the table, where Shift is only
// a modifier bit on another key.
TEST_F(TextInput, ShiftKeyHeldExtendsTheSelectionUntilReleased) {
    area().focus();
    setState("ab cd", 5, 5);
    key(KeySym::Shift_L, noChar, none, true);
    frame();
    tap(KeySym::Left, noChar, shift);
    tap(KeySym::Left, noChar, ctrl | shift);
    // The first Left moves the caret from 5 to 4, the word step from 4 to 3, the start of "cd".
    // The range is given low end first, although the caret is the low end here.
    EXPECT_EQ(area().selectionRange(), std::make_pair(3, 5));
    key(KeySym::Shift_L, noChar, shift, false);
    frame();
    // Checked before the next key, so it is the release of Shift that ends the selecting and not
    // the missing modifier on the Left that follows.
    EXPECT_FALSE(area().isSelecting());
    tap(KeySym::Left);
    // With selecting over, Left moves on from the caret at 3 and takes the anchor along, which
    // drops the selection.
    EXPECT_EQ(area().selectionRange(), std::make_pair(2, 2));
}

TEST_F(TextInput, TypingIntoAnEmptyFocusedField) {
    clickAt(20, 10);
    ASSERT_TRUE(field().hasFocus());
    typeText(U"h\u00E9llo w\u00F6rld");
    EXPECT_EQ(field().text(), "h\xC3\xA9llo w\xC3\xB6rld");
    // Eleven characters, though the UTF-8 text takes 13 bytes.
    EXPECT_EQ(area().caret(), 11);
    EXPECT_EQ(area().anchor(), 11);
}

// Separates the click that gives focus, which selects everything, from later clicks, which place
// the caret.
TEST_F(TextInput, FocusSelectsAllAndTheFocusingClickKeepsIt) {
    field().text("hello");
    EXPECT_FALSE(field().hasFocus());
    clickAt(20, 10); // on the second character
    EXPECT_TRUE(gui().getProperty<bool>("root.field.hasFocus"));
    EXPECT_EQ(area().selectionRange(), std::make_pair(0, 5));
    // A click at x = 20 on a focused field would put the caret at 2, because the middles at 8 and
    // 16 lie left of it. The caret at 5 shows that the focusing click did not place it.
    EXPECT_EQ(area().caret(), 5);

    // The next click places the caret after every character whose middle
    // is left of it (the area starts at x = 4).
    struct Case {
        int x;
        int caret;
    };
    // Characters are 8 wide from x = 4, so their middles are at 8, 16, 24, 32 and 40. At x = 16
    // the second middle is not yet left of the pointer and the caret is 1; at 17 it is 2. Past the
    // last character the caret stays at 5.
    const Case cases[] = {{4, 0}, {7, 0}, {9, 1}, {16, 1}, {17, 2}, {43, 5}, {100, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        clickAt(c.x, 10);
        EXPECT_EQ(area().caret(), c.caret);
        EXPECT_FALSE(area().hasSelection());
    }
    typeText(U"!");
    EXPECT_EQ(field().text(), "hello!");

    // Focus elsewhere collapses the selection; coming back selects all again.
    area().startSelecting();
    // Selects all six characters backwards, from anchor 6 to caret 0, and leaves selecting
    // switched on, so losing focus has to end it.
    area().setCaret(0);
    clickAt(200, 80);
    EXPECT_FALSE(field().hasFocus());
    // The selection collapses onto the caret, not onto the anchor, which was at 6.
    EXPECT_EQ(area().selectionRange(), std::make_pair(0, 0));
    clickAt(30, 10);
    EXPECT_EQ(area().selectionRange(), std::make_pair(0, 6));
    // The first letter replaces the selected text and the others follow it.
    typeText(U"new");
    EXPECT_EQ(field().text(), "new");
}

TEST_F(TextInput, AHeldKeyRepeatsAfterHalfASecondThenTwentyTimesASecond) {
    area().focus();
    key(KeySym::x, 'x', none, true);
    // Frames of 1/64 s, the press in the first: the repeat time counts from
    // half a second and turns into one repeat per twentieth of a second.
    struct Sample {
        int frames; // since the press, the press frame included
        int typed;
    };
    // The press frame counts, so after n frames the key has been held n/64 s. At 35 frames that is
    // 0.047 s past the delay, too short for a repeat; at 36 it is 0.0625 s, giving one. At 45 it
    // is 0.203 s, four repeats, and at 97 it is 1.016 s, twenty, each plus the character of the
    // press itself.
    const Sample samples[] = {{1, 1}, {31, 1}, {32, 1}, {35, 1}, {36, 2}, {45, 5}, {97, 21}};
    int done = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.frames);
        // The samples hold totals since the press, so only the difference to the last one is run.
        frames(s.frames - done);
        done = s.frames;
        EXPECT_EQ(area().text32(), std::u32string(static_cast<std::size_t>(s.typed), U'x'));
    }
    // A long frame catches up with several repeats at once.
    gui().fixedTimeStep(0.33f);
    // About 0.0156 s were left over after the 97th frame. With 0.33 s more that makes 0.3456 s,
    // enough for six repeats of 0.05 s: 21 + 6 = 27. Dropping the leftover would also give six
    // here.
    frame();
    EXPECT_EQ(area().text32().size(), 27u);
    // Releasing the key stops it.
    key(KeySym::x, 'x', none, false);
    frame();
    frame();
    // The two frames last 0.66 s together, time for about thirteen more repeats if the key still
    // counted as held.
    EXPECT_EQ(area().text32().size(), 27u);
}

// The rows show when a release ends the repeat of a held key: when it is the same key, whatever
// its modifiers, or when its modifiers differ from those of the press. Another key released with
// the same modifiers leaves the repeat running.
TEST_F(TextInput, WhichReleaseStopsTheRepeat) {
    struct Case {
        const char* name;
        KeySym sym;
        char32_t unicode;
        int modifiers;
        bool stops;
    };
    // clang-format off
    const Case cases[] = {
        {"the held key",                           KeySym::Left,    noChar, none,  true},
        {"the held key with other modifiers",      KeySym::Left,    noChar, shift, true},
        {"another key with the same modifiers",    KeySym::a,       'a',    none,  false},
        {"another key with another modifier mask", KeySym::Shift_L, noChar, shift, true},
    };
    // clang-format on
    area().focus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setState("abcdefghijkl", 12, 12);
        key(KeySym::Left, noChar, none, true);
        frame();
        key(c.sym, c.unicode, c.modifiers, false);
        frames(40); // 0.64 s: past the delay
        // The press moves the caret from 12 to 11. With the press frame the key is held for 41
        // frames, 0.64 s, which is 0.14 s past the delay and so two repeats, down to 9.
        EXPECT_EQ(area().caret(), c.stops ? 11 : 9);
        // Releases the held key itself, so a row where the repeat went on does not disturb the
        // next one.
        key(KeySym::Left, noChar, none, false);
        frame();
    }
}

TEST_F(TextInput, LosingFocusStopsTheRepeatAndCollapsesTheSelection) {
    area().focus();
    setState("abcdef", 6, 6);
    // The key is never released in this test, so only the loss of focus can stop the repeat.
    key(KeySym::Left, noChar, shift, true);
    frame();
    clickAt(200, 80);
    // With the press frame and the two frames of the click this makes 63, almost a second. A
    // repeat still running would have taken the caret to the start of the text.
    frames(60);
    EXPECT_FALSE(field().hasFocus());
    EXPECT_EQ(area().caret(), 5);
    // The press had moved the caret to 5 and left the anchor at 6; the anchor has joined the
    // caret.
    EXPECT_EQ(area().anchor(), 5);
}

TEST_F(TextInput, CaretBlinksTenTimesASecondWithoutATextInputStyle) {
    gui().fixedTimeStep(0.03f);
    EXPECT_FALSE(area().caretShown()); // not focused
    area().focus();
    std::string phases;
    for (int i = 0; i < 12; ++i) {
        frame();
        phases += area().caretShown() ? '+' : '-';
    }
    // Toggles once 0.1 s have passed: after the fourth frame of 0.03 s.
    EXPECT_EQ(phases, "+++----++++-");
    // A key shows the caret again and restarts the phase.
    tap(KeySym::End);
    // The last recorded phase was hidden, so a caret shown now can only come from the key.
    EXPECT_TRUE(area().caretShown());
}

// Uses an anchor to the right of the caret, so the selection has to be drawn from its low end
// whichever end the caret is on.
TEST_F(TextInput, DrawsSelectionTextAndCaretInTheDefaultColours) {
    field().text("hello world");
    area().focus();
    setState("hello world", 2, 5); // "llo" selected, caret after "he"
    frame();
    render();
    EXPECT_EQ(test::printedText(font, printed), "hello world");
    const std::vector<test::PrintedRun> runs = test::printedRuns(font, printed);
    // The selection does not split the text: it is printed as a single run from the corner of the
    // area.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].topLeft, vec2(4, 3));

    // The area draws no shape; its rectangles are the selection, then the caret.
    std::vector<test::RecordingRenderer::DrawnRect> own;
    // Shapes drawn from a style carry a pointer to it, while the selection and the caret are plain
    // rectangles without one. This leaves out the background of the field.
    for (const auto& r : drawn.rects)
        if (r.style == nullptr) own.push_back(r);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].rect.min, vec2(4 + 16, 3));
    // The selected characters 2 to 4 reach from 2 * 8 = 16 to 5 * 8 = 40 pixels within the area.
    EXPECT_EQ(own[0].rect.max, vec2(4 + 40, 19));
    EXPECT_EQ(own[0].color, vec4(1, 1, 1, 0.5f));
    EXPECT_EQ(own[1].rect.min, vec2(4 + 16, 3));
    // The caret is one pixel wide and as high as the area. It is recorded after the selection and
    // so lies on top of it.
    EXPECT_EQ(own[1].rect.max, vec2(4 + 17, 19));
    EXPECT_EQ(own[1].color, vec4(1, 0, 0, 1));
}

TEST_F(TextInput, AStyleWithATextInputGroupGivesCaretSelectionAndBlinkRate) {
    useLibraryConfig(R"(
        new Group root {
            size = 300 100;
            new InputArea area {
                size = 100 16;
                style.normal = {
                    color = blue;
                    textInput = { caretColor = green; selectionBgColor = rgba(0, 0, 1, 0.25); }
                }
            }
        }
    )");
    frame();
    auto& a = widget<InputArea>("root.area");
    // This config has a new area that SetUp() never touched, so it needs the fake font before its
    // widths can be predicted.
    a.font(&font);
    a.setText("abc");
    a.focus(); // selects all
    frames(40);
    EXPECT_TRUE(a.caretShown()); // 1.3 toggles a second: not yet after 0.63 s
    render();
    // Nothing is filtered here: the area has a style of its own, so its shape comes first in the
    // list.
    ASSERT_EQ(drawn.rects.size(), 3u); // the shape, the selection, the caret
    EXPECT_EQ(drawn.rects[1].color, vec4(0, 0, 1, 0.25f));
    EXPECT_EQ(drawn.rects[1].rect.min, vec2(0, 0));
    // Three selected characters of 8 pixels. The area has no padding around it, so the coordinates
    // start at 0.
    EXPECT_EQ(drawn.rects[1].rect.max, vec2(24, 16));
    EXPECT_EQ(drawn.rects[2].color, vec4(0, 1, 0, 1));
    // Now 50 frames, 0.78 s, have passed since focus; at 1.3 toggles a second the first one is due
    // after 0.77 s.
    frames(10);
    EXPECT_FALSE(a.caretShown());
}

// Walks the caret through a text longer than the area and checks the visible range after each
// step. The range moves when the caret reaches one of its ends, not only once it has gone beyond.
TEST_F(TextInput, ScrollingKeepsAMarginAroundTheCaret) {
    // 30 characters of 8 pixels in an area 100 wide: twelve fit; the margin
    // is 30 pixels, so up to three characters show beyond the caret.
    const std::string text = "abcdefghijklmnopqrstuvwxyz0123";
    field().text(text);
    area().focus();
    // Focus leaves the caret at the end of the text, so Home is needed to bring the view back to
    // the start.
    tap(KeySym::Home);
    EXPECT_EQ(std::make_pair(area().scrollStart(), area().scrollEnd()), std::make_pair(0, 12));
    struct Step {
        KeySym sym;
        int times;
        int caret, scrollStart, scrollEnd;
    };
    // clang-format off
    const Step steps[] = {
        {KeySym::Right, 11, 11,  0, 12}, // inside: no scrolling
        {KeySym::Right,  1, 12,  3, 15}, // past the end: three characters after the caret
        {KeySym::Right,  3, 15,  6, 18},
        {KeySym::End,    1, 30, 18, 30},
        {KeySym::Left,  11, 19, 18, 30}, // inside
        {KeySym::Left,   1, 18, 15, 27}, // past the start: three before the caret
        {KeySym::Home,   1,  0,  0, 12},
    };
    // clang-format on
    for (const Step& s : steps) {
        // Each step gets its own frame, because the range depends on the path. Three steps from 12
        // reach the end of the range at 15, and it moves on to 18; the eleven steps from 30 down
        // to 19 stay inside 18 to 30 and move nothing.
        for (int i = 0; i < s.times; ++i) tap(s.sym);
        SCOPED_TRACE(area().caret());
        EXPECT_EQ(area().caret(), s.caret);
        EXPECT_EQ(std::make_pair(area().scrollStart(), area().scrollEnd()), std::make_pair(s.scrollStart, s.scrollEnd));
        render();
        // The printed text is exactly the visible range; characters outside it are not sent to the
        // font renderer.
        EXPECT_EQ(test::printedText(font, printed), text.substr(static_cast<std::size_t>(s.scrollStart),
                                                                static_cast<std::size_t>(s.scrollEnd - s.scrollStart)));
    }
    // Typing at the end scrolls the new character into view.
    tap(KeySym::End);
    typeText(U"!");
    // The text has 31 characters now and the range ends with it, since no text is left to fill the
    // margin; twelve characters back is 19.
    EXPECT_EQ(area().scrollEnd(), 31);
    EXPECT_EQ(area().scrollStart(), 19);
    // Setting the text goes back to the start.
    field().text("short");
    EXPECT_EQ(area().caret(), 0);
    // The new text is shorter than the area, so the range ends at its length and not at twelve.
    EXPECT_EQ(std::make_pair(area().scrollStart(), area().scrollEnd()), std::make_pair(0, 5));
}

TEST_F(TextInput, AFractionalWidthCountsWholeInTheMargin) {
    // An area 106.9 wide: thirteen characters fit and the margin is
    // 32 pixels (not 31 from a width cut to 106), room for four after the caret.
    field().userSize(vec2(114.9f, 22));
    frame();
    field().text("abcdefghijklmnopqrstuvwxyz0123");
    area().focus();
    tap(KeySym::Home);
    EXPECT_EQ(std::make_pair(area().scrollStart(), area().scrollEnd()), std::make_pair(0, 13));
    for (int i = 0; i < 13; ++i) tap(KeySym::Right);
    // The caret reaches the end of the range at 13 and the margin of 32 pixels shows four more
    // characters, up to 17. With 31 pixels only three would fit and the range would be 3 to 16.
    EXPECT_EQ(std::make_pair(area().scrollStart(), area().scrollEnd()), std::make_pair(4, 17));
}

TEST_F(TextInput, AResizedFieldLaysItsVisibleRangeOutAgain) {
    field().text("abcdefghijklmnopqrstuvwxyz0123");
    area().focus();
    tap(KeySym::Home);
    EXPECT_EQ(area().scrollEnd(), 12);
    field().userSize(vec2(204, 22)); // the area becomes 196 wide
    // No key is pressed and the text stays the same, so the range can only follow from the new
    // size.
    frame();
    render();
    // 196 pixels hold 24 whole characters of 8, with 4 pixels left over.
    EXPECT_EQ(area().scrollEnd(), 24);
    EXPECT_EQ(test::printedText(font, printed), "abcdefghijklmnopqrstuvwx");
}

// Not one character fits here, so the range cannot be worked out by filling the width. It must
// still stay ordered and within the text while the text is emptied and filled again.
TEST_F(TextInput, AFieldNarrowerThanTheCaretKeepsItsRangeInsideTheText) {
    field().userSize(vec2(10, 22)); // the area is 2 pixels wide
    frame();
    field().text("abc");
    area().focus(); // all selected, the caret at the end
    struct Step {
        KeySym sym;
        char32_t unicode;
        const char* text;
    };
    // The first Delete removes the whole selection. After Home the caret is before the x, so
    // BackSpace changes nothing and the last Delete empties the text again.
    const Step steps[] = {{KeySym::Delete, noChar, ""},
                          {KeySym::x, 'x', "x"},
                          {KeySym::Home, noChar, "x"},
                          {KeySym::BackSpace, noChar, "x"},
                          {KeySym::Delete, noChar, ""}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        tap(s.sym, s.unicode);
        EXPECT_EQ(field().text(), s.text);
        // Counted after the key, because a range left over from the longer text would point past
        // the end.
        const int n = static_cast<int>(area().text32().size());
        EXPECT_LE(0, area().scrollStart());
        EXPECT_LE(area().scrollStart(), area().scrollEnd());
        EXPECT_LE(area().scrollEnd(), n);
        // Draws as well, since drawing uses the range to cut out the visible text.
        render();
    }
}

// Text goes in and out as UTF-8 but is held as one code point per character. Bytes that form no
// valid character are replaced by U+FFFD, so such a text does not come back unchanged.
TEST_F(TextInput, TextRoundTripsThroughUtf8) {
    // clang-format off
    const struct {
        // A literal such as "a\xFF" "b" is written in two parts because a hex escape takes in
        // every hex digit that follows, and b is one.
        const char* in;
        const char* out;
        std::size_t characters;
    } cases[] = {
        {"",                                       "",                                       0},
        {"plain",                                  "plain",                                  5},
        {"h\xC3\xA9llo \xE4\xB8\xAD\xE6\x96\x87",  "h\xC3\xA9llo \xE4\xB8\xAD\xE6\x96\x87",  8},
        {"\xF0\x9F\x98\x80!",                      "\xF0\x9F\x98\x80!",                      2},
        {"a\xFF" "b",                              "a\xEF\xBF\xBD" "b",                      3}, // a malformed byte
        {"\xC3",                                   "\xEF\xBF\xBD",                           1}, // cut short
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        gui().setProperty<std::string>("root.field.text", c.in);
        EXPECT_EQ(gui().getProperty<std::string>("root.field.text"), c.out);
        EXPECT_EQ(area().text32().size(), c.characters);
    }
    area().focus();
    // The field still holds the replacement character of the last row and focus has selected it.
    // End drops the selection, so the typing is added after it.
    tap(KeySym::End);
    typeText(U"\U0001F680\u00DF");
    EXPECT_EQ(field().text(), "\xEF\xBF\xBD\xF0\x9F\x9A\x80\xC3\x9F");
}

// Sets the font in each of the ways the field offers and checks that a refused value leaves the
// previous font in place.
TEST_F(TextInput, FontPropertiesReachTheArea) {
    EXPECT_EQ(field().font(), &font);
    EXPECT_EQ(area().minSize(), vec2(0, 16));
    field().fontSize(20);
    EXPECT_EQ(area().fontSize(), 20);
    // Setting only a size replaces the fake font by verdana.ttf. Comparing addresses works because
    // getFont() returns the same object for the same face and size.
    EXPECT_EQ(field().font(), &getFont("verdana.ttf", 20));
    EXPECT_EQ(gui().getProperty<std::string>("root.field.fontFace"), "verdana.ttf");
    // Checks only that something is thrown; the wording is left open.
    EXPECT_NE(zq::test::thrownMessage([&] { field().fontFace("no-such-face.ttf"); }), "(nothing thrown)");
    EXPECT_EQ(field().fontFace(), "verdana.ttf");
    EXPECT_EQ(zq::test::thrownMessage([&] { field().font(nullptr); }), "InputArea: a font must be given");
    // The null font was refused before anything changed.
    EXPECT_EQ(field().font(), &getFont("verdana.ttf", 20));
    EXPECT_EQ(zq::test::thrownMessage([&] { area().moveWord(2); }), "InputArea.moveWord takes +1 or -1, not 2");
}

// Replaces the shipped definition of Input by incomplete ones. The first exports the area but
// binds no properties, the second does not even export the area.
TEST_F(TextInput, UnboundPropertiesAndAMissingAreaAreClearErrors) {
    useConfig(R"(
        widget Input { new InputArea area; inputArea = sub(area); }
        new Input bare;
    )");
    // An unbound property is no error while the widget is built; it shows only when the accessor
    // is called.
    frame();
    auto& bare = widget<Input>("bare");
    const std::string unbound =
        "zq.wendel.widgets.Input.Input: property '{}' is not bound by the definition of 'Input' in the config";
    // The name goes into the expected message and also picks the accessors to call, since a method
    // cannot be chosen by a string at run time.
    for (const char* name : {"text", "font", "fontFace", "fontSize", "hasFocus"}) {
        SCOPED_TRACE(name);
        const std::string expected = utils::format(unbound, name);
        const std::string property = std::string(name);
        if (property == "text") {
            EXPECT_EQ(zq::test::thrownMessage([&] { bare.text(); }), expected);
            EXPECT_EQ(zq::test::thrownMessage([&] { bare.text("x"); }), expected);
        } else if (property == "font") {
            EXPECT_EQ(zq::test::thrownMessage([&] { bare.font(); }), expected);
            // The null pointer would be an error of its own, but the missing binding is reported
            // first.
            EXPECT_EQ(zq::test::thrownMessage([&] { bare.font(nullptr); }), expected);
        } else if (property == "fontFace") {
            EXPECT_EQ(zq::test::thrownMessage([&] { bare.fontFace(); }), expected);
            EXPECT_EQ(zq::test::thrownMessage([&] { bare.fontFace("x"); }), expected);
        } else if (property == "fontSize") {
            EXPECT_EQ(zq::test::thrownMessage([&] { bare.fontSize(); }), expected);
            EXPECT_EQ(zq::test::thrownMessage([&] { bare.fontSize(3); }), expected);
        } else {
            EXPECT_EQ(zq::test::thrownMessage([&] { bare.hasFocus(); }), expected);
        }
    }
    // The same property read by its path fails too; its wording is not checked here.
    EXPECT_NE(zq::test::thrownMessage([&] { gui().getProperty<std::string>("bare.text"); }), "(nothing thrown)");

    useConfig(R"(
        widget Input { new InputArea area; }
        new Input broken;
    )");
    // Without an exported area the widget cannot be built at all, so the error comes from the
    // frame and not from a later call.
    EXPECT_EQ(zq::test::thrownMessage([&] { frame(); }),
              "The definition of 'Input' in the config exports no \"inputArea\" InputArea (inputArea = sub(...);)");
}

} // namespace
} // namespace zq::wendel::widgets
