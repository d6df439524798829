/*
 * Turns clicks and holds on two buttons into movements of a slider. afterConstruction takes the
 * parts out of the built definition and attaches the click handlers; after that, time updates
 * scroll during a hold and a short click adds a single step. Both paths share heldTime_: time
 * updates let it grow, and a click reads it to tell a short press from a long one. They move
 * slider_ directly, while the bar's own position, handleSize and skipSize go through functions
 * bound by the definition.
 */
#include "zq/wendel/widgets/Scrollbar.hpp"

#include <cmath>

#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {
// ---- ScrollbarButton

int ScrollbarButton::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = GenericButton::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

int ScrollbarButton::arrowDir() const { return callBound(arrowDirGetter, *this, "arrowDir"); }

ScrollbarButton& ScrollbarButton::arrowDir(int value) {
    callBound(arrowDirSetter, *this, "arrowDir", value);
    return *this;
}

std::vector<Property>& ScrollbarButton::properties() {
    static std::vector<Property> list;
    return list;
}

// ---- Scrollbar

template <BoxAxis Axis>
std::string Scrollbar<Axis>::widgetTypeName() const {
    return Axis == BoxAxis::Horizontal ? "HScrollbar" : "VScrollbar";
}

template <BoxAxis Axis>
std::string Scrollbar<Axis>::fullClassName() const {
    return "zq.wendel.widgets.Scrollbar." + widgetTypeName();
}

template <BoxAxis Axis>
int Scrollbar<Axis>::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

template <BoxAxis Axis>
void Scrollbar<Axis>::afterConstruction() {
    // Has to come first, as it builds the parts that the calls below take out of subWidgets_.
    CustomWidgetT<Group>::afterConstruction();
    const std::string type = widgetTypeName();
    button1_ = takeSubWidget<GenericButton>(subWidgets_, type, "button1", "GenericButton");
    button2_ = takeSubWidget<GenericButton>(subWidgets_, type, "button2", "GenericButton");
    slider_ = takeSubWidget<Slider>(subWidgets_, type, "slider",
                                    Axis == BoxAxis::Horizontal ? "HWidgetSlider" : "VWidgetSlider");
    // The buttons are the bar's own parts; a weak link keeps them from
    // holding the bar alive.
    std::weak_ptr<IWidget> self = weak_from_this();
    // Wraps a member handler for a button. The locked pointer keeps the bar alive during the call;
    // once the bar is gone, the click passes on with Continue.
    const auto forward = [self](EventHandling (Scrollbar::*handler)(ClickEvent&)) {
        return [self, handler](ClickEvent& e) {
            auto bar = std::dynamic_pointer_cast<Scrollbar>(self.lock());
            return bar ? ((*bar).*handler)(e) : EventHandling::Continue;
        };
    };
    button1_->addHandler<ClickEvent>(forward(&Scrollbar::handleButton1Click));
    button2_->addHandler<ClickEvent>(forward(&Scrollbar::handleButton2Click));
}

// heldTime_ must still hold the length of the press here: a time update that sees both buttons
// released sets it to 0, and a long hold would then count as a short click. With the defaults, a
// press of 0.05 is below the wait of 0.1 and moves the slider by 0.03, while one of 0.5 adds
// nothing.
template <BoxAxis Axis>
EventHandling Scrollbar<Axis>::stepOnClick(ClickEvent& event, float direction) {
    if (event.firstPass || event.handled) return EventHandling::Continue;
    // A longer hold has scrolled already.
    if (!(heldTime_ < repeatWait_)) return EventHandling::Continue;
    slider_->position(slider_->position() + direction * smallSkipSize_);
    heldTime_ = 0.0f;
    return EventHandling::Stop;
}

template <BoxAxis Axis>
EventHandling Scrollbar<Axis>::handleButton1Click(ClickEvent& event) {
    return stepOnClick(event, -1.0f);
}

template <BoxAxis Axis>
EventHandling Scrollbar<Axis>::handleButton2Click(ClickEvent& event) {
    return stepOnClick(event, 1.0f);
}

// A heldTime_ of 0 means that no hold is under way. The work is done in the first pass alone, so
// an event delivered in two passes adds its delta once.
template <BoxAxis Axis>
EventHandling Scrollbar<Axis>::handleTimeUpdate(TimeUpdateEvent& event) {
    if (event.firstPass) {
        bool held = true;
        // The direction is fixed at the start of a hold; button1 wins when both are active.
        if (heldTime_ == 0.0f) {
            if (button1_->active())
                repeatDecreasing_ = true;
            else if (button2_->active())
                repeatDecreasing_ = false;
            else
                held = false;
        } else if ((!button1_->active() && !button2_->active()) || button1_->active() != repeatDecreasing_) {
            // If button1 joins while button2 is held, this frame stands still and the next one
            // starts toward 0. If button2 joins while button1 is held, the hold goes on unchanged.
            heldTime_ = 0.0f;
            held = false;
        }
        if (held) {
            heldTime_ += event.delta;
            // With the defaults, a held time of 0.1 gives 2 * 0.01 = 0.02 of skipSize for this
            // frame, and 0.5 gives 2 * 0.25 = 0.5. The step isn't multiplied by delta, so the
            // speed also depends on the frame rate.
            const float step = skipSize() * repeatFactor_ * std::pow(heldTime_, repeatAccel_);
            slider_->position(slider_->position() + (repeatDecreasing_ ? -step : step));
        }
    }
    return CustomWidgetT<Group>::handleTimeUpdate(event);
}

template <BoxAxis Axis>
float Scrollbar<Axis>::handleSize() const {
    return callBound(handleSizeGetter, *this, "handleSize");
}

template <BoxAxis Axis>
Scrollbar<Axis>& Scrollbar<Axis>::handleSize(float value) {
    callBound(handleSizeSetter, *this, "handleSize", value);
    return *this;
}

template <BoxAxis Axis>
float Scrollbar<Axis>::position() const {
    return callBound(positionGetter, *this, "position");
}

template <BoxAxis Axis>
Scrollbar<Axis>& Scrollbar<Axis>::position(float value) {
    callBound(positionSetter, *this, "position", value);
    return *this;
}

template <BoxAxis Axis>
float Scrollbar<Axis>::skipSize() const {
    return callBound(skipSizeGetter, *this, "skipSize");
}

template <BoxAxis Axis>
Scrollbar<Axis>& Scrollbar<Axis>::skipSize(float value) {
    callBound(skipSizeSetter, *this, "skipSize", value);
    return *this;
}

template <BoxAxis Axis>
Scrollbar<Axis>& Scrollbar<Axis>::smallSkipSize(float value) {
    smallSkipSize_ = value;
    return *this;
}

template <BoxAxis Axis>
Scrollbar<Axis>& Scrollbar<Axis>::repeatWait(float value) {
    repeatWait_ = value;
    return *this;
}

template <BoxAxis Axis>
Scrollbar<Axis>& Scrollbar<Axis>::repeatFactor(float value) {
    repeatFactor_ = value;
    return *this;
}

template <BoxAxis Axis>
Scrollbar<Axis>& Scrollbar<Axis>::repeatAccel(float value) {
    repeatAccel_ = value;
    return *this;
}

template <BoxAxis Axis>
std::vector<Property>& Scrollbar<Axis>::properties() {
    static std::vector<Property> list;
    return list;
}

// The members are defined in this file, so these lines supply the code that the header's extern
// declarations expect.
template class Scrollbar<BoxAxis::Horizontal>;
template class Scrollbar<BoxAxis::Vertical>;

namespace {

// For values the bar keeps itself. The parameter types pick the right overload where getter and
// setter share a name, and calls through the pointers stay virtual.
template <class W>
Property floatProperty(std::string name, float (W::*get)() const, W& (W::*set)(float)) {
    return plainProperty<W, float>(
        std::move(name), [get](W& w) { return (w.*get)(); }, [set](W& w, const float& v) { (w.*set)(v); });
}

template <class W>
std::vector<Property> scrollbarProperties() {
    return {
        delegateProperty<W, float>("handleSize", &W::handleSizeGetter, &W::handleSizeSetter),
        delegateProperty<W, float>("position", &W::positionGetter, &W::positionSetter),
        delegateProperty<W, float>("skipSize", &W::skipSizeGetter, &W::skipSizeSetter),
        floatProperty<W>("smallSkipSize", &W::smallSkipSize, &W::smallSkipSize),
        floatProperty<W>("repeatWait", &W::repeatWait, &W::repeatWait),
        floatProperty<W>("repeatFactor", &W::repeatFactor, &W::repeatFactor),
        floatProperty<W>("repeatAccel", &W::repeatAccel, &W::repeatAccel),
    };
}

} // namespace

// The property tables are filled before the types are registered, so a bar can't be created by
// name while its list is still empty.
void initScrollbar() {
    ScrollbarButton::properties() = {
        delegateProperty<ScrollbarButton, int>("arrowDir", &ScrollbarButton::arrowDirGetter,
                                               &ScrollbarButton::arrowDirSetter),
    };
    HScrollbar::properties() = scrollbarProperties<HScrollbar>();
    VScrollbar::properties() = scrollbarProperties<VScrollbar>();
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] {
        registerWidget<ScrollbarButton>("ScrollbarButton");
        registerWidget<HScrollbar>("HScrollbar");
        registerWidget<VScrollbar>("VScrollbar");
    });
}

} // namespace zq::wendel::widgets
