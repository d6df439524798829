#pragma once
// Graphic: a group that draws its shape moved by renderOffset and grown by
// renderOversize, so the drawing can reach beyond the frame (for example
// (-2, -2) and (4, 4) draw two pixels past every edge).

#include <vector>

#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

class Graphic : public Group {
public:
    std::string widgetTypeName() const override { return "Graphic"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Graphic.Graphic"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    void draw(GuiRenderer& renderer) override;

    virtual vec2 renderOversize() const { return renderOversize_; }
    virtual Graphic& renderOversize(vec2 value);
    virtual vec2 renderOffset() const { return renderOffset_; }
    virtual Graphic& renderOffset(vec2 value);

    static std::vector<Property>& properties();

private:
    vec2 renderOversize_{0.0f, 0.0f};
    vec2 renderOffset_{0.0f, 0.0f};
};

void initGraphic();

} // namespace zq::wendel::widgets
