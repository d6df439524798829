#pragma once
// Buttons. GenericButton is a config-composed group (its look is the
// definition of its type name) that tracks hover and the left button:
// "active" while pressed, "clicked" for the one frame in which a press and
// a release over it make a click. The "hover" and "active" states switch
// the styles of every widget of its definition. Button adds a "text" that
// its definition binds to an inner widget.

#include <functional>
#include <string>
#include <vector>

#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

class GenericButton : public CustomWidgetT<Group> {
public:
    GenericButton();

    std::string widgetTypeName() const override { return "GenericButton"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Button.GenericButton"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Ends the frame's click.
    Widget& onFrameEnd() override;

    virtual EventHandling handleClick(ClickEvent& event);
    virtual EventHandling handleMouseButton(MouseButtonEvent& event);
    // Global: the left button's release anywhere ends "active".
    virtual bool handleGlobalRelease(MouseButtonEvent& event);
    virtual EventHandling handleMouseEnter(MouseEnterEvent& event);
    virtual EventHandling handleMouseLeave(MouseLeaveEvent& event);

    virtual bool clicked() const { return clicked_; }
    virtual bool active() const { return active_; }
    virtual bool hover() const { return hover_; }

    static std::vector<Property>& properties();

private:
    bool clicked_ = false;
    bool active_ = false;
    bool hover_ = false;
    bool releaseHandlerPending_ = false;
};

class Button : public GenericButton {
public:
    std::string widgetTypeName() const override { return "Button"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Button.Button"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;

    // Through the definition's binding of "text".
    virtual std::string text() const;
    virtual Button& text(const std::string& value);

    static std::vector<Property>& properties();

    std::function<std::string()> textGetter;
    std::function<void(const std::string&)> textSetter;
};

// Reports a read or write of a delegate-bound property that the widget's
// definition did not bind.
[[noreturn]] void throwUnboundProperty(const Widget& widget, std::string_view property);

// Calls a delegate-bound getter or setter, or reports it unbound.
template <typename T>
T callBound(const std::function<T()>& getter, const Widget& widget, std::string_view name) {
    if (!getter) throwUnboundProperty(widget, name);
    return getter();
}

template <typename T>
void callBound(const std::function<void(const T&)>& setter, const Widget& widget, std::string_view name,
               const T& value) {
    if (!setter) throwUnboundProperty(widget, name);
    setter(value);
}

void initButton();

} // namespace zq::wendel::widgets
