#pragma once
// Check: a check box with a caption, composed by its config definition,
// which binds "checked" (read at every render; typically to an inner
// TickBox) and "text" (typically to an inner Label). A left click anywhere
// on it flips "checked"; "hover" and "active" show as on a TickBox.

#include <functional>
#include <string>
#include <vector>

#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

class Check : public CustomWidgetT<Group> {
public:
    Check();

    std::string widgetTypeName() const override { return "Check"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Check.Check"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    EventHandling handleRender(RenderEvent& event) override;

    virtual EventHandling handleClick(ClickEvent& event);
    virtual EventHandling handleMouseEnter(MouseEnterEvent& event);
    virtual EventHandling handleMouseLeave(MouseLeaveEvent& event);
    // Through the definition's bindings.
    virtual bool checked() const;
    virtual Check& checked(bool value);
    virtual std::string text() const;
    virtual Check& text(const std::string& value);

    static std::vector<Property>& properties();

    std::function<bool()> checkedGetter;
    std::function<void(const bool&)> checkedSetter;
    std::function<std::string()> textGetter;
    std::function<void(const std::string&)> textSetter;

private:
    bool activeShown_ = false;
};

void initCheck();

} // namespace zq::wendel::widgets
