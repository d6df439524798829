#pragma once
// Value sliders ("HSlider", "VSlider"): a config-composed widget around a
// widget slider of the same direction, exported by its definition as
// "wslider". "position" reads and writes a value between "minValue" and
// "maxValue": the handle's place on the track, normalised to [0, 1]
// (growing rightward, or upward for the vertical slider), goes through
// "outputMap" on reading and a written value through "inputMap". The
// default maps are linear over the range as it is at the time of the call;
// an empty map passes the value unchanged. The user's drags are seen the
// next time "position" is read.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/widgets/Group.hpp"
#include "zq/wendel/widgets/WidgetSlider.hpp"

namespace zq::wendel::widgets {

template <BoxAxis Axis>
class Slider : public CustomWidgetT<Group> {
public:
    using Map = std::function<float(float)>;
    using Track = WidgetSlider<Axis>;

    Slider();

    std::string widgetTypeName() const override;
    std::string fullClassName() const override;
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Builds the definition and takes its "wslider" out of the named
    // sub-widgets; missing or of another class throws WendelException.
    void afterConstruction() override;

    // Called by the widget slider on each move of the handle; the value is
    // read from the handle instead.
    virtual void handleSlide(float position);
    virtual Slider& position(float value);
    virtual float position();
    virtual EventHandling handleMouseEnter(MouseEnterEvent& event);
    virtual EventHandling handleMouseLeave(MouseLeaveEvent& event);

    virtual float minValue() const { return minValue_; }
    virtual Slider& minValue(float value);
    virtual float maxValue() const { return maxValue_; }
    virtual Slider& maxValue(float value);
    // Kept and exported; writes are not rounded to it.
    virtual float snapIncrement() const { return snapIncrement_; }
    virtual Slider& snapIncrement(float value);
    virtual Map outputMap() const { return outputMap_; }
    virtual Slider& outputMap(Map map);
    virtual Map inputMap() const { return inputMap_; }
    virtual Slider& inputMap(Map map);

    Track& wslider() const { return *wslider_; }

    static std::vector<Property>& properties();

private:
    std::shared_ptr<Track> wslider_;
    float position_ = 0.0f;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    float snapIncrement_ = 0.0f;
    Map outputMap_;
    Map inputMap_;
};

using HSlider = Slider<BoxAxis::Horizontal>;
using VSlider = Slider<BoxAxis::Vertical>;
extern template class Slider<BoxAxis::Horizontal>;
extern template class Slider<BoxAxis::Vertical>;

void initSlider();

} // namespace zq::wendel::widgets
