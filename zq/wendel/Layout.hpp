#pragma once
// Layouts: how a container sizes itself from its children (minimize, run
// children first) and places its children in its final size (expand, run
// parents first), the attribute words children carry for them, and the
// factory that creates layouts by name.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zq/wendel/Widget.hpp"

namespace zq::wendel {

// The base of the seven layouts: forwards the interface calls to the
// Widget-typed operations.
class Layout : public ILayout {
public:
    void minimize(IWidget& widget) final;
    void expand(IWidget& widget) final;
    // Applies "padding", "spacing" and "attribs" where the layout has them;
    // other keys are ignored.
    void configure(const std::vector<PropAssign>& assignments) override;

    virtual void setAttribs(std::string_view) {}
    virtual void minimize(Widget& widget) = 0;
    virtual void expand(Widget& widget) = 0;

protected:
    // The configurable fields of this layout, or null where it has none.
    virtual vec2* paddingField() { return nullptr; }
    virtual float* spacingField() { return nullptr; }
    virtual bool takesAttribs() const { return false; }
};

// One child, inside padding.
class BinLayout : public Layout {
public:
    void minimize(Widget& widget) override;
    void expand(Widget& widget) override;
    // The first enabled child, or null.
    virtual Widget* child(Widget& widget);

    vec2 padding{0.0f, 0.0f};

protected:
    vec2* paddingField() override { return &padding; }
};

// Children share the container's area, centred unless they fill it.
class LayeredLayout : public Layout {
public:
    struct Attribs : LayoutAttribs {
        bool hfill = false;
        bool vfill = false;
        static std::unique_ptr<Attribs> parse(std::string_view text);
    };

    LayeredLayout();
    void setAttribs(std::string_view text) override;
    void minimize(Widget& widget) override;
    void expand(Widget& widget) override;

    Attribs defaultAttribs;

protected:
    bool takesAttribs() const override { return true; }
};

// Children keep the sizes and offsets someone else gave them.
class FreeLayout : public Layout {
public:
    void minimize(Widget& widget) override;
    void expand(Widget&) override {}
};

// Children get their desired sizes; the container keeps its user size.
class GhostLayout : public Layout {
public:
    void minimize(Widget& widget) override;
    void expand(Widget&) override {}
};

// Children in rows from the left, wrapping at the container's width.
class VFlowLayout : public Layout {
public:
    void minimize(Widget& widget) override;
    void expand(Widget& widget) override;

    vec2 padding{0.0f, 0.0f};
    float spacing = 0.0f;

protected:
    vec2* paddingField() override { return &padding; }
    float* spacingField() override { return &spacing; }

private:
    // Places the children in rows; returns the bottom of the last row
    // (relative to the padding).
    float place(Widget& widget, bool sizeChildren);
};

enum class BoxAxis { Horizontal = 0, Vertical = 1 };

// A row (horizontal) or a column (vertical) of children.
template <BoxAxis Axis>
class BoxLayout : public Layout {
public:
    // Each direction has its own attribute class, so a child moved between
    // a row and a column is parsed again.
    struct Attribs : LayoutAttribs {
        bool hexpand = false;
        bool hfill = false;
        bool vexpand = false;
        bool vfill = false;
        static std::unique_ptr<Attribs> parse(std::string_view text);
    };

    BoxLayout();
    void setAttribs(std::string_view text) override;
    void minimize(Widget& widget) override;
    void expand(Widget& widget) override;

    vec2 padding{0.0f, 0.0f};
    float spacing = 0.0f;
    Attribs defaultAttribs;

protected:
    vec2* paddingField() override { return &padding; }
    float* spacingField() override { return &spacing; }
    bool takesAttribs() const override { return true; }
};

using HBoxLayout = BoxLayout<BoxAxis::Horizontal>;
using VBoxLayout = BoxLayout<BoxAxis::Vertical>;
extern template class BoxLayout<BoxAxis::Horizontal>;
extern template class BoxLayout<BoxAxis::Vertical>;

// Layout name to creator.
using LayoutCreator = std::function<std::unique_ptr<ILayout>()>;
std::map<std::string, LayoutCreator, std::less<>>& layoutFactories();
// Fills the factory with the seven layouts (replacing what it held).
void registerLayouts();
// Empties the factory (for tests).
void resetLayoutFactories();
// A new layout of that name; throws WendelException naming the layout and,
// when given, what asked for it.
std::unique_ptr<ILayout> createLayout(std::string_view name, std::string_view requestedBy = {});

} // namespace zq::wendel
