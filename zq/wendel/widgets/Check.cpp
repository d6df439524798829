/*
 * Keeps no checked state of its own: reads and writes of the value and the caption go through
 * delegates that the config definition binds. A click reads the value and writes back its
 * opposite, and the next render reads it again to pick the style. A delegate that was not bound
 * throws on use.
 */
#include "zq/wendel/widgets/Check.hpp"

#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/widgets/Button.hpp"
#include "zq/wendel/widgets/TickBox.hpp"

namespace zq::wendel::widgets {

Check::Check() {
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
    addHandler<MouseEnterEvent>([this](MouseEnterEvent& e) { return handleMouseEnter(e); });
    addHandler<MouseLeaveEvent>([this](MouseLeaveEvent& e) { return handleMouseLeave(e); });
}

int Check::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

EventHandling Check::handleRender(RenderEvent& event) {
    // Asking at each render also catches a value changed behind the bound getter without a click
    // here. The style is switched before the base handles the event. With no getter bound,
    // rendering throws.
    switchActiveStyle(*this, checked(), activeShown_);
    return CustomWidgetT<Group>::handleRender(event);
}

// Does not test firstPass or handled, so unlike GenericButton it does not wait for the way back.
// If the getter gives false, the setter receives true.
EventHandling Check::handleClick(ClickEvent& event) {
    if (event.button() != 1) return EventHandling::Continue;
    checked(!checked());
    return EventHandling::Stop;
}

EventHandling Check::handleMouseEnter(MouseEnterEvent&) {
    enableStyle("hover");
    return EventHandling::Continue;
}

EventHandling Check::handleMouseLeave(MouseLeaveEvent&) {
    disableStyle("hover");
    return EventHandling::Continue;
}

bool Check::checked() const {
    if (!checkedGetter) throwUnboundProperty(*this, "checked");
    return checkedGetter();
}

Check& Check::checked(bool value) {
    if (!checkedSetter) throwUnboundProperty(*this, "checked");
    checkedSetter(value);
    return *this;
}

std::string Check::text() const {
    if (!textGetter) throwUnboundProperty(*this, "text");
    return textGetter();
}

Check& Check::text(const std::string& value) {
    if (!textSetter) throwUnboundProperty(*this, "text");
    textSetter(value);
    return *this;
}

std::vector<Property>& Check::properties() {
    static std::vector<Property> list;
    return list;
}

void initCheck() {
    Check::properties() = {
        delegateProperty<Check, bool>("checked", &Check::checkedGetter, &Check::checkedSetter),
        delegateProperty<Check, std::string>("text", &Check::textGetter, &Check::textSetter),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<Check>("Check"); });
}

} // namespace zq::wendel::widgets
