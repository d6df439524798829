/*
 * Keeps a list of shared child widgets and the parent links that go with it, and lets the list
 * change while it is being walked. Adding sets a child's parent and removing clears it. Both
 * removal paths pass the pointer through retire, which holds it back as long as iterChildren is
 * running.
 */
#include "zq/wendel/widgets/Group.hpp"

#include <algorithm>

#include "zq/wendel/Layout.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

Group::Group() { layout(std::make_unique<VBoxLayout>()); }

Group::~Group() {
    // A child that has since been given another parent keeps that one.
    for (const auto& child : children_)
        if (child->parent() == this) child->parent(nullptr);
}

int Group::iterChildren(const ChildCallback& callback) {
    // By index: a callback may change the list. A child removed meanwhile is
    // kept alive until the outermost walk ends (see retire), which spares a
    // reference count per child visited.
    struct Walk {
        Group& group;
        explicit Walk(Group& g) : group(g) { ++group.walks_; }
        ~Walk() {
            if (--group.walks_ == 0) group.retired_.clear();
        }
    } walk(*this);
    // The size is read anew at each turn, so a child appended by the callback is visited in the
    // same walk.
    for (std::size_t i = 0; i < children_.size(); ++i) {
        IWidget& child = *children_[i];
        if (!child.widgetEnabled()) continue;
        if (int result = callback(child)) return result;
    }
    return 0;
}

void Group::retire(std::shared_ptr<IWidget>& child) {
    if (walks_ > 0) retired_.push_back(std::move(child));
}

IWidget& Group::removeChildren() {
    Widget::removeChildren();
    for (auto& child : children_) {
        child->parent(nullptr);
        retire(child);
    }
    children_.clear();
    return *this;
}

IWidget& Group::removeChild(IWidget& child) {
    const auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end())
        throwWendelException("removeChild: the widget is not a child of this {} ({})", widgetTypeName(),
                             fullClassName());
    (*it)->parent(nullptr);
    // The parent is cleared before this call, because during a walk retire moves the pointer out
    // and leaves the slot null until the erase.
    retire(*it);
    children_.erase(it);
    return *this;
}

IWidget& Group::addChild(std::shared_ptr<IWidget> child) {
    if (!child) throwWendelException("addChild: no widget given to this {} ({})", widgetTypeName(), fullClassName());
    child->parent(this);
    children_.push_back(std::move(child));
    return *this;
}

void initGroup() {
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<Group>("Group"); });
}

} // namespace zq::wendel::widgets
