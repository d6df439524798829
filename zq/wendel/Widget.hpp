#pragma once
// The base class of every GUI element: geometry for layouts, a table of
// event handlers with two-pass subtree dispatch, the render, layout and time
// handlers, named sub-widgets and state styles that fade in and out.

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zq/wendel/GuiRenderer.hpp"
#include "zq/wendel/model/Core.hpp"

namespace zq::wendel {

enum class StyleStatus : unsigned char { Active = 0, Activating = 1, Deactivating = 2, Removed = 3 };

// One state style on a widget's style stack.
struct TStyle {
    std::shared_ptr<Style> style;
    float time = 0.0f; // seconds since the status last changed
    StyleStatus status = StyleStatus::Activating;
};

class Widget : public IWidget {
public:
    using Handler = std::function<EventHandling(Event&)>;

    Widget();
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // dumpTree with no indent.
    std::string toString() const { return dumpTree(""); }

    // Properties (records of the exporting classes; the base exports none).
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    void bindProperty(std::string_view name, IPropertySupport& source, std::string_view sourceName) override;
    bool findProperty(std::string_view path, const Property*& property, IPropertySupport*& owner) override;

    // Parses text as a widget body and applies its property assignments to
    // this widget; child specifications in it are ignored.
    Widget& applyConfig(std::string_view text);

    // The fully qualified class name, e.g. "zq.wendel.Widget.Widget";
    // every class overrides it.
    virtual std::string fullClassName() const { return "zq.wendel.Widget.Widget"; }
    // The config type name: the last component of the class name.
    virtual std::string widgetTypeName() const;

    bool widgetEnabled() const override { return enabled_; }
    IWidget& widgetEnabled(bool enabled) override;
    virtual bool widgetVisible() const { return visible_; }
    virtual Widget& widgetVisible(bool visible);

    IWidget* parent() const override { return parent_; }
    IWidget& parent(IWidget* parent) override;
    bool hasParent() const override { return parent() != nullptr; }

    bool drawsBeforeChildren() const override { return true; }
    int iterChildren(const ChildCallback& callback) override;
    Widget& onFrameEnd() override;

    // Sub-widgets by name: "" and "this" are the widget itself.
    virtual IWidget* getSubWidget(std::string_view name);
    IWidget& addSub(std::shared_ptr<IWidget> widget, std::string_view name) override;
    IWidget* getSub(std::string_view path) override;
    IWidget* lookupSub(std::string_view name) override { return getSub(name); }

    IWidget& removeChildren() override;
    // A leaf has no child list: these throw WendelException. Containers override them.
    IWidget& removeChild(IWidget& child) override;
    IWidget& addChild(std::shared_ptr<IWidget> child) override;
    // Calls removeChildren on every named sub-widget.
    virtual void removeTreeChildren();
    bool hasChild(IWidget& child);

    // indent, the class name, " o" offset, " s" frame size, then each child's
    // dump on its own line with two more blanks of indent.
    virtual std::string dumpTree(std::string_view indent) const;

    // Opens the sub-widget `name` of the GUI context's current widget as the
    // container of the widgets requested next (see Context.hpp).
    Widget& open(std::string_view name);
    // open(""), body, then closes again, also when body throws. Takes the
    // callable as it is: wrapping a lambda in a std::function would cost a
    // heap allocation per call for all but the smallest captures.
    template <typename Body>
    requires std::invocable<Body&> Widget& open(Body&& body) {
        open(std::string_view());
        try {
            body();
        } catch (...) {
            closeOpened();
            throw;
        }
        closeOpened();
        return *this;
    }
    // Gives this widget the keyboard focus (see Context.hpp).
    void focus();

    // The clip rectangle of the widget's subtree; none: no clipping.
    virtual Rect clipRect() const { return Rect::none(); }

    IWidget& shape(std::unique_ptr<Shape> shape) override;
    const Shape* shape() const override { return shape_.get(); }
    // The size for this frame, set by layouts; a change calls onSizeChanged.
    IWidget& overrideSizeForFrame(vec2 size) override;
    vec2 overrideSizeForFrame() const override { return frameSize_; }
    IWidget& userSize(vec2 size) override;
    vec2 userSize() const override { return userSize_; }
    IWidget& parentOffset(vec2 offset) override;
    vec2 parentOffset() const override { return parentOffset_; }
    IWidget& globalOffset(vec2 offset) override;
    vec2 globalOffset() const override { return globalOffset_; }
    virtual void onSizeChanged() {}
    virtual vec2 minSize() { return vec2(0.0f, 0.0f); }
    // Per axis the user size unless it is below the minimal size.
    vec2 desiredSize() override;
    bool containsGlobal(vec2 point) const override;

    IWidget& layout(std::unique_ptr<ILayout> layout) override;
    ILayout* layout() const override { return layout_.get(); }
    // Setting the text drops the cached parse.
    IWidget& layoutAttribs(std::string attribs) override;
    const std::string& layoutAttribs() const override { return layoutAttribs_; }
    LayoutAttribs* layoutAttribsCache() const { return layoutAttribsCache_.get(); }
    void layoutAttribsCache(std::unique_ptr<LayoutAttribs> cache) { layoutAttribsCache_ = std::move(cache); }

    // Base handlers of the broadcasts, registered by the constructor; each
    // call reaches the most derived override.
    virtual EventHandling handleMinimizeLayout(MinimizeLayoutEvent& event);
    virtual EventHandling handleExpandLayout(ExpandLayoutEvent& event);
    virtual EventHandling handleCalcOffsets(CalcOffsetsEvent& event);
    virtual EventHandling handleRender(RenderEvent& event);
    virtual EventHandling handleTimeUpdate(TimeUpdateEvent& event);
    // Draws the shape at the frame size with the renderer's current style.
    virtual void draw(GuiRenderer& renderer);

    EventHandling handleEvent(Event& event) override;
    EventHandling handleEventInTree(Event& event) override;
    bool blocksHover(Event&) override { return false; }
    void afterConstruction() override {}
    Widget* asBaseWidget() final { return this; }

    // Appends a handler (any callable taking E& and returning
    // EventHandling) for events of class E and of its subclasses that have
    // no handlers of their own here.
    template <typename E, typename F>
    void addHandler(F handler) {
        addHandler(E::staticClass(), [h = std::move(handler)](Event& e) { return h(static_cast<E&>(e)); });
    }
    void addHandler(const EventClass& cls, Handler handler);

    // State styles.
    virtual void enableSubStyle(std::string_view name);
    virtual void disableSubStyle(std::string_view name);
    const Style& currentStyle() override;
    virtual bool styleUpToDate() const;
    virtual void advanceStyleTime(float dt);
    IWidget& registerStyle(std::string_view name, std::shared_ptr<Style> style) override;
    IWidget& enableStyle(std::string_view name) override;
    IWidget& disableStyle(std::string_view name) override;
    // The first entry of the style registered as name that is not fading out.
    virtual bool findStyleStatus(std::string_view name, TStyle*& entry);
    const std::vector<TStyle>& styleStack() const { return styleStack_; }

    virtual bool initialized() const { return initialized_; }

protected:
    // currentStyle() for a widget that writes into it before it draws (the
    // writes last until the state styles change and it is blended anew).
    Style& currentStyleForWriting();

    // Named sub-widgets; composite classes look parts up here and may remove them.
    std::map<std::string, std::shared_ptr<IWidget>, std::less<>> subWidgets_;

private:
    // Closes the GUI context's innermost open container.
    static void closeOpened();
    void updateStyle();
    void stepStyleStatus();
    void compactStyles();
    void resetBlendedStyle();
    void blendStyle(const Style& style, float weight);

    bool enabled_ = true;
    bool visible_ = true;
    IWidget* parent_ = nullptr;
    std::unique_ptr<Shape> shape_;
    vec2 frameSize_{0.0f, 0.0f};
    vec2 userSize_{0.0f, 0.0f};
    vec2 parentOffset_{0.0f, 0.0f};
    vec2 globalOffset_{0.0f, 0.0f};
    std::unique_ptr<ILayout> layout_;
    std::string layoutAttribs_;
    std::unique_ptr<LayoutAttribs> layoutAttribsCache_;
    // Shared so that a delivery can hold the handler it calls while that
    // handler adds others (which may move the list's elements).
    std::unordered_map<const EventClass*, std::vector<std::shared_ptr<const Handler>>> handlers_;
    std::vector<TStyle> styleStack_;
    std::shared_ptr<Style> blendedStyle_;
    float pendingStyleTime_ = 0.0f;
    std::map<std::string, std::shared_ptr<Style>, std::less<>> registeredStyles_;
    bool initialized_ = false;
};

// A placeholder widget ("Dummy" in the config).
class Dummy : public Widget {
public:
    std::string fullClassName() const override { return "zq.wendel.Widget.Dummy"; }
};

// An open container: add() gives it a child.
class OpenWidgetProxy {
public:
    explicit OpenWidgetProxy(IWidget& container) : container_(&container) {}
    void add(std::shared_ptr<IWidget> widget) { container_->addChild(std::move(widget)); }
    IWidget& widget() const { return *container_; }

private:
    IWidget* container_;
};

enum class WidgetIterDir {
    FrontToBack, // hit-test order: children last added first
    BackToFront, // drawing order
};

// A walk over a widget subtree; a filter that rejects a widget skips its
// subtree. forEach returns the first non-zero callback result, or 0.
template <WidgetIterDir Dir>
class WidgetIter {
public:
    using Filter = std::function<bool(IWidget&)>;

    explicit WidgetIter(IWidget& root) : root_(&root) {}

    WidgetIter filter(Filter f) const {
        WidgetIter copy = *this;
        copy.filter_ = std::move(f);
        return copy;
    }

    int forEach(const IWidget::ChildCallback& callback) const { return visit(*root_, callback); }

private:
    int visit(IWidget& widget, const IWidget::ChildCallback& callback) const {
        if (filter_ && !filter_(widget)) return 0;
        // A widget drawn before its children lies under them: back to front
        // visits it first, front to back last.
        const bool widgetFirst = widget.drawsBeforeChildren() == (Dir == WidgetIterDir::BackToFront);
        if (widgetFirst)
            if (int r = callback(widget)) return r;
        if (int r = visitChildren(widget, callback)) return r;
        if (!widgetFirst) return callback(widget);
        return 0;
    }

    int visitChildren(IWidget& widget, const IWidget::ChildCallback& callback) const {
        if constexpr (Dir == WidgetIterDir::BackToFront) {
            return widget.iterChildren([&](IWidget& child) { return visit(child, callback); });
        } else {
            std::vector<IWidget*> children;
            widget.iterChildren([&](IWidget& child) {
                children.push_back(&child);
                return 0;
            });
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if (int r = visit(**it, callback)) return r;
            return 0;
        }
    }

    IWidget* root_;
    Filter filter_;
};

} // namespace zq::wendel
