#pragma once
// InputArea: a single-line text field. The text is kept as 32-bit
// characters; the field shows the part of it that fits its width
// (scrollStart to scrollEnd), keeping about 30 % of the width visible around
// the caret when the caret moves past an edge. It has a caret and a
// selection (Shift, or everything on gaining focus), a blinking caret, key
// auto-repeat (0.5 s, then 20 a second), word jumps and a fixed table of
// editing keys with Ctrl and Alt letter aliases. There is no clipboard.
// It draws the selection, the text and the caret through its current
// style's text-input colours, and no background of its own.

#include <string>
#include <utility>
#include <vector>

#include "zq/input/Input.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/Widget.hpp"

namespace zq::wendel::widgets {

// One key as the field remembers it for repeating.
struct KeyPress {
    int keySym = static_cast<int>(zq::input::KeySym::VoidSymbol);
    char32_t unicode = 0xFFFF; // 0xFFFF: no character
    int modifiers = 0;         // KeyboardInput::Modifiers mask
};

class InputArea : public Widget {
public:
    // Modifier groups of the key table.
    static constexpr int shiftMask = 0x3;
    static constexpr int ctrlMask = 0xC0;
    static constexpr int altMask = 0x300;
    // Key repeat: the first repeat after this long, then this many a second.
    static constexpr float repeatDelay = 0.5f;
    static constexpr float repeatRate = 20.0f;
    // Caret toggles a second without a text-input style group.
    static constexpr float defaultBlinkRate = 10.0f;

    InputArea();

    std::string widgetTypeName() const override { return "InputArea"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.InputArea.InputArea"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    void onSizeChanged() override { sizeChanged_ = true; }
    // (0, the font's line skip).
    vec2 minSize() override;
    void draw(GuiRenderer& renderer) override;
    EventHandling handleTimeUpdate(TimeUpdateEvent& event) override;

    virtual InputArea& fontFace(const std::string& face);
    virtual const std::string& fontFace() const { return fontFace_; }
    virtual InputArea& fontSize(int size);
    virtual int fontSize() const { return fontSize_; }
    virtual Font* font() const { return font_; }
    // Keeps fontFace and fontSize as they were.
    virtual InputArea& font(Font* font);
    virtual bool hasFocus() const { return hasFocus_; }

    // (lower, upper) of caret and anchor.
    virtual std::pair<int, int> selectionRange() const;
    virtual bool hasSelection() const;
    virtual void startSelecting() { selecting_ = true; }
    virtual void stopSelecting() { selecting_ = false; }
    virtual bool isSelecting() const { return selecting_; }
    virtual void clearSelection() { anchor_ = caret_; }

    // The text as UTF-8.
    virtual const std::string& getText();
    // Decodes UTF-8 (a malformed byte becomes U+FFFD), then resetCaret.
    virtual InputArea& setText(const std::string& utf8);
    const std::u32string& text32() const { return text_; }

    virtual EventHandling handleClick(ClickEvent& event);
    virtual EventHandling handleKeyboard(KeyboardEvent& event);
    virtual EventHandling handleLoseFocus(LoseFocusEvent& event);
    virtual EventHandling handleGainFocus(GainFocusEvent& event);

    // Caret moves; pos is clamped to the text. Unless selecting, the anchor follows.
    virtual void setCaret(int pos);
    virtual void caretLeft() { setCaret(caret_ - 1); }
    virtual void caretRight() { setCaret(caret_ + 1); }
    // Past one run of letters and digits, of whitespace or of one punctuation
    // character; d is +1 or -1.
    virtual void moveWord(int d);
    virtual void handleKey(const KeyPress& key);
    virtual void insertText(std::u32string_view s);
    virtual void deleteSelection();
    virtual void resetCaret();

    // The visible range.
    virtual void revealCaretRight();
    virtual void revealCaretLeft();
    virtual void fitStartToEnd();
    virtual void fitEndToStart();
    virtual void relayoutIfResized();

    // Timers: caret blink and key repeat.
    virtual float caretBlinkRate();
    virtual void showCaret();
    virtual bool caretShown() const { return hasFocus_ && caretVisible_; }
    virtual void advanceTime(float dt);

    int caret() const { return caret_; }
    int anchor() const { return anchor_; }
    int scrollStart() const { return scrollStart_; }
    int scrollEnd() const { return scrollEnd_; }
    int caretWidth() const { return caretWidth_; }

    static std::vector<Property>& properties();

private:
    int textLength() const { return static_cast<int>(text_.size()); }
    // selecting = Shift in the key's modifiers.
    void shiftSelection(const KeyPress& key) { selecting_ = (key.modifiers & shiftMask) != 0; }
    int caretEndExtra() const { return caret_ == scrollEnd_ ? caretWidth_ : 0; }
    float width() const { return overrideSizeForFrame().x; }
    // text_[from, to), clamped: a range is never read past the text.
    std::u32string_view part(int from, int to) const;
    // Width of text_[from, to).
    int textWidth(int from, int to) const { return font_->textWidth(part(from, to)); }
    // Calls f(i, penX, advance) for each glyph of text_[from, to).
    template <typename F>
    void layout(int from, int to, F&& f) const;

    std::string fontFace_ = "verdana.ttf";
    int fontSize_ = 13;
    std::u32string text_;
    int caret_ = 0;
    int anchor_ = 0;
    bool selecting_ = false;
    bool sizeChanged_ = false;
    int caretWidth_ = 1;
    int scrollStart_ = 0;
    int scrollEnd_ = 0;
    KeyPress heldKey_;
    float repeatTimer_;
    float repeatAccum_;
    float blinkTimer_ = 0.0f;
    bool caretVisible_ = true;
    bool ignoreNextClick_ = false;
    std::string textUtf8_;
    Font* font_ = nullptr;
    bool hasFocus_ = false;
};

void initInputArea();

} // namespace zq::wendel::widgets
