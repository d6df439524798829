/*
 * Draws one picture repeatedly in a row, cutting the last copy to the width that is left. The
 * picture lives in a style that the widget creates, registers as "normal" and keeps a pointer to,
 * so that file can change it later. Rendering goes through the current style: setting it on the
 * renderer loads the picture, and only then are its size and texture read.
 */
#include "zq/wendel/widgets/HTiledImage.hpp"

#include <algorithm>

#include "zq/wendel/Style.hpp"
#include "zq/wendel/Texture.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

HTiledImage::HTiledImage() : style_(std::make_shared<Style>()) {
    registerStyle("normal", style_);
    enableStyle("normal");
}

int HTiledImage::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = Widget::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

HTiledImage& HTiledImage::file(const std::string& name) {
    file_ = name;
    auto image = std::make_shared<ImageStyle>();
    image->file = name;
    // A fresh ImageStyle replaces the old one, so the size and texture of the former picture do
    // not carry over.
    style_->image.assign(image);
    return *this;
}

int HTiledImage::tileWidth() const {
    if (!style_->image.isSet) return 1;
    // The entry can be set and still hold a null pointer, which counts as width 0.
    const auto& image = style_->image.get();
    return image ? image->size.x : 0;
}

HTiledImage& HTiledImage::tiledWidth(int width) {
    tiledWidth_ = width;
    return *this;
}

EventHandling HTiledImage::handleRender(RenderEvent& event) {
    if (!widgetVisible()) return EventHandling::Stop;
    // The broadcast reaches a leaf twice; one set of tiles is enough.
    if (!event.firstPass) return EventHandling::Continue;
    if (!event.renderer) throwWendelException("A RenderEvent reached a {} without a renderer", fullClassName());
    GuiRenderer& r = *event.renderer;
    const Style& style = currentStyle();
    r.setStyle(&style); // loads the picture on first use
    if (!style.image.isSet || !style.image.get()) return EventHandling::Continue;
    const ImageStyle& image = *style.image.get();
    // Read only after setStyle, which may just have loaded the picture. The width is also the step
    // of the loop below, which would never end with a step of 0.
    const int tw = image.size.x;
    // An empty picture or one that failed to load: nothing to tile.
    if (tw <= 0 || !image.texture) return EventHandling::Continue;

    r.color(vec4(1.0f, 1.0f, 1.0f, 1.0f));
    r.setTexture(*image.texture);
    const int total = tiledWidth_;
    const float h = overrideSizeForFrame().y;
    const vec2 origin = globalOffset();
    const vec2 t0 = image.texCoord0, t1 = image.texCoord1;
    // The counter is wider than int so that x + tw cannot overflow near the largest int. For a
    // total of 250 and tiles of 100, x takes 0, 100 and 200, and the widths are 100, 100 and 50.
    for (long long x = 0; x < total; x += tw) {
        const int w = static_cast<int>(std::min<long long>(x + tw, total) - x);
        const vec2 left(origin.x + static_cast<float>(x), origin.y);
        // The texture is cut in the same proportion as the tile: a last copy 50 wide out of 100
        // ends halfway between t0.x and t1.x, so the picture is cropped and not squeezed.
        const float se = t0.x + (t1.x - t0.x) * static_cast<float>(w) / static_cast<float>(tw);
        r.texCoord(vec2(t0.x, t0.y));
        r.vertex(left);
        r.texCoord(vec2(t0.x, t1.y));
        r.vertex(vec2(left.x, left.y + h));
        r.texCoord(vec2(se, t1.y));
        r.vertex(vec2(left.x + static_cast<float>(w), left.y + h));
        r.texCoord(vec2(se, t0.y));
        r.vertex(vec2(left.x + static_cast<float>(w), left.y));
    }
    return EventHandling::Continue;
}

std::vector<Property>& HTiledImage::properties() {
    static std::vector<Property> list;
    return list;
}

void initHTiledImage() {
    HTiledImage::properties() = {
        plainProperty<HTiledImage, std::string>(
            "file", [](HTiledImage& w) { return w.file(); }, [](HTiledImage& w, const std::string& v) { w.file(v); }),
        readOnlyProperty<HTiledImage, int>("tileWidth", [](HTiledImage& w) { return w.tileWidth(); }),
        plainProperty<HTiledImage, int>(
            "tiledWidth", [](HTiledImage& w) { return w.tiledWidth(); },
            [](HTiledImage& w, const int& v) { w.tiledWidth(v); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<HTiledImage>("HTiledImage"); });
}

} // namespace zq::wendel::widgets
