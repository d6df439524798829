/*
 * Turns mouse events into the flags a button exposes and carries a caption through delegates. The
 * constructor routes the widget's events to virtual handlers, so a subclass overrides one without
 * registering it again. A left press sets the active flag and leaves its end to a global release
 * handler, while a click is taken separately and lasts until onFrameEnd clears it. Hover and
 * active are mirrored into styles, so each flag and its style must change together.
 */
#include "zq/wendel/widgets/Button.hpp"

#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

GenericButton::GenericButton() {
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    addHandler<MouseEnterEvent>([this](MouseEnterEvent& e) { return handleMouseEnter(e); });
    addHandler<MouseLeaveEvent>([this](MouseLeaveEvent& e) { return handleMouseLeave(e); });
}

int GenericButton::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

Widget& GenericButton::onFrameEnd() {
    clicked_ = false;
    return CustomWidgetT<Group>::onFrameEnd();
}

EventHandling GenericButton::handleClick(ClickEvent& event) {
    // Taken on the way back, unless a widget in front took it first.
    if (event.firstPass || event.handled) return EventHandling::Continue;
    // Code that polls clicked() has to do so before onFrameEnd, which resets the flag.
    clicked_ = true;
    return EventHandling::Stop;
}

// Press and release of button 1 both give Stop. The release does not clear the active state here,
// because it may happen outside this widget.
EventHandling GenericButton::handleMouseButton(MouseButtonEvent& event) {
    if (event.button() != 1) return EventHandling::Continue;
    if (event.down) {
        // The release may happen anywhere; the handler goes with the button.
        // One is enough however many presses come before a release (a
        // release lost with the focus would otherwise pile them up).
        if (!releaseHandlerPending_) {
            releaseHandlerPending_ = true;
            // The handler is held by the GUI, so it refers to the button weakly; once the button
            // is gone, returning true drops the handler.
            std::weak_ptr<IWidget> self = weak_from_this();
            gui().addGlobalHandler<MouseButtonEvent>([self](MouseButtonEvent& e) {
                auto button = std::dynamic_pointer_cast<GenericButton>(self.lock());
                if (!button) return true;
                // False keeps the handler waiting, for example through a right-button release. The
                // pending flag is cleared only as the handler goes, so that the next press
                // registers a new one.
                if (!button->handleGlobalRelease(e)) return false;
                button->releaseHandlerPending_ = false;
                return true;
            });
        }
        enableStyle("active");
        active_ = true;
    }
    return EventHandling::Stop;
}

bool GenericButton::handleGlobalRelease(MouseButtonEvent& event) {
    if (event.down || event.button() != 1) return false;
    disableStyle("active");
    active_ = false;
    return true;
}

EventHandling GenericButton::handleMouseEnter(MouseEnterEvent&) {
    hover_ = true;
    enableStyle("hover");
    return EventHandling::Continue;
}

EventHandling GenericButton::handleMouseLeave(MouseLeaveEvent&) {
    hover_ = false;
    disableStyle("hover");
    return EventHandling::Continue;
}

std::vector<Property>& GenericButton::properties() {
    static std::vector<Property> list;
    return list;
}

int Button::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = GenericButton::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

std::string Button::text() const {
    if (!textGetter) throwUnboundProperty(*this, "text");
    return textGetter();
}

Button& Button::text(const std::string& value) {
    if (!textSetter) throwUnboundProperty(*this, "text");
    textSetter(value);
    return *this;
}

std::vector<Property>& Button::properties() {
    static std::vector<Property> list;
    return list;
}

// For a plain Button without a text binding the message starts "zq.wendel.widgets.Button.Button:
// property 'text' is not bound".
void throwUnboundProperty(const Widget& widget, std::string_view property) {
    throwWendelException("{}: property '{}' is not bound by the definition of '{}' in the config",
                         widget.fullClassName(), property, widget.widgetTypeName());
}

void initButton() {
    GenericButton::properties() = {
        readOnlyProperty<GenericButton, bool>("clicked", [](GenericButton& b) { return b.clicked(); }),
        readOnlyProperty<GenericButton, bool>("active", [](GenericButton& b) { return b.active(); }),
        readOnlyProperty<GenericButton, bool>("hover", [](GenericButton& b) { return b.hover(); }),
    };
    // The record names the delegate members, not their values, so one shared list serves buttons
    // with different bindings. Assigning the list instead of appending keeps a repeated call from
    // doubling it.
    Button::properties() = {
        delegateProperty<Button, std::string>("text", &Button::textGetter, &Button::textSetter),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] {
        registerWidget<GenericButton>("GenericButton");
        registerWidget<Button>("Button");
    });
}

} // namespace zq::wendel::widgets
