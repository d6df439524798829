#include "zq/wendel/widgets/Draggable.hpp"

#include <memory>

#include "zq/wendel/Context.hpp"
#include "zq/wendel/Misc.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

Draggable::Draggable() {
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    addHandler<MouseMoveEvent>([this](MouseMoveEvent& e) { return handleMouseMove(e); });
}

int Draggable::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = Group::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

EventHandling Draggable::handleMouseButton(MouseButtonEvent& event) {
    if (!event.down || event.button() != 1) return EventHandling::Continue;
    // Whether this press registered a release handler on its way in.
    const bool registeredOnWayIn = !event.firstPass && registeredOnWayIn_;
    registeredOnWayIn_ = false;
    const bool starts = event.firstPass ? alwaysDrag_ : !event.handled;
    if (!starts) return EventHandling::Continue;
    dragging_ = true;
    traceLine("drag start");
    // One release handler at a time, but for the second start of a press
    // that started on its way in too (alwaysDrag), which adds its own.
    if (pendingReleases_ == 0 || registeredOnWayIn) {
        ++pendingReleases_;
        registeredOnWayIn_ = event.firstPass;
        // The handler goes with the widget: once it is gone the handler
        // only removes itself.
        std::weak_ptr<IWidget> self = weak_from_this();
        gui().addGlobalHandler<MouseButtonEvent>([self](MouseButtonEvent& e) {
            auto draggable = std::static_pointer_cast<Draggable>(self.lock());
            if (!draggable) return true;
            const bool done = draggable->handleGlobalRelease(e);
            if (done) --draggable->pendingReleases_;
            return done;
        });
    }
    return event.firstPass ? EventHandling::Continue : EventHandling::Stop;
}

bool Draggable::handleGlobalRelease(MouseButtonEvent& event) {
    if (event.down || event.button() != 1) return false;
    dragging_ = false;
    traceLine("drag end");
    return true;
}

EventHandling Draggable::handleMouseMove(MouseMoveEvent& event) {
    if (dragging_) parentOffset(parentOffset() + event.delta);
    return EventHandling::Continue;
}

Draggable& Draggable::alwaysDrag(bool always) {
    alwaysDrag_ = always;
    return *this;
}

std::vector<Property>& Draggable::properties() {
    static std::vector<Property> list;
    return list;
}

void initDraggable() {
    Draggable::properties() = {
        plainProperty<Draggable, bool>(
            "alwaysDrag", [](Draggable& d) { return d.alwaysDrag(); },
            [](Draggable& d, const bool& v) { d.alwaysDrag(v); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<Draggable>("Draggable"); });
}

} // namespace zq::wendel::widgets
