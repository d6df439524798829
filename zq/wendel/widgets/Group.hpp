#pragma once
// Group: a widget with a list of children arranged by its layout (a
// vertical box unless replaced). The base of every container widget.

#include <memory>
#include <vector>

#include "zq/wendel/Widget.hpp"

namespace zq::wendel::widgets {

class Group : public Widget {
public:
    Group();
    // Children may outlive the group (tree nodes hold them too): they lose
    // their parent instead of keeping a dangling one.
    ~Group() override;

    std::string widgetTypeName() const override { return "Group"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Group.Group"; }

    // The enabled children in insertion order; disabled ones stay in the
    // list but are skipped, so layout, drawing and hit tests pass over them.
    int iterChildren(const ChildCallback& callback) override;
    // Empties the named sub-widgets' children, then this group's own list,
    // clearing each child's parent.
    IWidget& removeChildren() override;
    // Removes a child, keeping the others in order; a widget that is not a
    // child throws WendelException.
    IWidget& removeChild(IWidget& child) override;
    // Appends the widget and makes this group its parent.
    IWidget& addChild(std::shared_ptr<IWidget> child) override;
    // The size the group's own layout gave it this frame.
    vec2 desiredSize() override { return overrideSizeForFrame(); }

    // Every child, enabled or not, in insertion order.
    const std::vector<std::shared_ptr<IWidget>>& children() const { return children_; }

private:
    // Moves a child leaving the list during a walk into retired_.
    void retire(std::shared_ptr<IWidget>& child);

    std::vector<std::shared_ptr<IWidget>> children_;
    int walks_ = 0; // nested iterChildren calls running
    std::vector<std::shared_ptr<IWidget>> retired_;
};

void initGroup();

} // namespace zq::wendel::widgets
