#pragma once
// The window frame of a framed top-level window, composed by its config
// definition: a title bar exported as "handle" (the drag handle; it is
// given the "active" state), a content area exported as "children", and the
// bound properties "text" (the title) and "closeClicked", "minimizeClicked",
// "maximizeClicked" (the frame's buttons). WindowFrameButton is the button
// type its definition uses.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/widgets/Button.hpp"
#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

class WindowFrame : public CustomWidgetT<Group> {
public:
    std::string widgetTypeName() const override { return "WindowFrame"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.WindowFrame.WindowFrame"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Builds the definition, then takes the exported "handle" out of the
    // named sub-widgets; a definition without one throws WendelException.
    void afterConstruction() override;
    // The frame draws after its children (its outline lies on top).
    bool drawsBeforeChildren() const override { return false; }

    virtual Widget& handle() const { return *handle_; }
    virtual bool minimizeClicked() const;
    virtual bool maximizeClicked() const;
    // The bound close button's click, or a close request of the window
    // system (see requestClose).
    virtual bool closeClicked() const;
    virtual std::string text() const;
    virtual WindowFrame& text(const std::string& value);

    // The window system asked to close the window: from now on
    // "closeClicked" reads true, as after a click on the close button.
    void requestClose() { closeRequested_ = true; }

    static std::vector<Property>& properties();

    std::function<bool()> minimizeClickedGetter;
    std::function<bool()> maximizeClickedGetter;
    std::function<bool()> closeClickedGetter;
    std::function<std::string()> textGetter;
    std::function<void(const std::string&)> textSetter;

private:
    std::shared_ptr<Widget> handle_;
    bool closeRequested_ = false;
};

class WindowFrameButton : public GenericButton {
public:
    std::string widgetTypeName() const override { return "WindowFrameButton"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.WindowFrame.WindowFrameButton"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;

    virtual std::string addIcon() const;
    virtual WindowFrameButton& addIcon(const std::string& value);

    static std::vector<Property>& properties();

    std::function<std::string()> addIconGetter;
    std::function<void(const std::string&)> addIconSetter;
};

void initWindowFrame();

} // namespace zq::wendel::widgets
