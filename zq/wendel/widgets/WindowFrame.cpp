/*
 * Connects a window's frame to the window system through bound getters and setters: the frame's
 * queries for clicks and title are forwarded to whatever was bound. The close query also honours a
 * request flag kept in the frame, which is why its property is built by hand instead of as a plain
 * delegate. Construction takes the handle widget out of the definition, and the frame button
 * forwards its icon property in the same manner as the title.
 */
#include "zq/wendel/widgets/WindowFrame.hpp"

#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {
namespace {

// "closeClicked" reads the bound getter or the window system's close
// request; binding replaces only the bound getter.
Property closeClickedProperty() {
    Property property =
        readOnlyProperty<WindowFrame, bool>("closeClicked", [](WindowFrame& f) { return f.closeClicked(); });
    // An empty replacement only reads; one with a value must hold exactly a std::function<bool()>,
    // or any_cast throws.
    property.getterAccess = [](IPropertySupport& owner, const std::any& replacement) -> std::any {
        auto& frame = dynamic_cast<WindowFrame&>(owner);
        if (replacement.has_value()) frame.closeClickedGetter = std::any_cast<std::function<bool()>>(replacement);
        // The returned getter calls closeClicked() afresh each time, so it follows later bindings
        // and the request flag. It refers to the frame and must not be called after the frame is
        // destroyed.
        return std::function<bool()>([&frame] { return frame.closeClicked(); });
    };
    return property;
}

} // namespace

int WindowFrame::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

void WindowFrame::afterConstruction() {
    CustomWidgetT<Group>::afterConstruction();
    const auto it = subWidgets_.find("handle");
    // A "handle" that is not a Widget ends as null too, and so throws like a missing one.
    handle_ = it == subWidgets_.end() ? nullptr : std::dynamic_pointer_cast<Widget>(it->second);
    if (!handle_)
        throwWendelException("The definition of '{}' in the config exports no \"handle\" widget (handle = sub(...);)",
                             widgetTypeName());
    // Erasing ends its reach by name, while handle_ keeps the widget alive. The iterator is valid
    // here because the missing case has thrown above.
    subWidgets_.erase(it);
    handle_->enableStyle("active");
}

bool WindowFrame::minimizeClicked() const { return callBound(minimizeClickedGetter, *this, "minimizeClicked"); }

bool WindowFrame::maximizeClicked() const { return callBound(maximizeClickedGetter, *this, "maximizeClicked"); }

bool WindowFrame::closeClicked() const {
    // A pending request answers before the bound getter is consulted, so it counts even when
    // nothing is bound.
    if (closeRequested_) return true;
    return callBound(closeClickedGetter, *this, "closeClicked");
}

std::string WindowFrame::text() const {
    // Getter and setter are bound separately, so each is checked on its own before the call; a
    // frame may have a readable title that cannot be set.
    if (!textGetter) throwUnboundProperty(*this, "text");
    return textGetter();
}

WindowFrame& WindowFrame::text(const std::string& value) {
    if (!textSetter) throwUnboundProperty(*this, "text");
    textSetter(value);
    return *this;
}

std::vector<Property>& WindowFrame::properties() {
    static std::vector<Property> list;
    return list;
}

int WindowFrameButton::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = GenericButton::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

std::string WindowFrameButton::addIcon() const {
    if (!addIconGetter) throwUnboundProperty(*this, "addIcon");
    return addIconGetter();
}

WindowFrameButton& WindowFrameButton::addIcon(const std::string& value) {
    // With no setter bound this throws and leaves the icon unchanged.
    if (!addIconSetter) throwUnboundProperty(*this, "addIcon");
    addIconSetter(value);
    return *this;
}

std::vector<Property>& WindowFrameButton::properties() {
    static std::vector<Property> list;
    return list;
}

void initWindowFrame() {
    WindowFrame::properties() = {
        delegateProperty<WindowFrame, bool>("minimizeClicked", &WindowFrame::minimizeClickedGetter, nullptr),
        delegateProperty<WindowFrame, bool>("maximizeClicked", &WindowFrame::maximizeClickedGetter, nullptr),
        closeClickedProperty(),
        delegateProperty<WindowFrame, std::string>("text", &WindowFrame::textGetter, &WindowFrame::textSetter),
    };
    WindowFrameButton::properties() = {
        delegateProperty<WindowFrameButton, std::string>("addIcon", &WindowFrameButton::addIconGetter,
                                                         &WindowFrameButton::addIconSetter),
    };
    // The property lists above are assigned again on each call; only the type names are guarded by
    // this record.
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] {
        registerWidget<WindowFrame>("WindowFrame");
        registerWidget<WindowFrameButton>("WindowFrameButton");
    });
}

} // namespace zq::wendel::widgets
