/*
 * Slides one child along a track and reports moves made by the user through a callback. Layout
 * turns the stored fraction into an offset and measures the fraction the handle covers; mouse
 * handling divides by the same track length to get back to fractions. A press starts a drag, a
 * jump or a step, mouse moves or time updates carry it on, and a global handler ends it on
 * release. These paths hand raw values to the position setter, which does the clamping.
 */
#include "zq/wendel/widgets/WidgetSlider.hpp"

#include <algorithm>

#include "zq/wendel/Context.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

template <BoxAxis Axis>
WidgetSlider<Axis>::WidgetSlider() {
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    addHandler<MouseMoveEvent>([this](MouseMoveEvent& e) { return handleMouseMove(e); });
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
}

template <BoxAxis Axis>
WidgetSlider<Axis>::~WidgetSlider() {
    // A handle that has since been given another parent keeps that link.
    if (handle_ && handle_->parent() == this) handle_->parent(nullptr);
}

template <BoxAxis Axis>
std::string WidgetSlider<Axis>::widgetTypeName() const {
    return Axis == BoxAxis::Horizontal ? "HWidgetSlider" : "VWidgetSlider";
}

template <BoxAxis Axis>
std::string WidgetSlider<Axis>::fullClassName() const {
    return "zq.wendel.widgets.WidgetSlider." + widgetTypeName();
}

template <BoxAxis Axis>
int WidgetSlider<Axis>::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = Widget::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

template <BoxAxis Axis>
IWidget& WidgetSlider<Axis>::addChild(std::shared_ptr<IWidget> child) {
    if (!child) throwWendelException("addChild: no widget given to this {} ({})", widgetTypeName(), fullClassName());
    // Adding the current handle again must not unlink it, and an old handle that already moved to
    // another parent is left alone.
    if (handle_ && handle_ != child && handle_->parent() == this) handle_->parent(nullptr);
    child->parent(this);
    handle_ = std::move(child);
    return *this;
}

template <BoxAxis Axis>
IWidget& WidgetSlider<Axis>::removeChild(IWidget& child) {
    if (handle_.get() != &child) return *this;
    // Unlinked before the reset, which may destroy the widget; `child` must not be used after
    // that.
    handle_->parent(nullptr);
    handle_.reset();
    return *this;
}

template <BoxAxis Axis>
IWidget& WidgetSlider<Axis>::removeChildren() {
    Widget::removeChildren();
    // iterChildren passes over a disabled handle, so the handle is also dropped here directly,
    // whatever its state.
    if (handle_) removeChild(*handle_);
    return *this;
}

template <BoxAxis Axis>
int WidgetSlider<Axis>::iterChildren(const ChildCallback& callback) {
    // Held for the call: the callback may remove the handle.
    const std::shared_ptr<IWidget> handle = handle_;
    if (!handle || !handle->widgetEnabled()) return 0;
    return callback(*handle);
}

template <BoxAxis Axis>
EventHandling WidgetSlider<Axis>::handleMinimizeLayout(MinimizeLayoutEvent&) {
    // Both passes: the second sees the handle's size of this frame.
    vec2 size = userSize();
    // Across the track the slider is as thick as its handle; along it the user's size stands.
    if (handle_) size[crossAxis] = handle_->desiredSize()[crossAxis];
    overrideSizeForFrame(size);
    return EventHandling::Continue;
}

template <BoxAxis Axis>
EventHandling WidgetSlider<Axis>::handleExpandLayout(ExpandLayoutEvent& event) {
    if (!event.firstPass || !handle_) return EventHandling::Continue;
    const float track = length();
    vec2 at(0.0f, 0.0f);
    at[mainAxis] = position_ * track;
    handle_->parentOffset(at);
    vec2 size = handle_->desiredSize();
    // The requested fraction is only a minimum. On a track of 200 with a handleSize_ of 0.1 the
    // handle gets at least 20; if it wants 30 it keeps 30, and handleFrac_ becomes 30 / 200 =
    // 0.15.
    size[mainAxis] = std::max(size[mainAxis], handleSize_ * track);
    handle_->overrideSizeForFrame(size);
    handleFrac_ = track == 0.0f ? 0.0f : size[mainAxis] / track;
    return EventHandling::Continue;
}

template <BoxAxis Axis>
EventHandling WidgetSlider<Axis>::handleTimeUpdate(TimeUpdateEvent& event) {
    if (event.firstPass && !skip_ && repeating_) {
        heldTime_ += event.delta;
        if (heldTime_ >= repeatInterval_) {
            // The step grows with the time really held: 0.3 seconds at an interval of 0.2 and a
            // skip size of 0.1 move by 0.15, so a long frame does not slow the slide.
            const float step = heldTime_ / repeatInterval_ * skipSize_;
            heldTime_ = 0.0f;
            // position() keeps the handle on the track.
            position(repeatNegative_ ? position_ - step : position_ + step);
            slid();
        }
    }
    return Widget::handleTimeUpdate(event);
}

template <BoxAxis Axis>
bool WidgetSlider<Axis>::handleGlobalButton(MouseButtonEvent& event) {
    if (event.button() != 1) return false;
    // A new left press also stops a running repeat, but only the release reports done, which
    // clears globalHandlerPending_.
    heldTime_ = 0.0f;
    repeating_ = false;
    if (event.down) return false;
    dragging_ = false;
    return true;
}

template <BoxAxis Axis>
EventHandling WidgetSlider<Axis>::handleMouseButton(MouseButtonEvent& event) {
    if (event.button() != 1) return EventHandling::Continue;
    const float track = length();
    // Before a layout has given the track a length there is nothing to divide by, so the press is
    // swallowed. Written so that a NaN length is caught as well.
    if (!(track > 0.0f) || !event.down) return EventHandling::Stop;

    // One pending handler at most: a release that never arrived (the
    // window lost the focus mid-press) must not leave one per press.
    if (!globalHandlerPending_) {
        globalHandlerPending_ = true;
        // The handler can outlive the slider, so it holds only a weak pointer. Once the slider is
        // gone it reports done; otherwise the locked pointer keeps the slider alive during the
        // call.
        std::weak_ptr<IWidget> self = weak_from_this();
        gui().addGlobalHandler<MouseButtonEvent>([self](MouseButtonEvent& e) {
            auto slider = std::dynamic_pointer_cast<WidgetSlider>(self.lock());
            if (!slider) return true;
            const bool done = slider->handleGlobalButton(e);
            if (done) slider->globalHandlerPending_ = false;
            return done;
        });
    }

    const float click = event.pos[mainAxis] / track;
    if (click < position_ || position_ + handleFrac_ < click) {
        const bool before = click < position_;
        if (skip_) {
            // Half the handle is taken off to centre it: a press at 0.7 with a handle fraction of
            // 0.2 asks for position 0.6.
            position(click - handleFrac_ / 2.0f);
        } else {
            // The first step happens at once; handleTimeUpdate adds the later ones in the same
            // direction until the button is released, even if the handle has by then reached the
            // pointer.
            position(before ? position_ - skipSize_ : position_ + skipSize_);
            repeatNegative_ = before;
            repeating_ = true;
        }
    } else if (handleFrac_ > 0.0f) {
        // On the handle, both ends included. A handle without length has
        // no place to grab it by.
        dragging_ = true;
        // Stored as a fraction of the handle, 0 at its start and 1 at its end. Position 0.2,
        // handle fraction 0.2 and a press at 0.25 give 0.25.
        grabOffset_ = (click - position_) / handleFrac_;
    }
    // The callback runs for each left press on a usable track, also when it only grabs the handle
    // and the position stays the same.
    slid();
    return EventHandling::Stop;
}

template <BoxAxis Axis>
EventHandling WidgetSlider<Axis>::handleMouseMove(MouseMoveEvent& event) {
    const float track = length();
    if (dragging_ && track > 0.0f) {
        // Keeps the grabbed point under the pointer: with a grab offset of 0.25 and a handle
        // fraction of 0.2, a pointer at 0.5 gives 0.5 - 0.05 = 0.45.
        position(event.pos[mainAxis] / track - handleFrac_ * grabOffset_);
        slid();
    }
    return EventHandling::Continue;
}

template <BoxAxis Axis>
EventHandling WidgetSlider<Axis>::handleClick(ClickEvent&) {
    return EventHandling::Stop;
}

template <BoxAxis Axis>
WidgetSlider<Axis>& WidgetSlider<Axis>::position(float value) {
    // Written so that a NaN also ends at 0.
    position_ = value >= 0.0f ? value : 0.0f;
    // The handle's end must not pass the track's end: 0.95 with a handle fraction of 0.2 becomes
    // 0.8.
    if (position_ + handleFrac_ > 1.0f) position_ = 1.0f - handleFrac_;
    // A handle longer than its track stays at the track's start.
    if (position_ < 0.0f) position_ = 0.0f;
    return *this;
}

template <BoxAxis Axis>
WidgetSlider<Axis>& WidgetSlider<Axis>::handleSize(float value) {
    // Takes effect at the next layout; until then the getter still returns the fraction measured
    // before.
    handleSize_ = value;
    return *this;
}

template <BoxAxis Axis>
WidgetSlider<Axis>& WidgetSlider<Axis>::skipSize(float value) {
    skipSize_ = value;
    return *this;
}

template <BoxAxis Axis>
WidgetSlider<Axis>& WidgetSlider<Axis>::repeatInterval(float value) {
    repeatInterval_ = value;
    return *this;
}

template <BoxAxis Axis>
WidgetSlider<Axis>& WidgetSlider<Axis>::skip(bool value) {
    skip_ = value;
    return *this;
}

template <BoxAxis Axis>
WidgetSlider<Axis>& WidgetSlider<Axis>::onSlide(SlideCallback callback) {
    onSlide_ = std::move(callback);
    return *this;
}

template <BoxAxis Axis>
void WidgetSlider<Axis>::slid() {
    if (onSlide_) onSlide_(position_);
}

template <BoxAxis Axis>
std::vector<Property>& WidgetSlider<Axis>::properties() {
    static std::vector<Property> list;
    return list;
}

// The member templates are defined in this source file and the header declares both instances
// extern, so users of either slider link against these two instantiations.
template class WidgetSlider<BoxAxis::Horizontal>;
template class WidgetSlider<BoxAxis::Vertical>;

namespace {

// One list serves both axes. Setting "position" through its property clamps like the setter and
// does not run the slide callback.
template <class W>
std::vector<Property> sliderProperties() {
    using Slide = typename W::SlideCallback;
    return {
        plainProperty<W, float>(
            "handleSize", [](W& w) { return w.handleSize(); }, [](W& w, const float& v) { w.handleSize(v); }),
        plainProperty<W, float>(
            "position", [](W& w) { return w.position(); }, [](W& w, const float& v) { w.position(v); }),
        plainProperty<W, float>(
            "skipSize", [](W& w) { return w.skipSize(); }, [](W& w, const float& v) { w.skipSize(v); }),
        plainProperty<W, float>(
            "repeatInterval", [](W& w) { return w.repeatInterval(); },
            [](W& w, const float& v) { w.repeatInterval(v); }),
        plainProperty<W, bool>(
            "skip", [](W& w) { return w.skip(); }, [](W& w, const bool& v) { w.skip(v); }),
        plainProperty<W, Slide>(
            "onSlide", [](W& w) { return w.onSlide(); }, [](W& w, const Slide& v) { w.onSlide(v); }),
    };
}

} // namespace

void initWidgetSlider() {
    // The two instances are separate classes with separate static lists, so each needs its own
    // fill.
    HWidgetSlider::properties() = sliderProperties<HWidgetSlider>();
    VWidgetSlider::properties() = sliderProperties<VWidgetSlider>();
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] {
        registerWidget<HWidgetSlider>("HWidgetSlider");
        registerWidget<VWidgetSlider>("VWidgetSlider");
    });
}

} // namespace zq::wendel::widgets
