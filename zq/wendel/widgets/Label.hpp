#pragma once
// Label: one line of text in a font (default face "verdana.ttf", 13 pixels),
// aligned inside its frame: halign / valign 0 left / top, 1 centre,
// 2 right / bottom. Its minimal size is the text's width by the font's line
// skip; the text colour is the current style's colour.

#include <string>
#include <vector>

#include "zq/wendel/Font.hpp"
#include "zq/wendel/Widget.hpp"

namespace zq::wendel::widgets {

using vec2i = zq::numra::core::vec2i;

class Label : public Widget {
public:
    Label();

    std::string widgetTypeName() const override { return "Label"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Label.Label"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // The base form with " = '<text>'" after the class name.
    std::string dumpTree(std::string_view indent) const override;
    // (text width, line skip).
    vec2 minSize() override;
    // The shape, then the text at penPosition().
    void draw(GuiRenderer& renderer) override;

    // The top-left corner of the text in window pixels: the global offset,
    // moved by the alignment of the minimal size inside the frame size,
    // truncated toward zero.
    vec2i penPosition();

    // Face and size setters fetch the font of the new pair.
    virtual Label& fontFace(const std::string& face);
    virtual const std::string& fontFace() const { return fontFace_; }
    virtual Label& fontSize(int size);
    virtual int fontSize() const { return fontSize_; }
    virtual Label& text(const std::string& text);
    virtual const std::string& text() const { return text_; }
    virtual Font* font() const { return font_; }
    // Keeps fontFace and fontSize as they were.
    virtual Label& font(Font* font);
    virtual int halign() const { return halign_; }
    virtual Label& halign(int value);
    virtual int valign() const { return valign_; }
    virtual Label& valign(int value);

    static std::vector<Property>& properties();

private:
    std::string fontFace_ = "verdana.ttf";
    int fontSize_ = 13;
    std::string text_;
    Font* font_ = nullptr;
    // The width of text_ in font_, measured once: layouts and drawing ask
    // for the minimal size several times a frame. -1: not measured.
    int textWidth_ = -1;
    int halign_ = 0;
    int valign_ = 0;
};

void initLabel();

} // namespace zq::wendel::widgets
