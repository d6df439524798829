#pragma once
// WidgetSlider ("HWidgetSlider", "VWidgetSlider"): a track holding one
// child, the handle. The handle's start ("position") and its length are
// fractions of the track's length along the main axis (x for the
// horizontal slider, y for the vertical one). A left press on the handle
// drags it; a press beside it jumps the handle's centre to the press
// ("skip" true) or steps by "skipSize" and repeats every "repeatInterval"
// seconds while the button is held ("skip" false).

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zq/wendel/Layout.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/Widget.hpp"
#include "zq/wendel/WidgetTree.hpp"

namespace zq::wendel::widgets {

template <BoxAxis Axis>
class WidgetSlider : public Widget {
public:
    using SlideCallback = std::function<void(float)>;
    static constexpr int mainAxis = static_cast<int>(Axis);
    static constexpr int crossAxis = 1 - mainAxis;

    WidgetSlider();
    // The handle may outlive the slider: it loses its parent link.
    ~WidgetSlider() override;

    std::string widgetTypeName() const override;
    std::string fullClassName() const override;
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;

    // The slider holds at most one child: adding one makes it the handle
    // (an earlier handle is unlinked); removing drops the handle, and
    // removing a widget that is not the handle does nothing.
    IWidget& addChild(std::shared_ptr<IWidget> child) override;
    IWidget& removeChild(IWidget& child) override;
    IWidget& removeChildren() override;
    // The handle when there is one and it is enabled.
    int iterChildren(const ChildCallback& callback) override;
    vec2 desiredSize() override { return overrideSizeForFrame(); }
    bool drawsBeforeChildren() const override { return false; }

    EventHandling handleMinimizeLayout(MinimizeLayoutEvent& event) override;
    EventHandling handleExpandLayout(ExpandLayoutEvent& event) override;
    EventHandling handleTimeUpdate(TimeUpdateEvent& event) override;

    // Global: a left release anywhere ends a drag or a repeat (true: done).
    virtual bool handleGlobalButton(MouseButtonEvent& event);
    virtual EventHandling handleMouseButton(MouseButtonEvent& event);
    virtual EventHandling handleMouseMove(MouseMoveEvent& event);
    // Clicks end at the slider.
    virtual EventHandling handleClick(ClickEvent& event);

    // Clamped to [0, 1 - handle fraction], and to 0 for a handle longer
    // than the track; does not call onSlide.
    virtual WidgetSlider& position(float value);
    virtual float position() const { return position_; }
    // Reads the effective handle fraction of the last layout; writes the
    // requested minimal one.
    virtual float handleSize() const { return handleFrac_; }
    virtual WidgetSlider& handleSize(float value);
    virtual float skipSize() const { return skipSize_; }
    virtual WidgetSlider& skipSize(float value);
    virtual float repeatInterval() const { return repeatInterval_; }
    virtual WidgetSlider& repeatInterval(float value);
    virtual bool skip() const { return skip_; }
    virtual WidgetSlider& skip(bool value);
    virtual SlideCallback onSlide() const { return onSlide_; }
    virtual WidgetSlider& onSlide(SlideCallback callback);

    const std::shared_ptr<IWidget>& handle() const { return handle_; }
    bool dragging() const { return dragging_; }
    bool repeating() const { return repeating_; }

    static std::vector<Property>& properties();

private:
    float length() const { return overrideSizeForFrame()[mainAxis]; }
    void slid();

    std::shared_ptr<IWidget> handle_;
    float handleFrac_ = 0.0f;
    float handleSize_ = 0.0f;
    bool dragging_ = false;
    float grabOffset_ = std::numeric_limits<float>::quiet_NaN();
    float position_ = 0.0f;
    bool repeating_ = false;
    bool repeatNegative_ = false;
    float heldTime_ = 0.0f;
    float skipSize_ = 0.1f;
    float repeatInterval_ = 0.2f;
    bool skip_ = true;
    SlideCallback onSlide_;
    // A global button handler of this slider is registered and not yet done.
    bool globalHandlerPending_ = false;
};

using HWidgetSlider = WidgetSlider<BoxAxis::Horizontal>;
using VWidgetSlider = WidgetSlider<BoxAxis::Vertical>;
extern template class WidgetSlider<BoxAxis::Horizontal>;
extern template class WidgetSlider<BoxAxis::Vertical>;

// The composite widgets built on the slider look their parts up with this:
// the sub-widget `name` that the definition of type `definition` exports,
// as a W, taken out of the named sub-widgets so that it is reached only
// through the widget's own properties. Missing, or of another class than
// `needed`, throws WendelException.
template <class W>
std::shared_ptr<W> takeSubWidget(std::map<std::string, std::shared_ptr<IWidget>, std::less<>>& subWidgets,
                                 const std::string& definition, const std::string& name, const std::string& needed) {
    const auto it = subWidgets.find(name);
    if (it == subWidgets.end())
        throwWendelException("The definition of '{}' in the config exports no \"{}\" widget ({} = sub(...);)",
                             definition, name, name);
    auto widget = std::dynamic_pointer_cast<W>(it->second);
    if (!widget)
        throwWendelException("The definition of '{}' in the config exports \"{}\" as a {}, which is not a {}",
                             definition, name, it->second ? widgetClassName(*it->second) : std::string("nothing"),
                             needed);
    subWidgets.erase(it);
    return widget;
}

void initWidgetSlider();

} // namespace zq::wendel::widgets
