#pragma once
// Scroll bars ("HScrollbar", "VScrollbar"): two step buttons and a widget
// slider of the bar's direction, composed by the config definition of the
// type name, which exports them as "button1" (toward 0), "button2" (toward
// 1) and "slider" and binds "handleSize", "position" and "skipSize" to the
// slider's. A click on a button steps by "smallSkipSize"; holding one
// scrolls with a speed that grows with the held time:
// skipSize * repeatFactor * heldTime ^ repeatAccel per frame.
//
// ScrollbarButton: the bars' arrow button, a GenericButton whose "arrowDir"
// its definition may bind to whatever shows the arrow's direction.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zq/wendel/widgets/Button.hpp"
#include "zq/wendel/widgets/WidgetSlider.hpp"

namespace zq::wendel::widgets {

class ScrollbarButton : public GenericButton {
public:
    std::string widgetTypeName() const override { return "ScrollbarButton"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Scrollbar.ScrollbarButton"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;

    virtual int arrowDir() const;
    virtual ScrollbarButton& arrowDir(int value);

    static std::vector<Property>& properties();

    std::function<int()> arrowDirGetter;
    std::function<void(const int&)> arrowDirSetter;
};

template <BoxAxis Axis>
class Scrollbar : public CustomWidgetT<Group> {
public:
    using Slider = WidgetSlider<Axis>;

    std::string widgetTypeName() const override;
    std::string fullClassName() const override;
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Builds the definition, then takes "button1", "button2" and "slider"
    // out of the named sub-widgets; a missing one or one of another class
    // throws WendelException.
    void afterConstruction() override;

    // Steps on the way back of a click shorter than repeatWait.
    virtual EventHandling handleButton1Click(ClickEvent& event);
    virtual EventHandling handleButton2Click(ClickEvent& event);
    // Scrolls while a button is held.
    EventHandling handleTimeUpdate(TimeUpdateEvent& event) override;

    // Through the definition's bindings to the slider.
    virtual float handleSize() const;
    virtual Scrollbar& handleSize(float value);
    virtual float position() const;
    virtual Scrollbar& position(float value);
    virtual float skipSize() const;
    virtual Scrollbar& skipSize(float value);

    virtual float smallSkipSize() const { return smallSkipSize_; }
    virtual Scrollbar& smallSkipSize(float value);
    virtual float repeatWait() const { return repeatWait_; }
    virtual Scrollbar& repeatWait(float value);
    virtual float repeatFactor() const { return repeatFactor_; }
    virtual Scrollbar& repeatFactor(float value);
    virtual float repeatAccel() const { return repeatAccel_; }
    virtual Scrollbar& repeatAccel(float value);

    GenericButton& button1() const { return *button1_; }
    GenericButton& button2() const { return *button2_; }
    Slider& slider() const { return *slider_; }
    float heldTime() const { return heldTime_; }

    static std::vector<Property>& properties();

    std::function<float()> handleSizeGetter;
    std::function<void(const float&)> handleSizeSetter;
    std::function<float()> positionGetter;
    std::function<void(const float&)> positionSetter;
    std::function<float()> skipSizeGetter;
    std::function<void(const float&)> skipSizeSetter;

private:
    EventHandling stepOnClick(ClickEvent& event, float direction);

    std::shared_ptr<GenericButton> button1_;
    std::shared_ptr<GenericButton> button2_;
    std::shared_ptr<Slider> slider_;
    bool repeatDecreasing_ = false;
    float heldTime_ = 0.0f;
    float smallSkipSize_ = 0.03f;
    float repeatWait_ = 0.1f;
    float repeatFactor_ = 2.0f;
    float repeatAccel_ = 2.0f;
};

using HScrollbar = Scrollbar<BoxAxis::Horizontal>;
using VScrollbar = Scrollbar<BoxAxis::Vertical>;
extern template class Scrollbar<BoxAxis::Horizontal>;
extern template class Scrollbar<BoxAxis::Vertical>;

void initScrollbar();

} // namespace zq::wendel::widgets
