/*
 * Turns mouse events into a flipped flag and style states. The constructor wires the handlers, a
 * click changes only the flag, and the next render brings the "active" style in line with it, so a
 * value set by code or through the property shows in the same way.
 */
#include "zq/wendel/widgets/TickBox.hpp"

#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

TickBox::TickBox() {
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
    addHandler<MouseEnterEvent>([this](MouseEnterEvent& e) { return handleMouseEnter(e); });
    addHandler<MouseLeaveEvent>([this](MouseLeaveEvent& e) { return handleMouseLeave(e); });
}

int TickBox::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

EventHandling TickBox::handleRender(RenderEvent& event) {
    // The look follows the state whoever set it.
    switchActiveStyle(*this, checked(), activeShown_);
    // The style is switched before the base class handles the event, so it renders with this
    // frame's state.
    return CustomWidgetT<Group>::handleRender(event);
}

EventHandling TickBox::handleClick(ClickEvent& event) {
    // Other buttons pass on to further handlers; a left click is used up here.
    if (event.button() != 1) return EventHandling::Continue;
    checked(!checked());
    return EventHandling::Stop;
}

EventHandling TickBox::handleMouseEnter(MouseEnterEvent&) {
    enableStyle("hover");
    return EventHandling::Continue;
}

EventHandling TickBox::handleMouseLeave(MouseLeaveEvent&) {
    disableStyle("hover");
    return EventHandling::Continue;
}

TickBox& TickBox::checked(bool value) {
    checked_ = value;
    return *this;
}

void switchActiveStyle(Widget& widget, bool on, bool& shown) {
    // Going on enables the style once, and further calls with `on` do nothing. Going off clears
    // `shown`, so the next switch to on enables it again.
    if (!on)
        widget.disableStyle("active");
    else if (!shown)
        widget.enableStyle("active");
    shown = on;
}

std::vector<Property>& TickBox::properties() {
    static std::vector<Property> list;
    return list;
}

void initTickBox() {
    TickBox::properties() = {
        plainProperty<TickBox, bool>(
            "checked", [](TickBox& t) { return t.checked(); }, [](TickBox& t, const bool& v) { t.checked(v); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<TickBox>("TickBox"); });
}

} // namespace zq::wendel::widgets
