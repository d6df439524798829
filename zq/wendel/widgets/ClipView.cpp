/*
 * Sizes, shifts and clips content in two layout steps. Minimizing records the content's minimal
 * size and reports the view's own; expanding lends the content a different frame size, lets the
 * group lay it out, shifts the children and puts the view's size back. Expanding relies on the
 * size recorded by the minimize step before it.
 */
#include "zq/wendel/widgets/ClipView.hpp"

#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

ClipView::ClipView() { userSize(vec2(1.0f, 1.0f)); }

int ClipView::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = Group::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

Rect ClipView::clipRect() const {
    const vec2 from = globalOffset(), size = overrideSizeForFrame();
    return Rect{from, vec2(from.x + size.x, from.y + size.y)};
}

// With only followX set, a = (100, 50) and b = (300, 80) give (300, 50); a mask of 0 returns a
// unchanged.
vec2 ClipView::followed(vec2 a, vec2 b) const {
    if (useChildSize_ & followX) a.x = b.x;
    if (useChildSize_ & followY) a.y = b.y;
    return a;
}

EventHandling ClipView::handleMinimizeLayout(MinimizeLayoutEvent& event) {
    // The layout's second pass leaves the content's minimal size in the frame size.
    Group::handleMinimizeLayout(event);
    if (!event.firstPass) {
        // The content's size must be saved before the next line overwrites it. On axes that are
        // not followed the view reports its user size, however large the content is.
        childSize_ = overrideSizeForFrame();
        overrideSizeForFrame(followed(userSize(), childSize_));
    }
    return EventHandling::Continue;
}

EventHandling ClipView::handleExpandLayout(ExpandLayoutEvent& event) {
    // The content is laid out in its own size, or the view's along the
    // followed axes; the view keeps the size its parent gave it.
    const vec2 frame = overrideSizeForFrame();
    // For content of 300 by 80 in a frame of 320 by 50 with followX set, the group lays out in 320
    // by 80, and clipRect later cuts the height to 50.
    overrideSizeForFrame(followed(childSize_, frame));
    Group::handleExpandLayout(event);
    if (!event.firstPass)
        iterChildren([this](IWidget& child) {
            const vec2 at = child.parentOffset();
            child.parentOffset(vec2(at.x + offset_.x, at.y + offset_.y));
            return 0;
        });
    // clipRect reads this size, so leaving the content's size here would widen the clipping to the
    // whole content.
    overrideSizeForFrame(frame);
    return EventHandling::Continue;
}

ClipView& ClipView::offset(vec2 value) {
    offset_ = value;
    return *this;
}

ClipView& ClipView::useChildSize(int mask) {
    useChildSize_ = mask;
    return *this;
}

std::vector<Property>& ClipView::properties() {
    static std::vector<Property> list;
    return list;
}

void initClipView() {
    ClipView::properties() = {
        plainProperty<ClipView, vec2>(
            "offset", [](ClipView& v) { return v.offset(); }, [](ClipView& v, const vec2& o) { v.offset(o); }),
        plainProperty<ClipView, int>(
            "useChildSize", [](ClipView& v) { return v.useChildSize(); },
            [](ClipView& v, const int& mask) { v.useChildSize(mask); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<ClipView>("ClipView"); });
}

} // namespace zq::wendel::widgets
