#pragma once
// The interfaces the toolkit addresses widgets and layouts through.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zq/wendel/Event.hpp"
#include "zq/wendel/Math.hpp"
#include "zq/wendel/Property.hpp"
#include "zq/wendel/Shape.hpp"

namespace zq::wendel {

class IWidget;
class Style;
class Widget;
struct PropAssign;

// The parsed form of a widget's layout-attribute text, kept in the widget by
// its parent's layout; each layout has its own subclass.
class LayoutAttribs {
public:
    virtual ~LayoutAttribs() = default;
};

class ILayout {
public:
    virtual ~ILayout() = default;
    // Sizes the widget from its children (upward pass).
    virtual void minimize(IWidget& widget) = 0;
    // Places and sizes the children inside the widget's final size (downward pass).
    virtual void expand(IWidget& widget) = 0;
    // Applies the assignments of a config block.
    virtual void configure(const std::vector<PropAssign>& assignments) = 0;
};

// A widget as the rest of the toolkit sees it. Widgets are shared: trees,
// containers and named sub-widget tables hold them by std::shared_ptr; the
// parent link is a plain back reference. Setters return the widget so that
// calls chain.
class IWidget : public IPropertySupport, public std::enable_shared_from_this<IWidget> {
public:
    using ChildCallback = std::function<int(IWidget&)>;

    virtual bool widgetEnabled() const = 0;
    virtual IWidget& widgetEnabled(bool enabled) = 0;
    virtual bool hasParent() const = 0;
    virtual bool drawsBeforeChildren() const = 0;
    // Calls callback with every (enabled) child in order; stops at the first
    // non-zero result and returns it.
    virtual int iterChildren(const ChildCallback& callback) = 0;
    // The widget a dotted path of sub-widget names leads to, or null.
    virtual IWidget* getSub(std::string_view path) = 0;
    virtual IWidget& addSub(std::shared_ptr<IWidget> widget, std::string_view name) = 0;
    virtual IWidget& removeChildren() = 0;
    virtual IWidget& addChild(std::shared_ptr<IWidget> child) = 0;
    virtual IWidget& removeChild(IWidget& child) = 0;
    // The widget that receives children given to this one by name.
    virtual IWidget* lookupSub(std::string_view name) = 0;
    virtual IWidget* parent() const = 0;
    virtual IWidget& parent(IWidget* parent) = 0;
    virtual IWidget& shape(std::unique_ptr<Shape> shape) = 0;
    virtual const Shape* shape() const = 0;
    virtual IWidget& overrideSizeForFrame(vec2 size) = 0;
    virtual vec2 overrideSizeForFrame() const = 0;
    virtual IWidget& userSize(vec2 size) = 0;
    virtual vec2 userSize() const = 0;
    virtual IWidget& parentOffset(vec2 offset) = 0;
    virtual vec2 parentOffset() const = 0;
    virtual IWidget& globalOffset(vec2 offset) = 0;
    virtual vec2 globalOffset() const = 0;
    virtual vec2 desiredSize() = 0;
    virtual IWidget& registerStyle(std::string_view name, std::shared_ptr<Style> style) = 0;
    virtual IWidget& enableStyle(std::string_view name) = 0;
    virtual IWidget& disableStyle(std::string_view name) = 0;
    // The blended style of the states on or fading.
    virtual const Style& currentStyle() = 0;
    virtual bool containsGlobal(vec2 point) const = 0;
    virtual IWidget& onFrameEnd() = 0;
    virtual IWidget& layout(std::unique_ptr<ILayout> layout) = 0;
    virtual ILayout* layout() const = 0;
    virtual IWidget& layoutAttribs(std::string attribs) = 0;
    virtual const std::string& layoutAttribs() const = 0;
    // Runs this widget's handlers for the event.
    virtual EventHandling handleEvent(Event& event) = 0;
    // Broadcasts the event through this widget's subtree in two passes.
    virtual EventHandling handleEventInTree(Event& event) = 0;
    // True stops mouse-enter delivery at this widget.
    virtual bool blocksHover(Event& event) = 0;
    // Called once by whoever creates the widget, right after construction,
    // for work that must reach the most derived class (a constructor cannot).
    virtual void afterConstruction() = 0;
    // This widget as a zq::wendel::Widget, or null when it is not one: what
    // dynamic_cast<Widget*> gives, without its walk of the class hierarchy.
    virtual Widget* asBaseWidget() { return nullptr; }
};

} // namespace zq::wendel
