#pragma once
// TickBox: a check box that is only a box, composed by its config
// definition. A left click flips "checked"; the state shows through the
// "active" style state (switched at every render from "checked") and the
// pointer through "hover", both reaching every widget of the definition.

#include <functional>
#include <string>
#include <vector>

#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

class TickBox : public CustomWidgetT<Group> {
public:
    TickBox();

    std::string widgetTypeName() const override { return "TickBox"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.TickBox.TickBox"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    EventHandling handleRender(RenderEvent& event) override;

    virtual EventHandling handleClick(ClickEvent& event);
    virtual EventHandling handleMouseEnter(MouseEnterEvent& event);
    virtual EventHandling handleMouseLeave(MouseLeaveEvent& event);
    virtual bool checked() const { return checked_; }
    virtual TickBox& checked(bool value);

    static std::vector<Property>& properties();

private:
    bool checked_ = false;
    bool activeShown_ = false;
};

// Switches the "active" style state of a check box or radio button to `on`;
// `shown` keeps what was switched last, so an active style is not enabled
// again at every render (which would restart its fade-in each frame).
void switchActiveStyle(Widget& widget, bool on, bool& shown);

void initTickBox();

} // namespace zq::wendel::widgets
