/*
 * Feeds GUI events to a Scintilla editor and has it paint the widget's frame. Construction loads
 * the library, creates the editor and its surface, sends the setup messages and registers the
 * input handlers. Settings and text travel as numbered messages through send, while keys, mouse,
 * focus and ticks call the editor directly. A pressed key goes to the editor at once and is
 * remembered, and later time updates replay it until a release stops it. Clock and allocator come
 * from one replaceable object shared by the editors.
 */
#include "zq/wendel/widgets/SciEditor.hpp"

#include "zq/utils/Meta.hpp"
#include "zq/wendel/WidgetFactory.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

namespace zq::wendel::widgets {

namespace {

// The editing library's messages the widget sends.
namespace sci {
// The numbers are fixed by Scintilla's message interface and must match it exactly, since nothing
// checks them at compile time.
constexpr unsigned insertText = 2003;
constexpr unsigned goToLine = 2024;
constexpr unsigned setTabWidth = 2036;
constexpr unsigned styleClearAll = 2050;
constexpr unsigned styleSetFore = 2051;
constexpr unsigned styleSetBack = 2052;
constexpr unsigned styleSetSize = 2055;
constexpr unsigned styleSetFont = 2056;
constexpr unsigned setSelBack = 2068;
constexpr unsigned setCaretFore = 2069;
constexpr unsigned setStyleBits = 2090;
constexpr unsigned setCaretLineVisible = 2096;
constexpr unsigned setCaretLineBack = 2098;
constexpr unsigned setUseTabs = 2124;
constexpr unsigned setText = 2181;
constexpr unsigned getText = 2182;
constexpr unsigned getTextLength = 2183;
constexpr unsigned setMarginTypeN = 2240;
constexpr unsigned setMarginWidthN = 2242;
constexpr unsigned setYCaretPolicy = 2403;
constexpr unsigned setSelAlpha = 2478;
constexpr unsigned setLexer = 4001;
constexpr unsigned colourise = 4003;
constexpr unsigned setKeywords = 4005;
} // namespace sci

// The lexer of the edited language and its three keyword lists.
constexpr Word languageLexer = 79;
// Words are separated by spaces. Adjacent literals join without a gap, so each broken line needs
// its trailing space: without it "nothrow" and "override" would become one word.
constexpr const char* attributeWords = "abstract align auto const deprecated export extern final immutable nothrow "
                                       "override private protected public pure static";
constexpr const char* declarationWords =
    "alias class enum interface struct template union mixin import module function delegate void bool byte ubyte "
    "short ushort int uint long ulong cent ucent float double real ifloat idouble ireal cfloat cdouble creal char";
constexpr const char* statementWords =
    "if else while do for foreach foreach_reverse switch case default break continue return goto with synchronized "
    "try catch finally throw assert new delete cast typeof typeid is in out body version debug unittest asm pragma "
    "this super null true false lazy ref inout shared __gshared static_assert invariant __traits";

// A steady clock never runs backwards, so a later reading minus an earlier one cannot be negative.
std::int64_t steadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Guards a whole draw and with it currentRenderer, which every editor shares.
std::mutex& drawLock() {
    static std::mutex lock;
    return lock;
}

// NaN compares unequal even to itself, so this state has to be tested with std::isnan, not with
// ==.
constexpr float notRepeating = std::numeric_limits<float>::quiet_NaN();

} // namespace

// Replacements affect existing editors too, but each editor keeps the start time it read at
// construction. A new clock therefore belongs in place before the editor is created.
SciEditorServices& sciEditorServices() {
    static SciEditorServices services{&steadyMicroseconds, &std::malloc};
    return services;
}

// Assigns into the same object, so references obtained earlier stay valid and see the restored
// functions.
void resetSciEditorServices() { sciEditorServices() = SciEditorServices{&steadyMicroseconds, &std::malloc}; }

SciEditor::SciEditor()
    : clockStart_(sciEditorServices().microseconds()),
      repeatDelay_(notRepeating),
      repeatAccum_(notRepeating) {
    // The library must be bound before the editor is created, and the editor must exist before the
    // first send, which goes through editor_.
    loadScintilla();
    editor_ = WendelEditor::create();
    surface_ = WendelSurface::obtain(true);

    // clang-format off
    send(sci::styleSetFont, 0, reinterpret_cast<Word>("verdana"));
    send(sci::styleSetSize, 0, 11);
    send(sci::setMarginTypeN, 0, 1); // line numbers
    send(sci::setMarginWidthN, 0, 30);
    send(sci::setMarginWidthN, 1, 10);
    // A width of zero hides the margin.
    send(sci::setMarginWidthN, 2, 0);
    send(sci::setMarginWidthN, 3, 0);
    send(sci::setCaretFore, 0xF0E080, 0);
    send(sci::setTabWidth, 4, 0);
    send(sci::setUseTabs, 1, 0);
    // clang-format on

    addHandler<KeyboardEvent>([this](KeyboardEvent& e) { return handleKeyboard(e); });
    // The lambdas make virtual calls when the event arrives, so an override in a derived class
    // takes effect.
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    addHandler<MouseMoveEvent>([this](MouseMoveEvent& e) { return handleMouseMove(e); });
    addHandler<GainFocusEvent>([this](GainFocusEvent& e) { return handleGainFocus(e); });
    addHandler<LoseFocusEvent>([this](LoseFocusEvent& e) { return handleLoseFocus(e); });
    // Inside a constructor the virtual call stops at this class, so a derived override of
    // setupColouring does not run here.
    setupColouring();
}

Word SciEditor::send(unsigned message, Word wParam, Word lParam) { return editor_->wndProc(message, wParam, lParam); }

// The copy is needed because a string_view may lack a terminator: "abc" takes 4 bytes. The library
// reads up to the first zero, so text after an embedded zero is lost. Memory from a replaced
// allocate must be valid for std::free.
void SciEditor::sendText(unsigned message, Word wParam, std::string_view text) {
    // The library keeps no pointer to the copy: it goes after the call.
    std::unique_ptr<char, decltype(&std::free)> buffer(
        static_cast<char*>(sciEditorServices().allocate(text.size() + 1)), &std::free);
    if (!buffer) throw std::bad_alloc();
    std::memcpy(buffer.get(), text.data(), text.size());
    buffer.get()[text.size()] = '\0';
    send(message, wParam, reinterpret_cast<Word>(buffer.get()));
}

SciEditor& SciEditor::insertText(std::string_view text, Word position) {
    sendText(sci::insertText, position, text);
    return *this;
}

SciEditor& SciEditor::setText(std::string_view text) {
    sendText(sci::setText, 0, text);
    return *this;
}

std::string SciEditor::getText() {
    // Clamping keeps a negative answer from turning into a huge size in the cast below.
    const Word length = std::max<Word>(0, send(sci::getTextLength, 0, 0));
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    // The count passed includes the terminator. For "abc" the length is 3, the buffer and the
    // count are 4, and the resize then drops the zero.
    send(sci::getText, length + 1, reinterpret_cast<Word>(buffer.data()));
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

// The caret policy is sent before the jump because the jump scrolls by the policy in force.
SciEditor& SciEditor::gotoLine(int line) {
    // Caret policy: jumps, even, then strict and slop off.
    send(sci::setYCaretPolicy, 0x10, 1);
    send(sci::setYCaretPolicy, 0x08, 1);
    send(sci::setYCaretPolicy, 0x04, 0);
    send(sci::setYCaretPolicy, 0x01, 0);
    send(sci::goToLine, line, 0);
    return *this;
}

// Colours are in Scintilla's blue-green-red order, so 0x00FFFF is yellow, not cyan.
void SciEditor::setupColouring() {
    constexpr Word background = 0x2D2D2D;
    send(sci::setLexer, languageLexer, 0);
    // Five bits leave the lexer styles 0 to 31, which covers the table below; 32 and 33 are
    // predefined styles.
    send(sci::setStyleBits, 5, 0);
    send(sci::styleSetFore, 32, 0xFFFFFF);
    send(sci::styleSetBack, 32, background);
    // Copies style 32 to all the others, so it must follow the default colours and precede the
    // individual ones, which it would overwrite.
    send(sci::styleClearAll, 0, 0);
    send(sci::styleSetFore, 33, 0xB0B0B0);
    send(sci::styleSetBack, 33, 0x383838);
    // clang-format off
    static constexpr struct { Word style; Word fore; } styles[] = {
        {0, 0xFFFFFF}, {1, 0x666666}, {2, 0x606060}, {3, 0x3F703F}, {4, 0x484848}, {5, 0xD37CAE}, {6, 0x91BAC8},
        {7, 0xE9DB8B}, {9, 0x84E893}, {10, 0x8ECF47}, {12, 0x00FFFF}, {13, 0xB4F1EB}, {14, 0xFFFFFF},
    };
    // clang-format on
    for (const auto& s : styles) {
        send(sci::styleSetFore, s.style, s.fore);
        send(sci::styleSetBack, s.style, background);
    }
    send(sci::setKeywords, 0, reinterpret_cast<Word>(attributeWords));
    send(sci::setKeywords, 1, reinterpret_cast<Word>(declarationWords));
    send(sci::setKeywords, 3, reinterpret_cast<Word>(statementWords));
    send(sci::setSelBack, 1, 0xFFFFFF);
    send(sci::setSelAlpha, 70, 0);
    send(sci::setCaretLineVisible, 1, 0);
    send(sci::setCaretLineBack, 0x303030, 0);
    // Restyles from the start to the end of the document, -1 meaning the end, so text already
    // present takes the new settings.
    send(sci::colourise, 0, -1);
}

int SciEditor::toEditorKey(const KeyRecord& record) const {
    // clang-format off
    static constexpr struct { int keySym; int key; } keys[] = {
        {0xFF51, 302}, // Left
        {0xFF53, 303}, // Right
        {0xFF52, 301}, // Up
        {0xFF54, 300}, // Down
        {0xFF50, 304}, // Home
        {0xFF57, 305}, // End
        {0xFF55, 306}, // Page Up
        {0xFF56, 307}, // Page Down
        {0xFFFF, 308}, // Delete
        {0xFF63, 309}, // Insert
        {0xFF0D, 13},  // Return
        {0xFF1B, 7},   // Escape
        {0xFF08, 8},   // BackSpace
        {0xFF09, 9},   // Tab
    };
    // clang-format on
    for (const auto& k : keys)
        if (k.keySym == record.keySym) return k.key;
    // No key code is 0, so sendKey can take it as a sign to skip keyDown and go straight to the
    // character.
    return 0;
}

void SciEditor::sendKey(const KeyRecord& record) {
    const int key = toEditorKey(record);
    bool consumed = false;
    if (key != 0) {
        const int m = record.modifiers;
        // Each mask spans two modifier bits, and either one sets the flag.
        editor_->keyDown(key, (m & 0x3) != 0, (m & 0xC0) != 0, (m & 0x300) != 0, &consumed);
    }
    if (consumed || record.character == 0xFFFF) return;
    std::string bytes;
    zq::utils::detail::writeUtf8(bytes, record.character);
    // U+00E9, for example, becomes the bytes C3 A9 and is sent in two calls.
    for (const char& byte : bytes) editor_->addCharUTF(&byte, 1, false);
}

void SciEditor::stopRepeat() {
    repeatDelay_ = notRepeating;
    repeatAccum_ = notRepeating;
}

// A press replaces the remembered key and restarts the delay. With A held, pressing B makes B the
// repeating key, and releasing A under unchanged modifiers leaves B repeating. A release whose
// modifiers differ from the remembered ones stops the repeat whichever key it is.
EventHandling SciEditor::handleKeyboard(KeyboardEvent& event) {
    if (!event.firstPass) return EventHandling::Continue;
    const KeyRecord record = KeyRecord::of(event);
    if (record.down) {
        lastKey_ = record;
        repeatDelay_ = 0.0f;
        repeatAccum_ = 0.0f;
        sendKey(record);
    } else if ((record.keySym == lastKey_.keySym && record.character == lastKey_.character) ||
               record.modifiers != lastKey_.modifiers) {
        stopRepeat();
    }
    return EventHandling::Stop;
}

// repeatDelay_ counts up to repeatStart and is then held there, so the excess of each frame moves
// into repeatAccum_. Frames of 0.4 s and 0.22 s give a delay of 0.62: the excess 0.12 sends the
// key twice and leaves 0.02. A next frame of 0.04 makes 0.06, sending once and leaving 0.01.
void SciEditor::updateKeyRepeat(float dt) {
    if (std::isnan(repeatDelay_)) return;
    repeatDelay_ += dt;
    if (repeatDelay_ < repeatStart) return;
    repeatAccum_ += repeatDelay_ - repeatStart;
    repeatDelay_ = repeatStart;
    // A loop, not a single test, lets a slow frame catch up on several repeats.
    while (repeatAccum_ >= repeatInterval) {
        repeatAccum_ -= repeatInterval;
        sendKey(lastKey_);
    }
}

EventHandling SciEditor::handleTimeUpdate(TimeUpdateEvent& event) {
    // Working on one pass only keeps the time step from being counted twice when an event comes in
    // both passes.
    if (!event.firstPass) {
        editor_->tick();
        updateKeyRepeat(event.delta);
    }
    return Widget::handleTimeUpdate(event);
}

EventHandling SciEditor::handleMouseButton(MouseButtonEvent& event) {
    if (!event.firstPass) return EventHandling::Continue;
    const int x = static_cast<int>(event.pos.x);
    const int y = static_cast<int>(event.pos.y);
    // Milliseconds since construction: 2,500,000 microseconds give 2500. Subtracting the start
    // keeps the value small enough for unsigned, and the library needs only differences, as for
    // double clicks.
    const auto time = static_cast<unsigned>((sciEditorServices().microseconds() - clockStart_) / 1000);
    if (event.down)
        editor_->buttonDown(x, y, time, false, false, false);
    else
        editor_->buttonUp(x, y, time, false);
    return EventHandling::Stop;
}

EventHandling SciEditor::handleMouseMove(MouseMoveEvent& event) {
    if (!event.firstPass) return EventHandling::Continue;
    editor_->buttonMove(static_cast<int>(event.pos.x), static_cast<int>(event.pos.y));
    return EventHandling::Stop;
}

// Returns Continue, unlike the mouse handlers, so the focus event is not consumed here.
EventHandling SciEditor::handleGainFocus(GainFocusEvent&) {
    editor_->setFocusState(true);
    return EventHandling::Continue;
}

EventHandling SciEditor::handleLoseFocus(LoseFocusEvent&) {
    editor_->setFocusState(false);
    return EventHandling::Continue;
}

void SciEditor::draw(GuiRenderer& renderer) {
    // Declared before painting, the guard is destroyed after it, so currentRenderer is cleared
    // while the lock is still held.
    std::lock_guard guard(drawLock());
    struct Painting {
        explicit Painting(GuiRenderer& r) { currentRenderer = &r; }
        // Runs even when paint throws, so no pointer to a finished renderer remains.
        ~Painting() { currentRenderer = nullptr; }
    } painting(renderer);
    const vec2 size = overrideSizeForFrame();
    // The fractional part of the size is cut off, and the editor gets its dimensions before it
    // paints with them.
    editor_->width = static_cast<int>(size.x);
    editor_->height = static_cast<int>(size.y);
    editor_->paint(surface_->nativeSurface, 0, 0, editor_->width, editor_->height);
}

void initSciEditor() {
    // Static, so repeated calls hand registerWidgetOnce the same object.
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<SciEditor>("SciEditor"); });
}

} // namespace zq::wendel::widgets
