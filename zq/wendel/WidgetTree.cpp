/*
 * Keeps a tree of nodes that outlive a frame and fills it from a config. buildWidgetTree makes the
 * root and passes each spec to createWidgetNode, which links the node to its parent, gives it the
 * spec, then the widget, and recurses into the children. The spec has to come before the widget,
 * because storing a widget is what applies the spec to it. Nodes are owned through children_,
 * while names_ and ids_ hold plain pointers to them, so a node must stay in the tree as long as it
 * is registered.
 */
#include "zq/wendel/WidgetTree.hpp"

#include "zq/wendel/Config.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/Widget.hpp"
#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/WidgetProp.hpp"

namespace zq::wendel {

namespace {

// Splits at the first "."; no dot: the whole text and an empty rest.
std::pair<std::string_view, std::string_view> splitAtFirstDot(std::string_view path) {
    // "a.b.c" gives "a" and "b.c". "a." and "a" both give an empty rest, so callers search for the
    // dot themselves to tell them apart.
    auto dot = path.find('.');
    if (dot == std::string_view::npos) return {path, {}};
    return {path.substr(0, dot), path.substr(dot + 1)};
}

void applyAssignments(IWidget& widget, const PropAssignList& props) {
    IWidget* target = widget.getSub("");
    for (const PropAssign& assign : props) handleWidgetPropAssign(widget, target, assign);
}

} // namespace

std::string widgetClassName(const IWidget& widget) {
    if (const auto* w = dynamic_cast<const Widget*>(&widget)) return w->fullClassName();
    return "zq.wendel.model.Core.IWidget";
}

// The parent's namespace is already resolved, so one step is enough: an unnamed node below other
// unnamed nodes still gets the nearest named ancestor, or the root.
WidgetTree::WidgetTree(std::string name, WidgetTree* parent)
    : name_(std::move(name)),
      parent_(parent),
      namespace_(!name_.empty() || parent == nullptr ? this : &parent->nameSpace()) {}

std::string WidgetTree::toString() const { return dump(""); }

void WidgetTree::widget(std::shared_ptr<IWidget> widget) {
    // Storing the same widget again skips the config, so values changed since then survive.
    // Everything that can throw runs before widget_ is assigned: after a missing sub-widget or a
    // failed conversion the node still holds its old widget.
    if (widget && widget != widget_ && spec_) {
        applyAssignments(*widget, spec_->props);
        for (const auto& [subName, body] : spec_->extraBodies) {
            IWidget* sub = widget->getSub(subName);
            if (!sub)
                throwWendelException("The widget '{}' (a {}) has no sub-widget '{}' for its '@{}' body", name_,
                                     widgetClassName(*widget), subName, subName);
            applyAssignments(*sub, body.props);
        }
        widget->layoutAttribs(spec_->layoutAttribs);
    }
    widget_ = std::move(widget);
}

IWidget* WidgetTree::findWidget(std::string_view path) {
    auto [head, rest] = splitAtFirstDot(path);
    // A registered name wins over a sub-widget of the same name. For "a.b" with "a" registered,
    // the search goes on for "b" in that node; otherwise the whole "a.b" goes to this node's
    // widget.
    if (auto it = names_.find(head); it != names_.end()) {
        WidgetTree& node = *it->second;
        if (path.find('.') == std::string_view::npos) return node.widget_.get();
        return node.findWidget(rest);
    }
    return widget_ ? widget_->getSub(path) : nullptr;
}

WidgetTree& WidgetTree::getNode(std::string_view path) {
    auto [head, rest] = splitAtFirstDot(path);
    auto it = names_.find(head);
    if (it == names_.end()) throwWendelException("The name '{}' was not found in the '{}' namespace", head, name_);
    if (path.find('.') == std::string_view::npos) return *it->second;
    return it->second->getNode(rest);
}

WidgetTree& WidgetTree::getOrCreateChild(const WidgetId& id) {
    // The key holds a view of the file name, so that text must outlive the node.
    if (auto it = ids_.find(id); it != ids_.end()) return *it->second;
    auto child = std::make_shared<WidgetTree>(std::string(), this);
    WidgetTree& node = *child;
    ids_.emplace(id, &node);
    children_.push_back(std::move(child));
    return node;
}

WidgetTree& WidgetTree::root() {
    WidgetTree* node = this;
    while (node->parent_) node = node->parent_;
    return *node;
}

void WidgetTree::addChild(std::shared_ptr<WidgetTree> child) {
    if (!child->name_.empty()) {
        // ".ok" is registered as "ok" in the root, while the node's own name keeps the dot. A
        // duplicate throws before the child is appended, which leaves the tree unchanged.
        const bool absolute = child->name_.front() == '.';
        WidgetTree& space = absolute ? root() : nameSpace();
        std::string key = absolute ? child->name_.substr(1) : child->name_;
        if (space.names_.contains(key))
            throwWendelException("The name '{}' already exists in the '{}' namespace", key, space.name_);
        space.names_.emplace(std::move(key), child.get());
    }
    children_.push_back(std::move(child));
}

WidgetTree& WidgetTree::newChild(std::shared_ptr<IWidget> widget) {
    auto child = std::make_shared<WidgetTree>(std::string(), this);
    WidgetTree& node = *child;
    addChild(std::move(child));
    node.widget(std::move(widget));
    return node;
}

void WidgetTree::resetFrame() {
    if (widget_) widget_->removeChildren();
    // Unused nodes stay in the tree with their widgets, so the next frame can find them again.
    if (!retained) used = false;
    for (const auto& child : children_) child->resetFrame();
}

std::string WidgetTree::dump(std::string_view indent) const {
    // An unused node hides its whole subtree, even children that are used.
    if (!used) return {};
    std::string out;
    if (widget_) {
        out += indent;
        if (retained) out += "retained ";
        out += widgetClassName(*widget_);
        out += " '";
        out += name_;
        out += "'";
    }
    std::string inner = std::string(indent) + "  ";
    for (const auto& child : children_) {
        out += "\n";
        out += child->dump(inner);
    }
    return out;
}

std::shared_ptr<WidgetTree> buildWidgetTree(const Config& config) {
    auto root = std::make_shared<WidgetTree>(std::string(), nullptr);
    root->retained = true;
    root->used = true;
    for (const WidgetSpecPtr& spec : config.widgets) createWidgetNode("", *root, spec);
    return root;
}

WidgetTree& createWidgetNode(std::string_view subName, WidgetTree& parent, std::shared_ptr<WidgetSpec> spec) {
    auto child = std::make_shared<WidgetTree>(spec->name, &parent);
    WidgetTree& node = *child;
    node.subName = std::string(subName);
    parent.addChild(std::move(child));
    node.spec(spec);
    // Without createsWidget the node stays empty and unused, and its spec waits for a later call
    // of widget().
    if (spec->createsWidget) {
        node.retained = true;
        node.used = true;
        std::string where = spec->name.empty() ? std::string("an unnamed config entry")
                                               : zq::utils::format("the config entry '{}'", spec->name);
        node.widget(createWidget(spec->typeName, where));
    }
    for (const WidgetSpecPtr& c : spec->children) createWidgetNode("", node, c);
    // Children of an "@" body hang below this same node; only subName records which sub-widget
    // they belong to.
    for (const auto& [name, body] : spec->extraBodies)
        for (const WidgetSpecPtr& c : body.children) createWidgetNode(name, node, c);
    return node;
}

} // namespace zq::wendel
