// The text editor widget over our editing library, driven through the GUI's
// input routing with a fixed time step and a fake microsecond clock: the
// set-up messages, key mapping and typed text, key repetition, mouse times,
// focus, text in and out (and a refused heap), go to line, and drawing.

#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "tests/zq/wendel/RecordingTextures.hpp"
#include "tests/zq/wendel/widgets/EditorRecorder.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/widgets/SciEditor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <sstream>

namespace zq::wendel::widgets {
namespace {

using zq::input::KeyboardInput;
using zq::input::KeySym;

// SCI_GETCURRENTPOS of our library: the caret's byte position.
constexpr unsigned getCurrentPos = 2008;

// The sibling "other" is there to take the focus away from the editor. The 300 x 200 size of the
// editor comes back in the drawing and scrolling tests.
constexpr const char* editorScreen = R"(
    new Group root {
        size = 400 300;
        new SciEditor ed { size = 300 200; }
        new Group other { size = 50 50; }
    }
)";

// Splits at white space, so repeated blanks do not count and an empty text gives 0.
int wordCount(const std::string& text) {
    std::istringstream in(text);
    int n = 0;
    for (std::string word; in >> word;) ++n;
    return n;
}

// An editor made from the config, with its services replaced by fakes and its traffic noted by a
// recorder. Input is queued and takes effect in frame(). Time moves only when a test changes the
// frame's time step or the clock.
class Editors : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        resetScintillaLibraryPlace();
        // Set before the config creates the editor, because the editor measures its mouse times
        // from the clock's value at construction.
        sciEditorServices().microseconds = [this] { return now; };
        recorder = std::make_unique<test::EditorRecorder>();
        useLibraryConfig(editorScreen);
        // No time passes in a frame unless a test asks for it, so a held key cannot start
        // repeating by accident.
        gui().fixedTimeStep(0.0f);
        frame();
    }
    void TearDown() override {
        recorder.reset();
        // Drops the clock function, which points into this fixture, before the fixture goes.
        resetSciEditorServices();
        // The recording font renderers are locals of the tests and gone by now, so the global
        // pointer must not keep one.
        setFontRenderer(nullptr);
        // Glyphs drawn here went into the recording renderer's pages.
        resetFonts();
        WidgetFixture::TearDown();
    }

    SciEditor& ed() { return widget<SciEditor>("root.ed"); }
    void key(int keySym, char32_t character, std::uint32_t modifiers, bool down) {
        KeyboardInput k;
        k.type = down ? KeyboardInput::Type::Down : KeyboardInput::Type::Up;
        k.keySym = static_cast<KeySym>(keySym);
        k.unicode = character;
        k.modifiers = modifiers;
        gui().inputChannel()->write(k);
    }
    // Press and release in one frame.
    void tap(int keySym, char32_t character, std::uint32_t modifiers = 0) {
        // Both events are queued before the frame runs; with a time step of 0 the key is never
        // held long enough to repeat.
        key(keySym, character, modifiers, true);
        key(keySym, character, modifiers, false);
        frame();
    }
    void type(std::u32string_view text) {
        // The code point serves as the key symbol too, which holds for plain ASCII text.
        for (char32_t c : text) tap(static_cast<int>(c), c);
    }
    // Counts bytes, not characters: one accented letter adds two.
    int typedBytes() const {
        int n = 0;
        for (const auto& call : recorder->calls) n += call.starts_with("addChar") ? 1 : 0;
        return n;
    }
    Word caret() { return ed().editor().wndProc(getCurrentPos, 0, 0); }

    // Starts away from zero, so that a time taken from the raw clock instead of from the
    // construction would be noticed.
    std::int64_t now = 5'000'000; // microseconds
    std::unique_ptr<test::EditorRecorder> recorder;
};

// The whole sequence is compared, since order matters: the general settings come first, then the
// style colours, the keyword lists and the rest.
TEST_F(Editors, ConstructionSetsTheEditorUpInOrder) {
    // The fixture's own editor has already sent its messages to this recorder.
    recorder->clear();
    testing::internal::CaptureStdout();
    SciEditor editor;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.starts_with("WendelEditor.ctor called\n")) << out;

    std::vector<test::SentMessage> expected = {
        {2035, 0, 0, ""},  {2037, 65001, 0, ""},     {2056, 0, 0, "verdana"},  {2055, 0, 11, ""},
        {2240, 0, 1, ""},  {2242, 0, 30, ""},        {2242, 1, 10, ""},        {2242, 2, 0, ""},
        {2242, 3, 0, ""},  {2069, 0xF0E080, 0, ""},  {2036, 4, 0, ""},         {2124, 1, 0, ""},
        {4001, 79, 0, ""}, {2090, 5, 0, ""},         {2051, 32, 0xFFFFFF, ""}, {2052, 32, 0x2D2D2D, ""},
        {2050, 0, 0, ""},  {2051, 33, 0xB0B0B0, ""}, {2052, 33, 0x383838, ""},
    };
    // clang-format off
    const std::pair<Word, Word> styles[] = {
        {0, 0xFFFFFF}, {1, 0x666666}, {2, 0x606060}, {3, 0x3F703F}, {4, 0x484848}, {5, 0xD37CAE}, {6, 0x91BAC8},
        {7, 0xE9DB8B}, {9, 0x84E893}, {10, 0x8ECF47}, {12, 0x00FFFF}, {13, 0xB4F1EB}, {14, 0xFFFFFF},
    };
    // clang-format on
    for (auto [style, fore] : styles) {
        // Two messages for each of the 13 styles: its own text colour, and the same background
        // that style 32 got.
        expected.push_back({2051, style, fore, ""});
        expected.push_back({2052, style, 0x2D2D2D, ""});
    }
    const std::vector<test::SentMessage>& sent = recorder->messages;
    // The 19 messages listed, 26 for the styles, three keyword lists and the five of the tail make
    // 53. An ASSERT, because the indexing below relies on it.
    ASSERT_EQ(sent.size(), expected.size() + 8);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(sent[i], expected[i]) << "message " << i << ": " << sent[i].message;
    // The keyword sets 0, 1 and 3 of the language, then selection, caret line and colouring.
    const std::size_t k = expected.size();
    // Only the number of words in each list is checked, not the words; a failure prints the text.
    const std::pair<Word, int> keywordSets[] = {{0, 16}, {1, 34}, {3, 48}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[k + i].message, 4005u);
        EXPECT_EQ(sent[k + i].wParam, keywordSets[i].first);
        EXPECT_EQ(wordCount(sent[k + i].text), keywordSets[i].second) << sent[k + i].text;
    }
    const std::vector<test::SentMessage> tail = {
        {2068, 1, 0xFFFFFF, ""}, {2478, 70, 0, ""}, {2096, 1, 0, ""}, {2098, 0x303030, 0, ""}, {4003, 0, -1, ""},
    };
    EXPECT_EQ(std::vector<test::SentMessage>(sent.begin() + static_cast<std::ptrdiff_t>(k + 3), sent.end()), tail);
}

// A key the editor does not handle gives 0, and so do printable keys, which travel as characters
// instead.
TEST_F(Editors, KeySymbolsMapToTheLibrarysKeyCodes) {
    // clang-format off
    const std::pair<int, int> keys[] = {
        {0xFF51, 302}, {0xFF53, 303}, {0xFF52, 301}, {0xFF54, 300}, {0xFF50, 304}, {0xFF57, 305}, {0xFF55, 306},
        {0xFF56, 307}, {0xFFFF, 308}, {0xFF63, 309}, {0xFF0D, 13}, {0xFF1B, 7}, {0xFF08, 8}, {0xFF09, 9},
        // no editor key
        {0x61, 0}, {0x20, 0}, {0xFFBE, 0}, {0xFFE1, 0}, {0xFFE3, 0}, {0xFF8D, 0}, {0xFFFFFF, 0}, {0, 0},
    };
    // clang-format on
    for (auto [keySym, code] : keys) {
        KeyRecord record;
        record.keySym = keySym;
        EXPECT_EQ(ed().toEditorKey(record), code) << std::hex << keySym;
    }
}

// Keys with an editor code go out as keyDown with that code and three flags, Shift, Control and
// Alt, where the left and the right key count alike. Other keys send their character as UTF-8, one
// call a byte: U+00E9 becomes c3 a9. A key with a code is typed as well if the library does not
// consume it and it has a character.
TEST_F(Editors, KeysReachTheLibraryAsKeyCodesAndUtf8Bytes) {
    // Keys go to the focused widget, so without this the recorder would stay empty.
    ed().focus();
    frame();
    struct Case {
        const char* name;
        int keySym;
        char32_t character;
        std::uint32_t modifiers;
        std::optional<bool> consume; // the library's answer; unset: our library's
        std::vector<std::string> calls;
    };
    // 0xFFFF in the character column means that the key has none: Return with it is not typed even
    // when the library leaves the key unconsumed.
    const Case cases[] = {
        {"letter", 0x61, U'a', 0, {}, {"addChar 61"}},
        {"two-byte character", 0xE9, U'\u00E9', 0, {}, {"addChar c3", "addChar a9"}},
        {"three-byte character", 0x20AC, U'\u20AC', 0, {}, {"addChar e2", "addChar 82", "addChar ac"}},
        {"Return consumed", 0xFF0D, U'\r', 0, true, {"keyDown 13 0 0 0"}},
        {"Return not consumed", 0xFF0D, U'\r', 0, false, {"keyDown 13 0 0 0", "addChar 0d"}},
        {"Return without character", 0xFF0D, 0xFFFF, 0, false, {"keyDown 13 0 0 0"}},
        {"Left", 0xFF51, 0xFFFF, 0, {}, {"keyDown 302 0 0 0"}},
        {"left Shift+Left", 0xFF51, 0xFFFF, 0x1, {}, {"keyDown 302 1 0 0"}},
        {"right Shift+Right", 0xFF53, 0xFFFF, 0x2, {}, {"keyDown 303 1 0 0"}},
        {"left Ctrl+End", 0xFF57, 0xFFFF, 0x40, {}, {"keyDown 305 0 1 0"}},
        {"right Ctrl+Up", 0xFF52, 0xFFFF, 0x80, {}, {"keyDown 301 0 1 0"}},
        {"left Alt+Home", 0xFF50, 0xFFFF, 0x100, {}, {"keyDown 304 0 0 1"}},
        {"right Alt+Down", 0xFF54, 0xFFFF, 0x200, {}, {"keyDown 300 0 0 1"}},
        {"Left with Num Lock", 0xFF51, 0xFFFF, 0x1000, {}, {"keyDown 302 0 0 0"}},
        {"Ctrl+letter is typed", 0x61, U'a', 0x40, {}, {"addChar 61"}},
        {"Alt+letter is typed", 0x78, U'x', 0x100, {}, {"addChar 78"}},
        {"Shift without character", 0xFFE1, 0xFFFF, 0x1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->clear();
        // Set anew for each case, unset values included, so that a forced answer does not carry
        // over.
        recorder->consume = c.consume;
        tap(c.keySym, c.character, c.modifiers);
        EXPECT_EQ(recorder->calls, c.calls);
    }
}

TEST_F(Editors, TypedKeysEditTheText) {
    ed().focus();
    frame();
    struct Step {
        const char* name;
        std::function<void()> keys;
        std::string text;
    };
    // The steps build on each other: each starts with the text and the caret the one before left,
    // so they cannot be reordered or run alone.
    const Step steps[] = {
        {"two letters", [&] { type(U"ab"); }, "ab"},
        {"Return adds a line", [&] { tap(0xFF0D, U'\r'); }, "ab\n"},
        {"a two-byte character", [&] { tap(0xE9, U'\u00E9'); }, "ab\n\u00E9"},
        {"Ctrl+letter is text", [&] { tap(0x63, U'c', 0x40); }, "ab\n\u00E9c"},
        {"BackSpace takes the character before", [&] { tap(0xFF08, 0x08); }, "ab\n\u00E9"},
        {"Left over the whole character, then type",
         [&] {
             // The caret must step over both bytes of the character. Had it stopped between them,
             // the x would split it.
             tap(0xFF51, 0xFFFF);
             type(U"x");
         },
         "ab\nx\u00E9"},
        {"Up and End, then type",
         [&] {
             // Up goes to the first line and End behind its "ab", where the exclamation mark then
             // lands.
             tap(0xFF52, 0xFFFF);
             tap(0xFF57, 0xFFFF);
             type(U"!");
         },
         "ab!\nx\u00E9"},
        {"Home and Delete",
         [&] {
             tap(0xFF50, 0xFFFF);
             tap(0xFFFF, 0xFFFF);
         },
         "b!\nx\u00E9"},
        {"Tab", [&] { tap(0xFF09, U'\t'); }, "\tb!\nx\u00E9"},
        {"Escape changes nothing", [&] { tap(0xFF1B, 0x1B); }, "\tb!\nx\u00E9"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.keys();
        EXPECT_EQ(ed().getText(), s.text);
    }
}

// The delay counts from the press, then one repeat comes for each full 0.05 seconds beyond 0.5.
// Five frames of 0.125 make 0.625, so 0.125 is left for two repeats; 0.72 leaves 0.22 for four. A
// long frame delivers all the repeats it covers.
TEST_F(Editors, AHeldKeyRepeatsTwentyTimesASecondAfterHalfASecond) {
    ed().focus();
    frame();
    struct Case {
        const char* name;
        std::vector<float> frames; // time steps, the first one the frame of the press
        std::vector<int> repeats;  // per frame, the press itself not counted
    };
    const Case cases[] = {
        {"frames of 0.125 s", {0.125f, 0.125f, 0.125f, 0.125f, 0.125f}, {0, 0, 0, 0, 2}},
        {"one long frame after the press", {0.0f, 0.72f}, {0, 4}},
        {"a long frame with the press", {0.72f}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            recorder->clear();
            gui().fixedTimeStep(c.frames[i]);
            // The press is handled in the first frame, and that frame's time already counts
            // towards the delay, as the third case shows.
            if (i == 0) key(0x61, U'a', 0, true);
            frame();
            // The first frame also types the character of the press itself, which is taken off
            // here.
            EXPECT_EQ(typedBytes() - (i == 0 ? 1 : 0), c.repeats[i]) << "frame " << i;
        }
        key(0x61, U'a', 0, false);
        gui().fixedTimeStep(0.0f);
        frame();
        // NaN stands for no key repeating; a zero would be a real delay that has just run out.
        EXPECT_TRUE(std::isnan(ed().repeatDelay()));
    }
}

// The repeat goes on only if the released key is another one and the modifiers are still those of
// the press. If either condition fails, it stops.
TEST_F(Editors, ReleasesStopTheRepeatForTheSameKeyOrOtherModifiers) {
    ed().focus();
    frame();
    struct Case {
        const char* name;
        int keySym;
        char32_t character;
        std::uint32_t modifiers;
        bool keepsRepeating;
    };
    const Case cases[] = {
        {"the repeating key", 0x61, U'a', 0x40, false},
        {"another key, same modifiers", 0x62, U'b', 0x40, true},
        {"the repeating key with other modifiers", 0x61, U'a', 0x41, false},
        {"another key with other modifiers", 0x62, U'b', 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui().fixedTimeStep(0.0f);
        key(0x61, U'a', 0x40, true);
        frame();
        gui().fixedTimeStep(0.6f); // repeating now
        frame();
        key(c.keySym, c.character, c.modifiers, false);
        // The release gets a frame without time, so it is handled before any further repeat can
        // come due.
        gui().fixedTimeStep(0.0f);
        frame();
        recorder->clear();
        gui().fixedTimeStep(0.1f);
        frame();
        // A tenth of a second holds two repeats of 0.05 seconds.
        EXPECT_EQ(typedBytes(), c.keepsRepeating ? 2 : 0);
        // Ends the repeat in the one case where it is still running, so that the next case starts
        // afresh.
        key(0x61, U'a', 0x40, false);
        gui().fixedTimeStep(0.0f);
        frame();
    }
}

TEST_F(Editors, EveryFrameTicksTheEditorOnce) {
    // Creating the screen has already run a frame, so the count starts again here. The time step
    // is 0: the ticks follow frames, not elapsed time.
    recorder->ticks = 0;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(recorder->ticks, 3);
}

TEST_F(Editors, MouseButtonsCarryMillisecondsSinceConstructionAndLocalPoints) {
    SciEditor& editor = ed();
    // Pointer positions are in GUI coordinates; adding the editor's corner makes the library see
    // plain 40, 30.
    const vec2 origin = editor.globalOffset();
    struct Case {
        const char* name;
        std::int64_t sinceStart; // microseconds
        MouseInput::Button button;
        std::vector<std::string> calls;
    };
    // Times are whole milliseconds since construction, cut and not rounded: 2,000,999 microseconds
    // give 2000. Wheel steps arrive as button presses too.
    const Case cases[] = {
        {"left at 1.5 s", 1'500'000, MouseInput::Button::Left, {"buttonDown 40 30 1500", "buttonUp 40 30 1500"}},
        {"right, part milliseconds cut",
         2'000'999,
         MouseInput::Button::Right,
         {"buttonDown 40 30 2000", "buttonUp 40 30 2000"}},
        {"wheel", 3'000'000, MouseInput::Button::WheelUp, {"buttonDown 40 30 3000", "buttonUp 40 30 3000"}},
    };
    // The fixture's clock read 5 s when the widget was made.
    const std::int64_t start = 5'000'000;
    move(static_cast<int>(origin.x) + 40, static_cast<int>(origin.y) + 30);
    frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->clear();
        now = start + c.sinceStart;
        press(c.button);
        frame();
        release(c.button);
        frame();
        std::vector<std::string> buttons;
        // Other calls, such as moves, may come in between and do not matter here.
        for (const auto& call : recorder->calls)
            if (call.starts_with("button")) buttons.push_back(call);
        EXPECT_EQ(buttons, c.calls);
    }
    recorder->clear();
    move(static_cast<int>(origin.x) + 41, static_cast<int>(origin.y) + 35);
    frame();
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"move 41 35"});
}

TEST_F(Editors, AClickPutsTheCaretAtTheNearestCharacterBoundary) {
    ed().setText("hello\nw\u00E9rld\n\tx");
    Font& font = getFont("verdana.ttf", 11);
    // The height of one text line. The descender is subtracted because it is negative below the
    // baseline.
    const int row = font.ascender() - font.descender();
    const int textLeft = 40; // number margin 30, symbol margin 10
    const vec2 origin = ed().globalOffset();
    const int wE = font.textWidth("w\u00E9");
    const int tab = font.textWidth("    "); // a tab is four columns
    struct Case {
        const char* name;
        int x, y; // in the editor
        Word caret;
    };
    // Carets are byte positions. The second line starts at 6 and its accented letter fills bytes 7
    // and 8, so the place after it is 9; the third starts at 13 with the tab, and its x is at 14.
    // Clicks beside the text go to the nearest place of that line, and clicks below it use the
    // last line.
    const Case cases[] = {
        {"start of the first line", textLeft + 1, row / 2, 0},
        {"after \"he\"", textLeft + font.textWidth("he") + 1, row / 2, 2},
        {"past the end of the line", 250, row / 2, 5},
        {"after a two-byte character", textLeft + wE, row + row / 2, 9},
        {"in the margin", 5, row + row / 2, 6},
        {"after the tab", textLeft + tab + 1, 2 * row + row / 2, 14},
        {"below the last line: its start", textLeft + 1, 190, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        move(static_cast<int>(origin.x) + c.x, static_cast<int>(origin.y) + c.y);
        press();
        frame();
        release();
        frame();
        EXPECT_EQ(caret(), c.caret);
        EXPECT_FALSE(ed().editor().mouseCapture) << "released with the button";
    }
}

TEST_F(Editors, FocusChangesReachTheLibrary) {
    recorder->clear();
    ed().focus();
    // Focusing the sibling is what takes the focus from the editor; both calls reach the library
    // at once, without a frame.
    widget<Widget>("root.other").focus();
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"focus 1", "focus 0"}));
}

TEST_F(Editors, TextGoesInAndComesBackByteForByte) {
    recorder->clear();
    // Reading takes two messages, first the length and then the copy. The empty text still needs a
    // buffer of one byte for the terminator, hence the 1 checked below.
    EXPECT_EQ(ed().getText(), "") << "a new editor is empty";
    // The length, then the text into a buffer of length + 1, also when empty.
    ASSERT_EQ(recorder->messages.size(), 2u);
    EXPECT_EQ(recorder->messages[0], (test::SentMessage{2183, 0, 0, ""}));
    EXPECT_EQ(recorder->messages[1].message, 2182u);
    EXPECT_EQ(recorder->messages[1].wParam, 1);
    EXPECT_NE(recorder->messages[1].lParam, 0);
    // Covers the empty text, control characters, characters of two, three and four bytes, and a
    // text far longer than the others.
    const std::string texts[] = {
        "", "a", "line one\nline two\n", "tab\there", "\u00E9\u20AC\U0001F600", std::string(5000, 'x'),
    };
    for (const std::string& text : texts) {
        ed().setText(text);
        EXPECT_EQ(ed().getText(), text);
    }
    ed().setText("ac");
    // The position counts bytes from the start of the text: 1 is between a and c.
    ed().insertText("b", 1);
    EXPECT_EQ(ed().getText(), "abc");
    ed().insertText("!", -1); // at the caret, at the start after setText
    EXPECT_EQ(ed().getText(), "!abc");
    ed().insertText("?", 100); // past the end: appended
    EXPECT_EQ(ed().getText(), "!abc?");
}

TEST_F(Editors, ARefusedHeapRaisesOutOfMemoryAndSendsNothing) {
    ed().setText("kept");
    // Every allocation now fails, as on a heap with nothing left.
    sciEditorServices().allocate = [](std::size_t) -> void* { return nullptr; };
    recorder->clear();
    EXPECT_THROW(ed().setText("lost?"), std::bad_alloc);
    EXPECT_THROW(ed().insertText("lost?", 0), std::bad_alloc);
    // The memory is asked for before the library is told anything, so a failure leaves the old
    // text whole.
    EXPECT_TRUE(recorder->messages.empty());
    // The normal heap must be back before the text is read.
    resetSciEditorServices();
    EXPECT_EQ(ed().getText(), "kept");
}

TEST_F(Editors, GotoLineSetsTheCaretPolicyThenMovesTheCaret) {
    ed().setText("zero\none\ntwo\nthree");
    recorder->clear();
    ed().gotoLine(2);
    // The four policy messages must precede the move, because they decide how far the move scrolls
    // the text.
    const std::vector<test::SentMessage> expected = {
        {2403, 0x10, 1, ""}, {2403, 0x08, 1, ""}, {2403, 0x04, 0, ""}, {2403, 0x01, 0, ""}, {2024, 2, 0, ""},
    };
    EXPECT_EQ(recorder->messages, expected);
    EXPECT_EQ(caret(), 9) << "the start of \"two\"";
    ed().gotoLine(99);
    EXPECT_EQ(caret(), 13) << "the last line";
}

TEST_F(Editors, GotoLineBringsALineOutOfViewToTheMiddle) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += utils::format("line {}\n", i);
    ed().setText(text);
    test::RecordingFontRenderer fonts;
    setFontRenderer(&fonts);
    test::RecordingRenderer renderer;
    // Until it has been drawn the editor does not know its height and could not tell where the
    // middle is. Drawing text needs the font renderer set above.
    ed().draw(renderer); // the editor learns its size
    Font& font = getFont("verdana.ttf", 11);
    const int row = font.ascender() - font.descender();
    const int visible = 200 / row;
    ed().gotoLine(30);
    // A click on the top row lands on the first line shown.
    const vec2 origin = ed().globalOffset();
    // One pixel right of the 40 pixels of margins, so the caret goes to the start of the line.
    move(static_cast<int>(origin.x) + 41, static_cast<int>(origin.y) + row / 2);
    press();
    frame();
    release();
    frame();
    const std::size_t top = static_cast<std::size_t>(30 - visible / 2);
    // The line break in the search text matters: without it a short number would also match the
    // beginning of a longer one.
    EXPECT_EQ(static_cast<std::size_t>(caret()), text.find(utils::format("line {}\n", top)));
}

TEST_F(Editors, DrawPaintsTheFrameWithTheThemeAndClearsTheRendererAfter) {
    test::RecordingFontRenderer fonts;
    setFontRenderer(&fonts);
    ed().setText("first\nsecond");
    test::RecordingRenderer renderer;
    // Moves the drawing to the editor's corner, so the recorded rectangles are in GUI coordinates.
    renderer.setOffset(ed().globalOffset());
    ed().draw(renderer);
    // The renderer is global only for the length of one draw; left behind, it would point to an
    // object that may be gone.
    EXPECT_EQ(currentRenderer, nullptr);
    EXPECT_EQ(ed().editor().width, 300);
    EXPECT_EQ(ed().editor().height, 200);
    ASSERT_GE(renderer.rects.size(), 2u);
    const vec2 origin = ed().globalOffset();
    // The whole frame in the default background, then the number margin.
    EXPECT_EQ(renderer.rects[0].rect.min, origin);
    EXPECT_EQ(renderer.rects[0].rect.max, origin + vec2(300, 200));
    EXPECT_EQ(renderer.rects[1].rect.max, origin + vec2(30, 200));
    EXPECT_FALSE(fonts.corners.empty()) << "text printed";

    // A paint that throws leaves no renderer behind and the lock free.
    setFontRenderer(nullptr);
    // Without a font renderer the paint fails part of the way through, after the global renderer
    // was set, which is the path to be tested.
    EXPECT_THROW(ed().draw(renderer), WendelException);
    EXPECT_EQ(currentRenderer, nullptr);
    setFontRenderer(&fonts);
    // Draws again with the same editor: this would hang or throw if the failed paint had left
    // anything held.
    EXPECT_NO_THROW(ed().draw(renderer));
}

} // namespace
} // namespace zq::wendel::widgets
