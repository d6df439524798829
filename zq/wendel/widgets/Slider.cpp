/*
 * Translates between a value in the caller's range and the place of a handle on a track. A write
 * runs through inputMap_, is clamped to [0, 1], stored in position_ and scaled to the track's free
 * length; a read takes the same path backwards from the track and ends in outputMap_. The track is
 * the source of truth on reading, and position_ stands in when the handle leaves no room to move.
 */
#include "zq/wendel/widgets/Slider.hpp"

#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

// The default maps capture this and read the limits at each call, so a copy obtained through
// outputMap() or inputMap() must not outlive the slider. When both limits are equal, writing that
// same value gives 0/0, the NaN that position() turns into 1.
template <BoxAxis Axis>
Slider<Axis>::Slider()
    : outputMap_([this](float x) { return minValue_ + (maxValue_ - minValue_) * x; }),
      inputMap_([this](float x) { return (x - minValue_) / (maxValue_ - minValue_); }) {
    addHandler<MouseEnterEvent>([this](MouseEnterEvent& e) { return handleMouseEnter(e); });
    addHandler<MouseLeaveEvent>([this](MouseLeaveEvent& e) { return handleMouseLeave(e); });
}

template <BoxAxis Axis>
std::string Slider<Axis>::widgetTypeName() const {
    return Axis == BoxAxis::Horizontal ? "HSlider" : "VSlider";
}

template <BoxAxis Axis>
std::string Slider<Axis>::fullClassName() const {
    return "zq.wendel.widgets.Slider." + widgetTypeName();
}

template <BoxAxis Axis>
int Slider<Axis>::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

template <BoxAxis Axis>
void Slider<Axis>::afterConstruction() {
    CustomWidgetT<Group>::afterConstruction();
    wslider_ = takeSubWidget<Track>(subWidgets_, widgetTypeName(), "wslider",
                                    Axis == BoxAxis::Horizontal ? "HWidgetSlider" : "VWidgetSlider");
    // The slider owns the track, so a shared pointer kept in the track's callback would form a
    // cycle.
    std::weak_ptr<IWidget> self = weak_from_this();
    wslider_->onSlide([self](float p) {
        if (auto slider = std::dynamic_pointer_cast<Slider>(self.lock())) slider->handleSlide(p);
    });
}

template <BoxAxis Axis>
void Slider<Axis>::handleSlide(float) {}

// The handle's start can travel only over the track less the handle's own length. For a range of
// 10 to 20 and a handle size of 0.2, writing 12.5 gives t = 0.25 and a free length of 0.8: the
// track is set to 0.2 when horizontal and to 0.6 when vertical, where the direction is reversed.
template <BoxAxis Axis>
Slider<Axis>& Slider<Axis>::position(float value) {
    if (inputMap_) value = inputMap_(value);
    // Written so that a NaN ends at 1.
    float t = value < 1.0f ? value : 1.0f;
    t = t > 0.0f ? t : 0.0f;
    position_ = t;
    const float free = 1.0f - wslider_->handleSize();
    wslider_->position(Axis == BoxAxis::Horizontal ? t * free : (1.0f - t) * free);
    return *this;
}

template <BoxAxis Axis>
float Slider<Axis>::position() {
    // A handle as long as the track leaves the stored position.
    const float free = 1.0f - wslider_->handleSize();
    // Also keeps the division away from zero. The vertical example above reads back as 0.6 / 0.8 =
    // 0.75, then 1 - 0.75 = 0.25.
    if (free > 0.0f) {
        const float p = wslider_->position() / free;
        position_ = Axis == BoxAxis::Horizontal ? p : 1.0f - p;
    }
    return outputMap_ ? outputMap_(position_) : position_;
}

template <BoxAxis Axis>
EventHandling Slider<Axis>::handleMouseEnter(MouseEnterEvent&) {
    enableStyle("hover");
    return EventHandling::Continue;
}

template <BoxAxis Axis>
EventHandling Slider<Axis>::handleMouseLeave(MouseLeaveEvent&) {
    disableStyle("hover");
    return EventHandling::Continue;
}

// The handle stays where it is, so with the default map a new limit changes the value that is
// read. To keep the value, read it before and write it again after.
template <BoxAxis Axis>
Slider<Axis>& Slider<Axis>::minValue(float value) {
    minValue_ = value;
    return *this;
}

template <BoxAxis Axis>
Slider<Axis>& Slider<Axis>::maxValue(float value) {
    maxValue_ = value;
    return *this;
}

template <BoxAxis Axis>
Slider<Axis>& Slider<Axis>::snapIncrement(float value) {
    snapIncrement_ = value;
    return *this;
}

// For a written value to read back unchanged, this map must be the inverse of inputMap_ on [0, 1].
template <BoxAxis Axis>
Slider<Axis>& Slider<Axis>::outputMap(Map map) {
    outputMap_ = std::move(map);
    return *this;
}

template <BoxAxis Axis>
Slider<Axis>& Slider<Axis>::inputMap(Map map) {
    inputMap_ = std::move(map);
    return *this;
}

template <BoxAxis Axis>
std::vector<Property>& Slider<Axis>::properties() {
    static std::vector<Property> list;
    return list;
}

template class Slider<BoxAxis::Horizontal>;
template class Slider<BoxAxis::Vertical>;

namespace {

template <class W>
std::vector<Property> sliderProperties() {
    using Map = typename W::Map;
    return {
        plainProperty<W, float>(
            "position", [](W& w) { return w.position(); }, [](W& w, const float& v) { w.position(v); }),
        plainProperty<W, float>(
            "minValue", [](W& w) { return w.minValue(); }, [](W& w, const float& v) { w.minValue(v); }),
        plainProperty<W, float>(
            "maxValue", [](W& w) { return w.maxValue(); }, [](W& w, const float& v) { w.maxValue(v); }),
        plainProperty<W, float>(
            "snapIncrement", [](W& w) { return w.snapIncrement(); }, [](W& w, const float& v) { w.snapIncrement(v); }),
        plainProperty<W, Map>(
            "outputMap", [](W& w) { return w.outputMap(); }, [](W& w, const Map& m) { w.outputMap(m); }),
        plainProperty<W, Map>(
            "inputMap", [](W& w) { return w.inputMap(); }, [](W& w, const Map& m) { w.inputMap(m); }),
    };
}

} // namespace

void initSlider() {
    HSlider::properties() = sliderProperties<HSlider>();
    VSlider::properties() = sliderProperties<VSlider>();
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] {
        registerWidget<HSlider>("HSlider");
        registerWidget<VSlider>("VSlider");
    });
}

} // namespace zq::wendel::widgets
