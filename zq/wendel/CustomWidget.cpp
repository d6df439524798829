/*
 * Turns a widget type definition into live widgets inside a host. One pass over the definition's
 * items creates widget subtrees, exports or binds inner widgets under the host's own names, and
 * applies plain assignments to the host. The names met during creation form a tree against which
 * sub and prop paths are resolved, so such a call must stand after the widget it refers to. An
 * exception ends the pass midway and leaves in the host what was added so far.
 */
#include "zq/wendel/CustomWidget.hpp"

#include <map>
#include <vector>

#include "zq/wendel/Config.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/WidgetProp.hpp"

namespace zq::wendel {
namespace {

// The names of one instantiation: a named definition widget opens a level
// for the names inside it; an unnamed one adds none.
struct NameTree {
    std::map<std::string, NameTree, std::less<>> children;
    // Null in the root node, which stands for the definition itself.
    std::shared_ptr<IWidget> widget;
};

// Keeps empty segments, so there is at least one entry: "a.b" gives "a" and "b", while "a." ends
// in an empty one. The views point into path, which must outlive them.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> segments;
    for (std::size_t start = 0;;) {
        const std::size_t dot = path.find('.', start);
        segments.push_back(path.substr(start, dot - start));
        if (dot == std::string_view::npos) return segments;
        start = dot + 1;
    }
}

class Instantiation {
public:
    Instantiation(const WidgetTypeSpec& definition, ICustomWidget& host) : definition_(definition), host_(host) {}

    void run() {
        for (const WidgetTypeSpec::Item& item : definition_.items) {
            if (item.type == WidgetTypeSpec::Item::Type::SubWidget) {
                // The container goes through asCustomWidget, while exports and assignments use the
                // host itself, so a host can have its top-level widgets built into another widget.
                createDefinitionWidget(root_, *item.widget, host_.asCustomWidget().asWidget());
            } else if (item.prop.value.is(Value::Type::FuncCall)) {
                bindDefinitionProperty(item.prop.value.asFuncCall(), item.prop.name);
            } else {
                // The class's defaults and styles; one that does not apply is
                // reported by the handler and skipped.
                Widget& host = host_.asWidget();
                handleWidgetPropAssign(host, &host, item.prop);
            }
        }
    }

private:
    // Creates one widget and, recursively, everything below it. Children exist before the widget's
    // own properties are applied, and the bodies for its sub-widgets come last. tree is the level
    // that takes this widget's name.
    void createDefinitionWidget(NameTree& tree, const WidgetSpec& spec, IWidget& container) {
        if (spec.typeName.empty())
            throwWendelException("Custom widget '{}': its widget '{}' names no widget type (write it with \"new\")",
                                 definition_.name, spec.name);
        // The host may map the type; the messages below still quote the name written in the
        // definition.
        const std::string typeName = host_.resolveSubWidgetType(spec.typeName);
        std::shared_ptr<IWidget> widget = createWidget(typeName, definition_.name);
        // Registered before its children, which puts parents ahead of their children in the host's
        // list.
        host_.addDefinitionWidget(widget);
        container.addChild(widget);

        // An unnamed widget hands its parent's level on: a label inside an unnamed row inside
        // panel is reached as panel.label, and equal names in two unnamed siblings collide.
        NameTree* node = &tree;
        if (!spec.name.empty()) {
            auto [it, added] = tree.children.try_emplace(spec.name);
            if (!added)
                throwWendelException("Custom widget '{}': the name '{}' is given twice at one level", definition_.name,
                                     spec.name);
            it->second.widget = widget;
            node = &it->second;
        }
        widget->layoutAttribs(spec.layoutAttribs);

        if (!spec.children.empty()) {
            IWidget* inner = widget->lookupSub("");
            if (!inner) throwNoContainer(spec, "");
            for (const WidgetSpecPtr& child : spec.children) createDefinitionWidget(*node, *child, *inner);
        }
        for (const PropAssign& assign : spec.props) apply(spec, *widget, assign);

        // Children of an extra body need a container and its properties a sub-widget; each is
        // looked up only if the body has such entries. Names in the body join the level of the
        // widget's direct children.
        for (const auto& [name, body] : spec.extraBodies) {
            if (!body.children.empty()) {
                IWidget* inner = widget->lookupSub(name);
                if (!inner) throwNoContainer(spec, name);
                for (const WidgetSpecPtr& child : body.children) createDefinitionWidget(*node, *child, *inner);
            }
            if (body.props.empty()) continue;
            IWidget* target = widget->getSub(name);
            if (!target)
                throwWendelException("Custom widget '{}': its {} widget '{}' has no sub-widget '{}'", definition_.name,
                                     spec.typeName, spec.name, name);
            for (const PropAssign& assign : body.props) apply(spec, *target, assign);
        }
    }

    // A definition widget's assignment must apply: a widget left half-built
    // would fail far away from its definition.
    void apply(const WidgetSpec& spec, IWidget& widget, const PropAssign& assign) {
        bool applied = false;
        // Exceptions of the zq base type are rethrown with the definition and widget named; others
        // pass through unchanged.
        try {
            applied = handleWidgetPropAssign(widget, widget.getSub(""), assign);
        } catch (const zq::core::Exception& e) {
            throwWendelException("Custom widget '{}': property '{}' of its {} widget '{}' cannot be set: {}",
                                 definition_.name, assign.name, spec.typeName, spec.name, e.message());
        }
        if (!applied)
            throwWendelException("Custom widget '{}': its {} widget '{}' has no property '{}' that takes {}",
                                 definition_.name, spec.typeName, spec.name, assign.name, assign.value.toString());
    }

    [[noreturn]] void throwNoContainer(const WidgetSpec& spec, std::string_view name) {
        throwWendelException("Custom widget '{}': its {} widget '{}' has no container '{}' for the widgets given to it",
                             definition_.name, spec.typeName, spec.name, name);
    }

    // With the name caption, prop("row.label.text") walks row, then label, and binds caption to
    // that label's text. For sub, the whole path names widgets.
    void bindDefinitionProperty(const FuncCallValue& call, const std::string& name) {
        if (call.name != "sub" && call.name != "prop") return; // not a definition call: nothing to do
        if (call.args.empty() || !call.args[0].is(Value::Type::String))
            throwWendelException("Custom widget '{}': {} = {}(...) needs a path as its first argument",
                                 definition_.name, name, call.name);
        const std::string& path = call.args[0].asString();
        std::vector<std::string_view> segments = splitPath(path);
        if (call.name == "sub") {
            host_.asWidget().addSub(resolve(path, segments).widget, name);
            return;
        }
        if (segments.size() < 2)
            throwWendelException("Custom widget '{}': prop({}) needs a widget and a property, as in label.text",
                                 definition_.name, path);
        const std::string_view property = segments.back();
        // property is a view into path, not into the vector, so it stays valid after this.
        segments.pop_back();
        host_.asWidget().bindProperty(name, *resolve(path, segments).widget, property);
    }

    // Walks down from the definition's top level, one name per segment. Both callers pass at least
    // one segment, so the result is a named node whose widget is set. An empty segment matches
    // nothing, since unnamed widgets are not entered.
    const NameTree& resolve(std::string_view path, const std::vector<std::string_view>& segments) {
        const NameTree* node = &root_;
        for (std::string_view segment : segments) {
            const auto it = node->children.find(segment);
            if (it == node->children.end())
                throwWendelException("Custom widget '{}': no widget named '{}' on the path '{}' of its definition",
                                     definition_.name, segment, path);
            node = &it->second;
        }
        return *node;
    }

    const WidgetTypeSpec& definition_;
    ICustomWidget& host_;
    NameTree root_;
};

} // namespace

void instantiateCustomWidget(const WidgetTypeSpec& definition, ICustomWidget& host) {
    Instantiation(definition, host).run();
}

} // namespace zq::wendel
