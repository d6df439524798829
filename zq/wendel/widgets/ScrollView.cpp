#include "zq/wendel/widgets/ScrollView.hpp"

#include <cmath>

#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {
namespace {

// One axis of the layout rule: the bar shows while the content is larger
// than the view; the content's shift along that axis, or 0.
template <class Bar>
float showBarIfNeeded(Bar& bar, float content, float view, bool& both) {
    if (content > view) {
        bar.widgetEnabled(true);
        bar.handleSize(view / content);
        return -bar.position() * content;
    }
    // Hidden: content that fits again is shown from its start.
    bar.widgetEnabled(false);
    bar.position(0.0f);
    both = false;
    return 0.0f;
}

} // namespace

ScrollView::ScrollView() {
    addHandler<KeyboardEvent>([this](KeyboardEvent& e) { return handleKeyboard(e); });
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
}

int ScrollView::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

void ScrollView::afterConstruction() {
    CustomWidgetT<Group>::afterConstruction();
    const std::string type = widgetTypeName();
    hscroll_ = takeSubWidget<HScrollbar>(subWidgets_, type, "hscroll", "HScrollbar");
    vscroll_ = takeSubWidget<VScrollbar>(subWidgets_, type, "vscroll", "VScrollbar");
    clipView_ = takeSubWidget<ClipView>(subWidgets_, type, "clipView", "ClipView");
    corner_ = takeSubWidget<IWidget>(subWidgets_, type, "corner", "widget");
    // Hidden until needed: no room taken, nothing drawn.
    hscroll_->widgetEnabled(false);
    vscroll_->widgetEnabled(false);
    corner_->widgetEnabled(false);
}

EventHandling ScrollView::handleMinimizeLayout(MinimizeLayoutEvent& event) {
    if (event.firstPass) {
        // The sizes of the previous frame's layout: a change shows one frame late.
        const vec2 content = clipView_->childSize(), view = clipView_->overrideSizeForFrame();
        bool both = true;
        const float x = showBarIfNeeded(*hscroll_, content.x, view.x, both);
        const float y = showBarIfNeeded(*vscroll_, content.y, view.y, both);
        corner_->widgetEnabled(both);
        // Whole pixels, halves to even.
        clipView_->offset(vec2(std::nearbyint(x), std::nearbyint(y)));
    }
    return CustomWidgetT<Group>::handleMinimizeLayout(event);
}

EventHandling ScrollView::handleMouseButton(MouseButtonEvent& event) {
    if (event.firstPass || event.handled) return EventHandling::Continue;
    // Press and release each step, whether the bar is shown or not.
    const int button = event.button();
    if (button != 8 && button != 16) return EventHandling::Continue;
    const float step = vscroll_->smallSkipSize();
    vscroll_->position(vscroll_->position() + (button == 8 ? -step : step));
    return EventHandling::Stop;
}

EventHandling ScrollView::handleKeyboard(KeyboardEvent& event) {
    using zq::input::KeySym;
    if (event.firstPass || event.handled) return EventHandling::Continue;
    const auto scroll = [&event](auto& bar, float change) {
        // Taken also while the bar is hidden, so the key goes no further.
        if (event.down && bar.widgetEnabled()) bar.position(bar.position() + change);
        return EventHandling::Stop;
    };
    switch (static_cast<KeySym>(event.keySym)) {
    case KeySym::Left: return scroll(*hscroll_, -hscroll_->smallSkipSize());
    case KeySym::Right: return scroll(*hscroll_, hscroll_->smallSkipSize());
    case KeySym::Up: return scroll(*vscroll_, -vscroll_->smallSkipSize());
    case KeySym::Down: return scroll(*vscroll_, vscroll_->smallSkipSize());
    case KeySym::Prior: return scroll(*vscroll_, -vscroll_->skipSize());
    case KeySym::Next: return scroll(*vscroll_, vscroll_->skipSize());
    default: return EventHandling::Continue;
    }
}

int ScrollView::useChildSize() const {
    if (!useChildSizeGetter) throwUnboundProperty(*this, "useChildSize");
    return useChildSizeGetter();
}

ScrollView& ScrollView::useChildSize(int mask) {
    if (!useChildSizeSetter) throwUnboundProperty(*this, "useChildSize");
    useChildSizeSetter(mask);
    return *this;
}

std::vector<Property>& ScrollView::properties() {
    static std::vector<Property> list;
    return list;
}

void initScrollView() {
    ScrollView::properties() = {
        delegateProperty<ScrollView, int>("useChildSize", &ScrollView::useChildSizeGetter,
                                          &ScrollView::useChildSizeSetter),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<ScrollView>("ScrollView"); });
}

} // namespace zq::wendel::widgets
