#pragma once
// SciEditor ("SciEditor" in the config): a multi-line source-code editor
// over the external editing library (zq/wendel/Scintilla.hpp). The widget
// sets the library up (font, margins with line numbers, tabs, a dark
// theme, the colouring of one language), passes it keys, typed text, mouse,
// focus and timer input, repeats a held key 20 times a second after half a
// second, and has it paint itself through the GUI renderer.
//
// It takes no keyboard focus by itself: keys reach it once something gives
// it the focus (Widget::focus). It has no properties and no named parts.

#include "zq/wendel/Event.hpp"
#include "zq/wendel/Scintilla.hpp"
#include "zq/wendel/Widget.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zq::wendel::widgets {

// A key as the widget remembers it for repeating.
struct KeyRecord {
    int keySym = 0xFFFFFF;       // X11 key symbol
    char32_t character = 0xFFFF; // 0xFFFF: none
    int modifiers = 0;
    bool down = false;

    static KeyRecord of(const KeyboardEvent& event) {
        return KeyRecord{event.keySym, event.unicode, event.modifiers, event.down};
    }
};

// What the widget takes from the system: a microsecond counter and the
// system heap. Tests replace them; resetSciEditorServices restores both.
struct SciEditorServices {
    std::function<std::int64_t()> microseconds;
    void* (*allocate)(std::size_t bytes) = nullptr;
};
SciEditorServices& sciEditorServices();
void resetSciEditorServices();

class SciEditor : public Widget {
public:
    // Loads and binds the library (throwing its loader's exception when it
    // is missing or lacks an entry point), creates the editor and the
    // surface, and sets the editor up.
    SciEditor();

    std::string widgetTypeName() const override { return "SciEditor"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.SciEditor.SciEditor"; }

    // Inserts text at a byte position (-1: the caret). Throws std::bad_alloc
    // when its buffer cannot be had, sending nothing.
    virtual SciEditor& insertText(std::string_view text, Word position);
    // Replaces the whole text; throws std::bad_alloc like insertText.
    virtual SciEditor& setText(std::string_view text);
    virtual std::string getText();
    // Moves the caret to the start of a line (from 0) and scrolls it into view.
    virtual SciEditor& gotoLine(int line);
    virtual void setupColouring();
    // The library's key code of the key symbol; 0 for keys it has none for.
    virtual int toEditorKey(const KeyRecord& record) const;
    // The key code to the library, then the character as UTF-8 bytes, one
    // call per byte, unless the library consumed the key.
    virtual void sendKey(const KeyRecord& record);
    virtual EventHandling handleKeyboard(KeyboardEvent& event);
    virtual EventHandling handleMouseButton(MouseButtonEvent& event);
    virtual EventHandling handleMouseMove(MouseMoveEvent& event);
    virtual EventHandling handleGainFocus(GainFocusEvent& event);
    virtual EventHandling handleLoseFocus(LoseFocusEvent& event);
    virtual void updateKeyRepeat(float dt);

    EventHandling handleTimeUpdate(TimeUpdateEvent& event) override;
    // The library paints the whole frame; the widget draws no style of its own.
    void draw(GuiRenderer& renderer) override;

    WendelEditor& editor() const { return *editor_; }
    WendelSurface& surface() const { return *surface_; }
    const KeyRecord& lastKey() const { return lastKey_; }
    float repeatDelay() const { return repeatDelay_; }
    float repeatAccum() const { return repeatAccum_; }

    // Seconds a key is held before it repeats, and the time between repeats.
    static constexpr float repeatStart = 0.5f;
    static constexpr float repeatInterval = 1.0f / 20.0f;

private:
    Word send(unsigned message, Word wParam, Word lParam);
    // message with wParam and a zero-terminated copy of text from the heap.
    void sendText(unsigned message, Word wParam, std::string_view text);
    void stopRepeat();

    std::shared_ptr<WendelEditor> editor_;
    std::shared_ptr<WendelSurface> surface_;
    std::int64_t clockStart_ = 0;
    KeyRecord lastKey_;
    float repeatDelay_;
    float repeatAccum_;
};

void initSciEditor();

} // namespace zq::wendel::widgets
