/*
 * Shows one picture out of a list by writing it into the widget's current style. Adding a picture
 * and choosing an index both end in setIconIndex, which checks the index and writes the style.
 * Rendering repeats that call first, and size and drawing then work from the style. Pictures are
 * only ever appended, so an index once accepted stays valid.
 */
#include "zq/wendel/widgets/Icon.hpp"

#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

int Icon::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = Widget::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

vec2 Icon::minSize() {
    const Style& s = currentStyle();
    if (!s.image.isSet || !s.image.get()) return vec2(0.0f, 0.0f);
    const vec2i size = s.image.get()->size;
    return vec2(static_cast<float>(size.x), static_cast<float>(size.y));
}

EventHandling Icon::handleRender(RenderEvent& event) {
    // The style is blended anew from the state styles: the image goes back
    // in before every render.
    if (!images_.empty()) setIconIndex(iconIndex_);
    return Widget::handleRender(event);
}

void Icon::draw(GuiRenderer& renderer) {
    // The base would still draw the style's own look, so it is not called without an image.
    if (images_.empty()) return;
    Widget::draw(renderer);
}

Icon& Icon::addIcon(const std::string& file) {
    auto image = std::make_shared<ImageStyle>();
    image->file = file;
    images_.push_back(std::move(image));
    // The first image added is shown at once, as the index starts at 0; later additions leave the
    // choice as it was.
    return setIconIndex(iconIndex_);
}

std::string Icon::addIcon() const { throwWendelException("{}: property 'addIcon' is write-only", fullClassName()); }

Icon& Icon::setIconIndex(int i) {
    // With an empty list even index 0 throws, which is why handleRender checks for images first. A
    // rejected index leaves the former one in place.
    if (i < 0 || static_cast<std::size_t>(i) >= images_.size())
        throwWendelException("{}: icon index {} is out of range: {} image(s) added", fullClassName(), i,
                             images_.size());
    iconIndex_ = i;
    // This writes to the blended style, not to the state styles, so the values last only until the
    // next blending.
    Style& s = currentStyleForWriting();
    s.image.assign(images_[static_cast<std::size_t>(i)]);
    s.color.assign(vec4(1.0f, 1.0f, 1.0f, 1.0f));
    BackgroundStyle background;
    background.type = BackgroundStyle::Type::Solid;
    background.solid = vec4(1.0f, 1.0f, 1.0f, 1.0f);
    s.background.assign(background);
    return *this;
}

std::vector<Property>& Icon::properties() {
    static std::vector<Property> list;
    return list;
}

void initIcon() {
    Icon::properties() = {
        plainProperty<Icon, std::string>(
            "addIcon", [](Icon& w) { return w.addIcon(); }, [](Icon& w, const std::string& v) { w.addIcon(v); }),
        plainProperty<Icon, int>(
            "iconIndex", [](Icon& w) { return w.iconIndex(); }, [](Icon& w, const int& v) { w.setIconIndex(v); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<Icon>("Icon"); });
}

} // namespace zq::wendel::widgets
