#pragma once
// Widgets whose inner structure comes from a widget type definition in the
// GUI config ("widget <TypeName> { … }"), named after their config type name.
//
// The definition's sub-widgets are created anew for every such widget and
// become its inner children ("definition widgets"). Two calls in the
// definition connect them to the widget's interface: `name = sub(path);`
// exports the inner widget at path under name (the name "children" makes it
// the container for content given to the widget), and
// `name = prop(path.property);` binds the widget's delegate-bound property
// name to a property of an inner widget. Other top-level assignments set
// the widget's own defaults and styles.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zq/wendel/Context.hpp"
#include "zq/wendel/Widget.hpp"

namespace zq::wendel {

struct WidgetTypeSpec;

// What the instantiation needs of the widget it builds into.
class ICustomWidget {
public:
    virtual ~ICustomWidget() = default;
    // The widget itself.
    virtual Widget& asWidget() = 0;
    // The container of the definition's top-level widgets.
    virtual ICustomWidget& asCustomWidget() = 0;
    virtual void addDefinitionWidget(std::shared_ptr<IWidget> widget) = 0;
    // The factory type name to create for a type name of the definition;
    // unchanged unless a subclass maps it.
    virtual std::string resolveSubWidgetType(std::string_view typeName) = 0;
    // The name of the definition: the widget's config type name.
    virtual std::string customTypeName() const = 0;
};

// Builds the definition into host: creates its widgets (printing "Creating
// widget: …" for each), applies their properties and extra bodies, exports
// the "sub" paths and binds the "prop" paths. A definition widget's
// property that cannot be applied, an unknown path, a widget without a
// container for the children given to it, or a "sub"/"prop" call without a
// path throws WendelException naming the definition; the host is then not
// usable and must be dropped.
void instantiateCustomWidget(const WidgetTypeSpec& definition, ICustomWidget& host);

template <class Base>
class CustomWidgetT : public Base, public ICustomWidget {
public:
    // Instantiates the definition of customTypeName(), the most derived
    // class's type name, once. A constructor cannot reach the most derived
    // type, so the widget factory calls this right after construction;
    // subclasses that look inner widgets up extend it.
    void afterConstruction() override {
        if (instantiated_) return;
        instantiated_ = true;
        instantiateCustomWidget(gui().getWidgetTypeSpec(customTypeName()), *this);
    }

    Widget& asWidget() override { return *this; }
    ICustomWidget& asCustomWidget() override { return *this; }
    void addDefinitionWidget(std::shared_ptr<IWidget> widget) override {
        definitionWidgets_.push_back(std::move(widget));
    }
    std::string resolveSubWidgetType(std::string_view typeName) override { return std::string(typeName); }
    std::string customTypeName() const override { return this->widgetTypeName(); }

    // The empty name is the content container: the export "children"
    // (resolved once more through its own container), or none.
    IWidget* getSubWidget(std::string_view name) override {
        if (!name.empty()) return Base::getSubWidget(name);
        if (!this->subWidgets_.contains("children")) return nullptr;
        return Base::getSubWidget("children");
    }
    // Empties only the exported sub-widgets; the definition widgets stay.
    IWidget& removeChildren() override {
        this->removeTreeChildren();
        return *this;
    }
    // A state switched on the widget reaches every widget of its definition.
    void enableSubStyle(std::string_view name) override {
        for (const auto& widget : definitionWidgets_) widget->enableStyle(name);
    }
    void disableSubStyle(std::string_view name) override {
        for (const auto& widget : definitionWidgets_) widget->disableStyle(name);
    }

    // Every widget created from the definition, at any depth, in creation order.
    const std::vector<std::shared_ptr<IWidget>>& definitionWidgets() const { return definitionWidgets_; }

private:
    std::vector<std::shared_ptr<IWidget>> definitionWidgets_;
    bool instantiated_ = false;
};

} // namespace zq::wendel
