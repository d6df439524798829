#pragma once
// ClipView: a container that clips its content to its own rectangle and
// shifts it by a scroll offset. Per axis it either lays the content out at
// the content's own minimal size (larger content is clipped) and takes its
// own minimal size from the user size, or follows the content: minimal size
// from the content, content laid out at the view's size.

#include <functional>
#include <string>
#include <vector>

#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

class ClipView : public Group {
public:
    // Bits of useChildSize.
    static constexpr int followX = 1;
    static constexpr int followY = 2;

    ClipView();

    std::string widgetTypeName() const override { return "ClipView"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.ClipView.ClipView"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;

    // Drawn after the content, hit-tested before it.
    bool drawsBeforeChildren() const override { return false; }
    // The view's own rectangle: the content is drawn only inside it.
    Rect clipRect() const override;

    EventHandling handleMinimizeLayout(MinimizeLayoutEvent& event) override;
    EventHandling handleExpandLayout(ExpandLayoutEvent& event) override;

    // The content's minimal size from the last layout.
    virtual vec2 childSize() const { return childSize_; }
    // Added to the content's positions; negative values scroll up or left.
    virtual vec2 offset() const { return offset_; }
    virtual ClipView& offset(vec2 value);
    virtual int useChildSize() const { return useChildSize_; }
    virtual ClipView& useChildSize(int mask);

    static std::vector<Property>& properties();

private:
    // a with the axes marked in useChildSize taken from b.
    vec2 followed(vec2 a, vec2 b) const;

    vec2 childSize_{0.0f, 0.0f};
    vec2 offset_{0.0f, 0.0f};
    int useChildSize_ = 0;
};

void initClipView();

} // namespace zq::wendel::widgets
