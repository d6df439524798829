#pragma once
// Picker: a config-composed container whose items are the children of its
// exported "children" container. It keeps the item under the pointer
// covered by two highlight widgets ("background" and "foreground", sized
// and placed over the item each frame) and remembers which item a click
// landed on. The picker draws after its items and so is hit before them:
// it sees the pointer first.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

class Picker : public CustomWidgetT<Group> {
public:
    Picker();

    std::string widgetTypeName() const override { return "Picker"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Picker.Picker"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Builds the definition and finds its "children", "background" and
    // "foreground"; a definition without one throws WendelException.
    void afterConstruction() override;
    bool drawsBeforeChildren() const override { return false; }

    // First pass: both highlights shrink to nothing at the picker's origin.
    EventHandling handleMinimizeLayout(MinimizeLayoutEvent& event) override;
    // Second pass, after the items are placed: the stored click picks the
    // item under it, and the highlights cover the item under the pointer.
    EventHandling handleExpandLayout(ExpandLayoutEvent& event) override;

    // A click of any button is stored; the pick follows in the layout.
    virtual EventHandling handleClick(ClickEvent& event);
    virtual EventHandling handleMouseMove(MouseMoveEvent& event);
    virtual EventHandling handleMouseLeave(MouseLeaveEvent& event);
    // Takes the left button; others pass on.
    virtual EventHandling handleMouseButton(MouseButtonEvent& event);
    // Forgets the pick and the stored click; the hover stays.
    virtual void resetPick();
    virtual bool hasPick() const { return pickedIdx_ != -1; }
    // The picked item's index among the item container's enabled
    // children; -1: none.
    virtual int pickedIdx() const { return pickedIdx_; }

    // The enabled item under a window point, or null.
    IWidget* itemAt(vec2 point);
    // The item container (the export "children").
    IWidget& items() const { return *items_; }

    static std::vector<Property>& properties();

private:
    void coverItem(IWidget& highlight, const IWidget& item);

    vec2 clickPos_;
    vec2 hoverPos_;
    int pickedIdx_ = -1;
    std::shared_ptr<IWidget> items_;
    std::shared_ptr<IWidget> background_;
    std::shared_ptr<IWidget> foreground_;
};

// The widget a custom widget's definition exports as `name`, as class W;
// missing or of another class: WendelException naming the widget type, the
// name and the class required.
template <typename W>
std::shared_ptr<W> definitionPart(const Widget& host,
                                  const std::map<std::string, std::shared_ptr<IWidget>, std::less<>>& exports,
                                  std::string_view name, std::string_view requiredClass) {
    const auto it = exports.find(name);
    std::shared_ptr<W> part = it == exports.end() ? nullptr : std::dynamic_pointer_cast<W>(it->second);
    if (!part)
        throwWendelException(
            "The definition of '{}' in the config exports no \"{}\" widget of class {} ({} = sub(...);)",
            host.widgetTypeName(), name, requiredClass, name);
    return part;
}

void initPicker();

} // namespace zq::wendel::widgets
