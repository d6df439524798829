/*
 * Edits and draws a single line of text that can be wider than its field. Text is held as whole
 * characters, and caret, anchor and both ends of the visible range are indexes into it. Clicks and
 * keys change the text or move the caret, and the range is then refitted to the width by measuring
 * glyphs. The selection is whatever lies between anchor and caret; the anchor follows the caret
 * unless selecting_ is on. Time updates drive the blinking and the key repeat, and a resize is
 * taken into account at the next click or drawing.
 */
#include "zq/wendel/widgets/InputArea.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale.h>
#include <optional>
#include <wctype.h>

#include "zq/utils/Meta.hpp"
#include "zq/wendel/Style.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {
namespace {

using zq::input::KeySym;

// Marks the repeat timers as stopped. Every ordering comparison with NaN is false, so a loop
// testing such a timer ends by itself.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

int keyOf(KeySym k) { return static_cast<int>(k); }

// Letters and digits, whitespace, and every other character as itself: a
// word jump passes one run of one class. The C.UTF-8 locale classifies all
// of Unicode; without it only ASCII is classified.
char32_t charClass(char32_t c) {
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    const auto w = static_cast<wint_t>(c);
    if (unicode) {
        if (iswalnum_l(w, unicode)) return 0;
        if (iswspace_l(w, unicode)) return 1;
        // A run of dashes is one class and passed in one jump, while "-=" holds two classes and
        // takes two.
        return c;
    }
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 0;
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    return c;
}

} // namespace

// Members are initialised in declaration order, so fontFace_ and fontSize_ must be declared before
// font_, which is looked up from them.
InputArea::InputArea() : repeatTimer_(nan), repeatAccum_(nan), font_(&getFont(fontFace_, fontSize_)) {
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
    addHandler<KeyboardEvent>([this](KeyboardEvent& e) { return handleKeyboard(e); });
    addHandler<LoseFocusEvent>([this](LoseFocusEvent& e) { return handleLoseFocus(e); });
    addHandler<GainFocusEvent>([this](GainFocusEvent& e) { return handleGainFocus(e); });
}

int InputArea::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = Widget::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

vec2 InputArea::minSize() { return vec2(0.0f, static_cast<float>(font_->lineSkip())); }

// ---- accessors

InputArea& InputArea::fontFace(const std::string& face) {
    // The lookup comes before the assignment: should it throw, the stored face still matches the
    // font in use.
    font_ = &getFont(face, fontSize_);
    fontFace_ = face;
    return *this;
}

InputArea& InputArea::fontSize(int size) {
    font_ = &getFont(fontFace_, size);
    fontSize_ = size;
    return *this;
}

InputArea& InputArea::font(Font* font) {
    if (!font) throwWendelException("InputArea: a font must be given");
    // The stored face and size stay as they are, so a later fontFace or fontSize call looks up a
    // font from them and replaces this one.
    font_ = font;
    return *this;
}

std::pair<int, int> InputArea::selectionRange() const { return {std::min(caret_, anchor_), std::max(caret_, anchor_)}; }

bool InputArea::hasSelection() const {
    const auto [lower, upper] = selectionRange();
    return lower < upper;
}

const std::string& InputArea::getText() {
    // The result refers to a member that the next call overwrites.
    textUtf8_ = utils::format("{}", std::u32string_view(text_));
    return textUtf8_;
}

InputArea& InputArea::setText(const std::string& utf8) {
    text_.clear();
    // nextCharacter moves offset past the character it decodes, which is what ends the loop.
    for (std::size_t offset = 0; offset < utf8.size();) text_ += nextCharacter(utf8, offset);
    resetCaret();
    return *this;
}

// ---- events

EventHandling InputArea::handleClick(ClickEvent& event) {
    if (event.firstPass || event.handled) return EventHandling::Continue;
    if (ignoreNextClick_) {
        ignoreNextClick_ = false;
        return EventHandling::Stop;
    }
    // The visible range must fit the current width before a pixel position can be matched to a
    // character.
    relayoutIfResized();
    // After every character whose middle lies left of the click.
    int p = scrollStart_;
    // Index and x count from the first visible character. With advances of 10, a click at 17
    // passes the middles at 5 and 15 but not 25, so the caret lands two characters after
    // scrollStart_.
    layout(scrollStart_, scrollEnd_, [&](int i, int x, int advance) {
        if (static_cast<float>(x + advance / 2) < event.pos.x) p = scrollStart_ + i + 1;
    });
    setCaret(p);
    return EventHandling::Stop;
}

EventHandling InputArea::handleKeyboard(KeyboardEvent& event) {
    if (event.firstPass || event.handled) return EventHandling::Continue;
    const KeyPress key{event.keySym, event.unicode, event.modifiers};
    // Only the latest key pressed repeats. If A is held, B is pressed and A is then released with
    // the same modifiers, the repeat of B goes on.
    if (event.down) {
        heldKey_ = key;
        repeatTimer_ = repeatAccum_ = 0.0f;
    } else if ((key.keySym == heldKey_.keySym && key.unicode == heldKey_.unicode) ||
               key.modifiers != heldKey_.modifiers) {
        repeatTimer_ = repeatAccum_ = nan;
    }
    if (key.keySym == keyOf(KeySym::Shift_L) || key.keySym == keyOf(KeySym::Shift_R)) {
        if (event.down)
            startSelecting();
        else
            stopSelecting();
    }
    if (event.down) handleKey(key);
    return EventHandling::Stop;
}

EventHandling InputArea::handleGainFocus(GainFocusEvent&) {
    // Everything selected, the caret at the end; the click that brought the
    // focus leaves it so.
    anchor_ = 0;
    // Selecting must be on while the caret moves, or setCaret would take the anchor along and
    // nothing would be selected.
    startSelecting();
    setCaret(textLength());
    stopSelecting();
    ignoreNextClick_ = true;
    hasFocus_ = true;
    return EventHandling::Continue;
}

EventHandling InputArea::handleLoseFocus(LoseFocusEvent&) {
    // Selection mode and key repeat end here without waiting for a key release, and moving the
    // anchor to the caret drops the selection.
    stopSelecting();
    repeatTimer_ = repeatAccum_ = nan;
    hasFocus_ = false;
    anchor_ = caret_;
    return EventHandling::Continue;
}

EventHandling InputArea::handleTimeUpdate(TimeUpdateEvent& event) {
    // The event comes on two passes; counting one keeps the timers from running at double speed.
    if (!event.firstPass) advanceTime(event.delta);
    return Widget::handleTimeUpdate(event);
}

// ---- editing

void InputArea::handleKey(const KeyPress& key) {
    // Each key, repeated ones included, restarts the blink with the caret visible, so it does not
    // vanish during typing.
    showCaret();
    const bool ctrl = (key.modifiers & ctrlMask) != 0;
    const bool alt = (key.modifiers & altMask) != 0;
    const int sym = key.keySym;
    const auto is = [sym](KeySym k) { return sym == keyOf(k); };

    if (is(KeySym::Left) || is(KeySym::Right)) {
        const bool left = is(KeySym::Left);
        shiftSelection(key);
        if (ctrl || alt)
            moveWord(left ? -1 : 1);
        else if (left)
            caretLeft();
        else
            caretRight();
    } else if ((is(KeySym::b) || is(KeySym::f)) && (ctrl || alt)) {
        const bool back = is(KeySym::b);
        // Ctrl moves by one character and Alt by a word; with both held Ctrl wins.
        if (ctrl && back)
            caretLeft();
        else if (ctrl)
            caretRight();
        else
            moveWord(back ? -1 : 1);
    } else if (is(KeySym::Home) || (is(KeySym::a) && ctrl)) {
        shiftSelection(key);
        setCaret(0);
    } else if (is(KeySym::End) || (is(KeySym::e) && ctrl)) {
        shiftSelection(key);
        setCaret(textLength());
    } else if (is(KeySym::Delete) || (is(KeySym::d) && (ctrl || alt))) {
        // Without a selection one is made first, so that deleteSelection does all the erasing. In
        // "foo bar" with the caret at 0, Alt moves the caret to 3 and sets the anchor back to 0,
        // which removes "foo". At the end of the text the range is empty and nothing goes.
        if (!hasSelection()) {
            if (alt) {
                const int a = caret_;
                moveWord(1);
                anchor_ = a;
            } else {
                anchor_ = std::min(caret_ + 1, textLength());
            }
        }
        deleteSelection();
    } else if (is(KeySym::BackSpace)) {
        if (!hasSelection()) {
            if (alt) {
                const int a = caret_;
                moveWord(-1);
                anchor_ = a;
            } else {
                // With the caret at 4 the range is 3 to 4; at 0 it is empty.
                anchor_ = std::max(caret_ - 1, 0);
            }
        }
        deleteSelection();
    } else if (key.unicode != 0xFFFF) {
        const char32_t c = key.unicode;
        insertText(std::u32string_view(&c, 1));
    }
}

void InputArea::setCaret(int pos) {
    caret_ = std::clamp(pos, 0, textLength());
    if (!selecting_) anchor_ = caret_;
    // Reaching an edge already scrolls, so the text beyond it comes into view before the caret
    // would have to leave the field.
    if (scrollEnd_ <= pos)
        revealCaretRight();
    else if (scrollStart_ >= pos)
        revealCaretLeft();
}

void InputArea::moveWord(int d) {
    if (d != 1 && d != -1) throwWendelException("InputArea.moveWord takes +1 or -1, not {}", d);
    const auto across = [&]() -> std::optional<char32_t> {
        if (d > 0) return caret_ < textLength() ? std::optional<char32_t>(text_[caret_]) : std::nullopt;
        return caret_ > 0 ? std::optional<char32_t>(text_[caret_ - 1]) : std::nullopt;
    };
    const auto step = [&] {
        if (d > 0)
            caretRight();
        else
            caretLeft();
    };
    std::optional<char32_t> c = across();
    // At either end of the text there is no character to cross, and a single ordinary step is made
    // instead of a jump.
    if (!c) {
        step();
        return;
    }
    const char32_t kind = charClass(*c);
    // In "foo  bar" a jump from 0 stops at 3, and the next one crosses both spaces to 5.
    do {
        step();
        c = across();
    } while (c && charClass(*c) == kind);
}

void InputArea::insertText(std::u32string_view s) {
    stopSelecting();
    if (hasSelection()) deleteSelection();
    text_.insert(static_cast<std::size_t>(caret_), s);
    // The caret is set directly and not through setCaret, so typing at the right edge scrolls just
    // far enough instead of revealing a wider stretch.
    caret_ += static_cast<int>(s.size());
    anchor_ = caret_;
    // A caret beyond the visible end becomes the new end and the start is refitted; otherwise the
    // start holds still and the end gives way.
    if (caret_ > scrollEnd_) {
        scrollEnd_ = caret_;
        fitStartToEnd();
    } else {
        fitEndToStart();
    }
}

void InputArea::deleteSelection() {
    const auto [lower, upper] = selectionRange();
    // Selecting must be off before setCaret below, so that the anchor joins the caret and no
    // selection is left over.
    stopSelecting();
    // Both flags compare positions in the old text, so they are taken before the erase.
    const bool endAffected = scrollEnd_ >= lower;
    const bool startAffected = scrollStart_ > lower;
    text_.erase(static_cast<std::size_t>(lower), static_cast<std::size_t>(upper - lower));
    int c = caret_;
    // A caret at 5 with the anchor at 2 moves to 5 - 3 = 2; a caret already at the lower end
    // stays.
    if (c > lower) c = c < upper ? lower : c - (upper - lower);
    setCaret(c);
    if (endAffected) fitEndToStart();
    if (startAffected) fitStartToEnd();
}

void InputArea::resetCaret() {
    caret_ = anchor_ = 0;
    selecting_ = false;
    scrollStart_ = scrollEnd_ = 0;
    fitEndToStart();
}

// ---- visible range

std::u32string_view InputArea::part(int from, int to) const {
    // The second clamp starts at from, so a reversed range gives an empty view. The view points
    // into text_ and is valid only until the text changes.
    from = std::clamp(from, 0, textLength());
    to = std::clamp(to, from, textLength());
    return std::u32string_view(text_).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

// Calls f for each glyph with its index and pen position counted from the start of the part, not
// of the text; callers add their own offset.
template <typename F>
void InputArea::layout(int from, int to, F&& f) const {
    font_->layoutText(part(from, to), [&](std::size_t i, char32_t, vec2i pen, const Glyph& glyph) {
        f(static_cast<int>(i), pen.x, glyph.advanceX);
    });
}

void InputArea::fitEndToStart() {
    const float w = width();
    // A start past the text's end (left by a caret move at the text's start
    // in a field narrower than the caret) would show nothing ever after.
    scrollStart_ = std::clamp(scrollStart_, 0, textLength());
    // The end stops after the last character that fits together with the caret's extra room. With
    // a width of 100, advances of 10 and an extra of 2, nine characters need 92 and a tenth would
    // need 102.
    scrollEnd_ = scrollStart_;
    layout(scrollStart_, textLength(), [&](int i, int x, int advance) {
        if (static_cast<float>(x + advance + caretEndExtra()) <= w) scrollEnd_ = scrollStart_ + i + 1;
    });
}

void InputArea::fitStartToEnd() {
    const float w = width();
    scrollEnd_ = std::clamp(scrollEnd_, 0, textLength());
    scrollStart_ = 0;
    const int total = textWidth(0, scrollEnd_);
    if (static_cast<float>(total) <= w) return;
    // Drops characters from the left until the rest fits. For 20 characters of 10, a width of 100
    // and an extra of 2, the last one dropped starts at 100, so the start becomes 11 and nine
    // remain.
    layout(0, scrollEnd_, [&](int i, int x, int) {
        if (static_cast<float>(total + caretEndExtra() - x) > w) scrollStart_ = i + 1;
    });
}

void InputArea::revealCaretRight() {
    // Up to three tenths of the width is shown to the right of the caret. At a width of 100 the
    // margin is 30, which holds two more characters of 10 with an extra of 2.
    const float margin = std::trunc(width() * 0.3f);
    scrollEnd_ = caret_;
    const int from = caret_;
    layout(from, textLength(), [&](int i, int x, int advance) {
        if (static_cast<float>(x + advance + caretEndExtra()) <= margin) scrollEnd_ = from + i + 1;
    });
    fitStartToEnd();
}

void InputArea::revealCaretLeft() {
    const float margin = std::trunc(width() * 0.3f);
    const int before = textWidth(0, caret_);
    if (static_cast<float>(before + caretWidth_) <= margin) {
        scrollStart_ = 0;
    } else {
        // Leaves at most the margin's worth of text before the caret. With the caret at 20,
        // advances of 10, an extra of 2 and a margin of 30, the start becomes 18.
        layout(0, caret_, [&](int i, int x, int) {
            if (static_cast<float>(before + caretEndExtra() - x) > margin) scrollStart_ = i + 1;
        });
    }
    fitEndToStart();
}

void InputArea::relayoutIfResized() {
    if (!sizeChanged_) return;
    sizeChanged_ = false;
    // Outside selection mode setCaret moves the anchor to the caret, so the anchor is saved and
    // put back to keep the selection through a resize.
    const int a = anchor_;
    setCaret(caret_);
    anchor_ = a;
    fitEndToStart();
}

// ---- timers

float InputArea::caretBlinkRate() {
    const Style& s = currentStyle();
    return s.textInput.isSet ? s.textInput.get().caretBlinkRate : defaultBlinkRate;
}

void InputArea::showCaret() {
    caretVisible_ = true;
    blinkTimer_ = 0.0f;
}

void InputArea::advanceTime(float dt) {
    if (hasFocus_) {
        blinkTimer_ += dt;
        // The rate counts changes per second: 2 flips the caret every half second, and 0 gives an
        // infinite period, so it never flips.
        if (1.0f / caretBlinkRate() <= blinkTimer_) {
            blinkTimer_ = 0.0f;
            caretVisible_ = !caretVisible_;
        }
    }
    if (std::isnan(repeatTimer_)) return;
    repeatTimer_ += dt;
    if (repeatTimer_ >= repeatDelay) {
        // The timer is held at the delay and only the excess is passed on. With a delay of 0.5, a
        // timer of 0.45 and a step of 0.1, 0.05 is added; from then on each step counts in full.
        repeatAccum_ += repeatTimer_ - repeatDelay;
        repeatTimer_ = repeatDelay;
    }
    // A key handler may end the repeat (NaN stops the loop).
    while (repeatAccum_ >= 1.0f / repeatRate) {
        repeatAccum_ -= 1.0f / repeatRate;
        handleKey(heldKey_);
    }
}

// ---- drawing

void InputArea::draw(GuiRenderer& renderer) {
    relayoutIfResized();
    renderer.setStyle(nullptr);
    renderer.resetState();
    const Style& s = currentStyle();
    const vec2 size = overrideSizeForFrame();
    const TextInputStyle* colours = s.textInput.isSet ? &s.textInput.get() : nullptr;

    const auto [lower, upper] = selectionRange();
    // The selection is painted only where it overlaps the visible range, and before the text so
    // that the text lies on top.
    if (lower < upper && scrollEnd_ > lower && scrollStart_ < upper) {
        renderer.color(colours ? colours->selectionBgColor : vec4(1.0f, 1.0f, 1.0f, 0.5f));
        // With characters 5 to 15 visible at 10 pixels each, a selection from 2 to 8 spans 0 to
        // 30. One from 8 to 20 starts at 30, and its end at 150 is cut to the field's width.
        const float x0 = scrollStart_ < lower ? static_cast<float>(textWidth(scrollStart_, lower)) : 0.0f;
        const float toUpper = static_cast<float>(textWidth(scrollStart_, upper));
        const float x1 = upper < scrollEnd_ ? toUpper : std::min(toUpper, size.x);
        renderer.rect(makeRect(vec2(x0, 0.0f), vec2(x1, size.y)));
    }

    if (scrollStart_ != scrollEnd_) {
        renderer.color(s.color.isSet ? s.color.get() : vec4(1.0f, 1.0f, 1.0f, 1.0f));
        // The font prints at absolute positions in whole pixels, unlike the rectangles here, which
        // are relative to the widget.
        const vec2 offset = globalOffset();
        vec2i pen(static_cast<int>(offset.x), static_cast<int>(offset.y));
        font_->print(part(scrollStart_, scrollEnd_), pen);
    }

    if (caretShown()) {
        const float x = static_cast<float>(textWidth(scrollStart_, caret_));
        // Texturing is turned off so that the caret is a plain filled rectangle.
        renderer.disableTexture();
        renderer.color(colours ? colours->caretColor : vec4(1.0f, 0.0f, 0.0f, 1.0f));
        renderer.rect(makeRect(vec2(x, 0.0f), vec2(x + static_cast<float>(caretWidth_), size.y)));
    }
}

// ---- registration

std::vector<Property>& InputArea::properties() {
    static std::vector<Property> list;
    return list;
}

void initInputArea() {
    // Assigning the whole list means that a second call replaces the entries instead of doubling
    // them.
    InputArea::properties() = {
        plainProperty<InputArea, std::string>(
            "text", [](InputArea& w) { return w.getText(); }, [](InputArea& w, const std::string& v) { w.setText(v); }),
        plainProperty<InputArea, Font*>(
            "font", [](InputArea& w) { return w.font(); }, [](InputArea& w, Font* const& v) { w.font(v); }),
        plainProperty<InputArea, std::string>(
            "fontFace", [](InputArea& w) { return w.fontFace(); },
            [](InputArea& w, const std::string& v) { w.fontFace(v); }),
        plainProperty<InputArea, int>(
            "fontSize", [](InputArea& w) { return w.fontSize(); }, [](InputArea& w, const int& v) { w.fontSize(v); }),
        readOnlyProperty<InputArea, bool>("hasFocus", [](InputArea& w) { return w.hasFocus(); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<InputArea>("InputArea"); });
}

} // namespace zq::wendel::widgets
