/*
 * Converts a progress fraction into the tiled width of an image just before each render. The
 * setters only store their values, so a change of position or smooth shows at the next
 * handleRender(), which calls updateImage() before the group draws. afterConstruction() must have
 * succeeded first, because updateImage() uses img_ unchecked.
 */
#include "zq/wendel/widgets/Progressbar.hpp"

#include <cmath>
#include <limits>

#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {
namespace {

// Truncation toward zero that stays defined for values beyond int (and NaN).
int truncateToInt(float value) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    constexpr float limit = 2147483520.0f; // largest float below 2^31
    if (value >= limit) return std::numeric_limits<int>::max();
    if (value <= -limit) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

int Progressbar::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

void Progressbar::afterConstruction() {
    CustomWidgetT<Group>::afterConstruction();
    const auto it = subWidgets_.find("img");
    img_ = it == subWidgets_.end() ? nullptr : std::dynamic_pointer_cast<HTiledImage>(it->second);
    if (!img_)
        throwWendelException("The definition of '{}' in the config exports no HTiledImage \"img\" (img = sub(...);)",
                             widgetTypeName());
    // img_ now holds the image, so it outlives its entry in the map.
    subWidgets_.erase(it);
}

EventHandling Progressbar::handleRender(RenderEvent& event) {
    updateImage();
    return CustomWidgetT<Group>::handleRender(event);
}

void Progressbar::updateImage() {
    const float width = img_->overrideSizeForFrame().x;
    // A full bar takes the whole width without rounding to tiles. With width 100 and tile width
    // 16, position 0.99 gives 99 - 99 % 16 = 96, while 1.0 gives 100.
    if (position_ >= 1.0f) {
        img_->tiledWidth(truncateToInt(width));
        return;
    }
    const int w = truncateToInt(position_ * width);
    if (smooth_) {
        img_->tiledWidth(w);
        return;
    }
    const int tw = img_->tileWidth();
    // A tile width of 0 would make the remainder undefined; in that case the image keeps its
    // previous tiled width.
    if (tw > 0) img_->tiledWidth(w - w % tw);
}

Progressbar& Progressbar::position(float value) {
    position_ = value;
    return *this;
}

Progressbar& Progressbar::smooth(bool value) {
    smooth_ = value;
    return *this;
}

std::vector<Property>& Progressbar::properties() {
    static std::vector<Property> list;
    return list;
}

void initProgressbar() {
    Progressbar::properties() = {
        plainProperty<Progressbar, float>(
            "position", [](Progressbar& p) { return p.position(); },
            [](Progressbar& p, const float& v) { p.position(v); }),
        plainProperty<Progressbar, bool>(
            "smooth", [](Progressbar& p) { return p.smooth(); }, [](Progressbar& p, const bool& v) { p.smooth(v); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<Progressbar>("Progressbar"); });
}

} // namespace zq::wendel::widgets
