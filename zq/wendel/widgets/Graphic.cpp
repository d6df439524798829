/*
 * Draws a shape shifted and enlarged against the widget's frame, with both amounts kept in the
 * widget and exported as properties that read and write them through the accessors.
 */
#include "zq/wendel/widgets/Graphic.hpp"

#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

int Graphic::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    // A non-zero result from the base's walk ends the listing here and goes back to the caller.
    if (int result = Group::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

void Graphic::draw(GuiRenderer& renderer) {
    renderer.resetState();
    renderer.translate(renderOffset_);
    // With offset (-2, -2), oversize (4, 4) and a 100 by 20 frame, the shape covers (-2, -2) to
    // (102, 22).
    if (const Shape* s = shape()) renderer.drawShape(*s, overrideSizeForFrame() + renderOversize_);
}

Graphic& Graphic::renderOversize(vec2 value) {
    renderOversize_ = value;
    return *this;
}

Graphic& Graphic::renderOffset(vec2 value) {
    renderOffset_ = value;
    return *this;
}

std::vector<Property>& Graphic::properties() {
    static std::vector<Property> list;
    return list;
}

void initGraphic() {
    Graphic::properties() = {
        plainProperty<Graphic, vec2>(
            "renderOversize", [](Graphic& g) { return g.renderOversize(); },
            [](Graphic& g, const vec2& v) { g.renderOversize(v); }),
        plainProperty<Graphic, vec2>(
            "renderOffset", [](Graphic& g) { return g.renderOffset(); },
            [](Graphic& g, const vec2& v) { g.renderOffset(v); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<Graphic>("Graphic"); });
}

} // namespace zq::wendel::widgets
