/*
 * Measures one line of text, aligns it inside the widget's frame and prints it. The width is found
 * lazily: minSize() measures when the cached value is negative, and the setters that change the
 * text or the font put it back to -1. Drawing goes through penPosition(), which needs both that
 * minimal size and the frame size the layout has given.
 */
#include "zq/wendel/widgets/Label.hpp"

#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

// The face and size defaults are ready here because both members are declared before font_; moving
// font_ above them would read them uninitialised.
Label::Label() : font_(&getFont(fontFace_, fontSize_)) {}

int Label::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    // Base properties come first, and a non-zero result from the callback ends the walk early.
    if (int result = Widget::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

std::string Label::dumpTree(std::string_view indent) const {
    return zq::utils::format("{}{} = '{}' o{} s{}", indent, fullClassName(), text_, parentOffset(),
                             overrideSizeForFrame());
}

vec2 Label::minSize() {
    // A font's glyphs, once loaded, keep their metrics, so the width holds
    // until the text or the font changes.
    if (textWidth_ < 0) textWidth_ = font_->textWidth(text_);
    return vec2(static_cast<float>(textWidth_), static_cast<float>(font_->lineSkip()));
}

vec2i Label::penPosition() {
    const vec2 m = minSize();
    const vec2 s = overrideSizeForFrame();
    vec2 p = globalOffset();
    // With global x 10, a frame 100 wide and text 41 wide, centring adds 29.5 and the pen lands at
    // 39. Text wider than the frame gives a negative shift, so it overhangs. Values other than 1
    // and 2 act like 0.
    if (halign_ == 1) p.x += (s.x - m.x) * 0.5f;
    if (halign_ == 2) p.x += s.x - m.x;
    if (valign_ == 1) p.y += (s.y - m.y) * 0.5f;
    if (valign_ == 2) p.y += s.y - m.y;
    return vec2i(static_cast<int>(p.x), static_cast<int>(p.y));
}

void Label::draw(GuiRenderer& renderer) {
    Widget::draw(renderer);
    renderer.resetState();
    vec2i pen = penPosition();
    font_->print(text_, pen);
}

Label& Label::fontFace(const std::string& face) {
    // The font is fetched before any member changes, so if getFont throws, the label keeps its old
    // face, font and width.
    font_ = &getFont(face, fontSize_);
    textWidth_ = -1;
    fontFace_ = face;
    return *this;
}

Label& Label::fontSize(int size) {
    font_ = &getFont(fontFace_, size);
    textWidth_ = -1;
    fontSize_ = size;
    return *this;
}

Label& Label::text(const std::string& text) {
    // Setting the same text again keeps the measured width, so callers may do it every frame
    // cheaply.
    if (text == text_) return *this;
    text_ = text;
    textWidth_ = -1;
    return *this;
}

Label& Label::font(Font* font) {
    // Rejected before anything is stored, because minSize() and draw() dereference font_ without a
    // check.
    if (!font) throwWendelException("Label: a font must be given");
    font_ = font;
    textWidth_ = -1;
    return *this;
}

Label& Label::halign(int value) {
    halign_ = value;
    return *this;
}

Label& Label::valign(int value) {
    valign_ = value;
    return *this;
}

std::vector<Property>& Label::properties() {
    static std::vector<Property> list;
    return list;
}

void initLabel() {
    // Until this has run, the list is empty and just the base properties are exported. Assigning
    // the whole list keeps a second call from adding duplicates.
    Label::properties() = {
        plainProperty<Label, std::string>(
            "text", [](Label& l) { return l.text(); }, [](Label& l, const std::string& v) { l.text(v); }),
        plainProperty<Label, Font*>(
            "font", [](Label& l) { return l.font(); }, [](Label& l, Font* const& v) { l.font(v); }),
        plainProperty<Label, std::string>(
            "fontFace", [](Label& l) { return l.fontFace(); }, [](Label& l, const std::string& v) { l.fontFace(v); }),
        plainProperty<Label, int>(
            "fontSize", [](Label& l) { return l.fontSize(); }, [](Label& l, const int& v) { l.fontSize(v); }),
        plainProperty<Label, int>(
            "halign", [](Label& l) { return l.halign(); }, [](Label& l, const int& v) { l.halign(v); }),
        plainProperty<Label, int>(
            "valign", [](Label& l) { return l.valign(); }, [](Label& l, const int& v) { l.valign(v); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<Label>("Label"); });
}

} // namespace zq::wendel::widgets
