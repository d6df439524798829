#pragma once
// Draggable: a container the user moves with the left mouse button. After a
// press on it, every pointer motion over it shifts it by the motion until
// the left button is released anywhere. The move lasts only under layouts
// that keep their children's offsets (a workspace's, the free layout).

#include <functional>
#include <string>
#include <vector>

#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

class Draggable : public Group {
public:
    Draggable();

    std::string widgetTypeName() const override { return "Draggable"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Draggable.Draggable"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;

    // A left press starts the drag on its way back unless something in
    // front handled it, or already on its way in with alwaysDrag (then a
    // press seen on both ways starts it twice, with two release handlers).
    // Otherwise a start while a release handler is pending adds none.
    // Continue on the way in, Stop on the way back when a drag started.
    virtual EventHandling handleMouseButton(MouseButtonEvent& event);
    // The global release handler: a left release ends the drag (true
    // removes the handler).
    virtual bool handleGlobalRelease(MouseButtonEvent& event);
    // While dragging, moves the widget by the motion.
    virtual EventHandling handleMouseMove(MouseMoveEvent& event);

    virtual bool alwaysDrag() const { return alwaysDrag_; }
    virtual Draggable& alwaysDrag(bool always);
    bool dragging() const { return dragging_; }

    static std::vector<Property>& properties();

private:
    bool dragging_ = false;
    bool alwaysDrag_ = false;
    int pendingReleases_ = 0;        // release handlers registered and not yet done
    bool registeredOnWayIn_ = false; // the current press registered one in its first pass
};

void initDraggable();

} // namespace zq::wendel::widgets
