/*
 * Sizes and positions the children of a container widget in two passes. minimize derives the
 * container's size, mostly from what its children ask for; expand then starts from the container's
 * final size and places or stretches the children within it. Both passes exchange sizes through
 * each widget's overrideSizeForFrame, so expand relies on minimize having run. Per-child flags are
 * parsed from text once and cached on the child. Layouts are created by name from a factory map
 * that registerLayouts must fill first.
 */
#include "zq/wendel/Layout.hpp"

#include <cmath>

#include "zq/wendel/Config.hpp"
#include "zq/wendel/Misc.hpp"
#include "zq/wendel/WendelException.hpp"

namespace zq::wendel {

namespace {

Widget& asWidget(IWidget& w) {
    if (auto* widget = w.asBaseWidget()) return *widget;
    throwWendelException("A layout can only arrange widgets derived from zq.wendel.Widget.Widget");
}

// Calls f with every enabled child as a Widget.
template <typename F>
void forEachChild(Widget& container, F&& f) {
    container.iterChildren([&](IWidget& child) {
        f(asWidget(child));
        return 0;
    });
}

// Per component the first operand's value unless the second's is greater,
// so a NaN in the second never wins.
vec2 maxOf(vec2 a, vec2 b) { return vec2(b.x > a.x ? b.x : a.x, b.y > a.y ? b.y : a.y); }
vec2 add(vec2 a, vec2 b) { return vec2(a.x + b.x, a.y + b.y); }
vec2 sub(vec2 a, vec2 b) { return vec2(a.x - b.x, a.y - b.y); }
vec2 twice(vec2 a) { return vec2(a.x * 2.0f, a.y * 2.0f); }

// Splits at every single blank; empty words are skipped, unknown ones
// reported with the layout's name.
template <typename A>
void parseWords(std::string_view text, const char* layoutName, A& attribs,
                const std::function<bool(A&, std::string_view)>& setFlag) {
    std::size_t start = 0;
    // The test is <= so that a text ending in a blank still ends cleanly: its last word is empty
    // and skipped. "hfill  vfill" with two blanks gives "hfill", an empty word and "vfill".
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        // An unknown word is only traced; the words after it still take effect.
        if (!word.empty() && !setFlag(attribs, word)) traceLine("{}: unknown layout attrib: '{}'", layoutName, word);
        start = end + 1;
    }
}

// The child's cached attributes when they are of class A, otherwise a fresh
// parse of its attribute text, stored in the cache.
template <typename A>
A& attribsOf(Widget& child) {
    // The exact class is the usual case and a cheap test; dynamic_cast
    // walks the class hierarchy.
    LayoutAttribs* cache = child.layoutAttribsCache();
    if (cache && typeid(*cache) == typeid(A)) return static_cast<A&>(*cache);
    if (auto* cached = dynamic_cast<A*>(cache)) return *cached;
    auto parsed = A::parse(child.layoutAttribs());
    // Taken before the move below: moving the unique_ptr leaves the object where it is, so the
    // reference stays good until the cache is replaced.
    A& result = *parsed;
    child.layoutAttribsCache(std::move(parsed));
    return result;
}

} // namespace

// ---- Layout

void Layout::minimize(IWidget& widget) { minimize(asWidget(widget)); }

void Layout::expand(IWidget& widget) { expand(asWidget(widget)); }

// An assignment is silently ignored when its name is unknown or when this layout has no such
// field.
void Layout::configure(const std::vector<PropAssign>& assignments) {
    for (const PropAssign& a : assignments) {
        if (a.name == "padding" && paddingField())
            *paddingField() = valueToVec2(a.value);
        else if (a.name == "spacing" && spacingField())
            *spacingField() = valueToFloat(a.value);
        else if (a.name == "attribs" && takesAttribs())
            setAttribs(a.value.asString());
    }
}

// ---- BinLayout

Widget* BinLayout::child(Widget& widget) {
    Widget* first = nullptr;
    widget.iterChildren([&](IWidget& c) {
        first = &asWidget(c);
        // Stops at the first child; the layout ignores the others.
        return 1;
    });
    return first;
}

// Without a child the size is the padding alone. Otherwise it is the child plus padding, raised to
// the user size: a 50 by 20 child with padding 4 and a user size of 0 by 40 gives 58 by 40.
void BinLayout::minimize(Widget& widget) {
    Widget* c = child(widget);
    if (!c) {
        widget.overrideSizeForFrame(twice(padding));
        return;
    }
    c->parentOffset(padding);
    c->overrideSizeForFrame(c->desiredSize());
    widget.overrideSizeForFrame(maxOf(add(c->overrideSizeForFrame(), twice(padding)), widget.userSize()));
}

void BinLayout::expand(Widget& widget) {
    if (Widget* c = child(widget)) {
        c->parentOffset(padding);
        // The child takes all the room inside the padding, whatever size it asked for.
        c->overrideSizeForFrame(sub(widget.overrideSizeForFrame(), twice(padding)));
    }
}

// ---- LayeredLayout

std::unique_ptr<LayeredLayout::Attribs> LayeredLayout::Attribs::parse(std::string_view text) {
    auto a = std::make_unique<Attribs>();
    parseWords<Attribs>(text, "LayeredLayout", *a, [](Attribs& at, std::string_view w) {
        // The assignment is also the return value, true, which tells parseWords that the word was
        // recognised.
        if (w == "hfill") return at.hfill = true;
        if (w == "vfill") return at.vfill = true;
        return false;
    });
    return a;
}

LayeredLayout::LayeredLayout() { setAttribs(""); }

void LayeredLayout::setAttribs(std::string_view text) { defaultAttribs = *Attribs::parse(text); }

void LayeredLayout::minimize(Widget& widget) {
    vec2 s = widget.userSize();
    forEachChild(widget, [&](Widget& c) {
        // Called only to fill the child's cache; the result is not needed until expand.
        attribsOf<Attribs>(c);
        c.overrideSizeForFrame(c.desiredSize());
        s = maxOf(s, c.overrideSizeForFrame());
    });
    widget.overrideSizeForFrame(s);
}

void LayeredLayout::expand(Widget& widget) {
    const vec2 w = widget.overrideSizeForFrame();
    forEachChild(widget, [&](Widget& c) {
        const Attribs& a = attribsOf<Attribs>(c);
        // A flag counts if either the child or the layout's defaults set it, so a child cannot
        // switch a default off.
        const bool fill[2] = {a.hfill || defaultAttribs.hfill, a.vfill || defaultAttribs.vfill};
        vec2 size = c.overrideSizeForFrame();
        vec2 offset;
        for (int i = 0; i < 2; ++i) {
            if (fill[i]) {
                offset[i] = 0.0f;
                size[i] = w[i];
            } else {
                // Centres on a whole pixel, rounding toward zero: 101 wide around 50 gives 25. A
                // child larger than the container gets a negative offset and sticks out on both
                // sides.
                offset[i] = std::trunc((w[i] - size[i]) / 2.0f);
            }
        }
        c.overrideSizeForFrame(size);
        c.parentOffset(offset);
    });
}

// ---- FreeLayout, GhostLayout

void FreeLayout::minimize(Widget& widget) {
    vec2 s(0.0f, 0.0f);
    // Only reads the children's minimum sizes; their own sizes and positions are left alone here.
    forEachChild(widget, [&](Widget& c) { s = maxOf(s, c.minSize()); });
    widget.overrideSizeForFrame(s);
}

void GhostLayout::minimize(Widget& widget) {
    forEachChild(widget, [&](Widget& c) { c.overrideSizeForFrame(c.desiredSize()); });
    // The children are sized but have no influence on the container.
    widget.overrideSizeForFrame(widget.userSize());
}

// ---- VFlowLayout

float VFlowLayout::place(Widget& widget, bool sizeChildren) {
    const float available = widget.overrideSizeForFrame().x - padding.x * 2.0f;
    float x = 0.0f, y = 0.0f, rowHeight = 0.0f;
    forEachChild(widget, [&](Widget& c) {
        if (sizeChildren) c.overrideSizeForFrame(c.desiredSize());
        const vec2 size = c.overrideSizeForFrame();
        // Also true for the first child of a row that is wider than the row.
        if (x + size.x > available) {
            // With 100 available, spacing 5 and children 60, 30 and 20 wide, the first two start
            // at x 0 and 65; the third would end at 120, so it starts a new row at the height of
            // the first row plus 5.
            y = y + rowHeight + spacing;
            x = 0.0f;
            rowHeight = 0.0f;
        }
        if (size.y > rowHeight) rowHeight = size.y;
        c.parentOffset(vec2(x + padding.x, y + padding.y));
        x = x + size.x + spacing;
    });
    return y + rowHeight;
}

void VFlowLayout::minimize(Widget& widget) {
    // Uses the width the widget already has, so that must be set before this call. Adding the
    // padding back below restores it, and the result is only ever raised from there by the user
    // and minimum sizes.
    const float available = widget.overrideSizeForFrame().x - padding.x * 2.0f;
    const float bottom = place(widget, true);
    vec2 s = add(vec2(available, bottom), twice(padding));
    s = maxOf(s, widget.userSize());
    s = maxOf(s, widget.minSize());
    widget.overrideSizeForFrame(s);
}

void VFlowLayout::expand(Widget& widget) { place(widget, false); }

// ---- BoxLayout

template <BoxAxis Axis>
std::unique_ptr<typename BoxLayout<Axis>::Attribs> BoxLayout<Axis>::Attribs::parse(std::string_view text) {
    auto a = std::make_unique<Attribs>();
    parseWords<Attribs>(text, "BoxLayout", *a, [](Attribs& at, std::string_view w) {
        if (w == "hfill") return at.hfill = true;
        if (w == "vfill") return at.vfill = true;
        if (w == "hexpand") return at.hexpand = true;
        if (w == "vexpand") return at.vexpand = true;
        return false;
    });
    return a;
}

template <BoxAxis Axis>
BoxLayout<Axis>::BoxLayout() {
    setAttribs("");
}

template <BoxAxis Axis>
void BoxLayout<Axis>::setAttribs(std::string_view text) {
    defaultAttribs = *Attribs::parse(text);
}

template <BoxAxis Axis>
void BoxLayout<Axis>::minimize(Widget& widget) {
    // M indexes the axis along which children are lined up, C the one across it; 0 is x and 1 is
    // y.
    constexpr int M = static_cast<int>(Axis), C = 1 - M;
    vec2 s(0.0f, 0.0f);
    forEachChild(widget, [&](Widget& c) {
        attribsOf<Attribs>(c);
        c.overrideSizeForFrame(c.desiredSize());
        if (c.overrideSizeForFrame()[C] > s[C]) s[C] = c.overrideSizeForFrame()[C];
    });
    float pos = 0.0f;
    int count = 0;
    forEachChild(widget, [&](Widget& c) {
        // Spacing goes between children only. Lengths 10, 20 and 30 with spacing 2 start at 0, 12
        // and 34 past the padding and end at 64.
        if (count != 0) pos += spacing;
        vec2 offset;
        offset[M] = padding[M] + pos;
        offset[C] = padding[C];
        c.parentOffset(offset);
        pos += c.desiredSize()[M];
        ++count;
    });
    s[M] = pos;
    // The user size is compared before the padding is added.
    s = maxOf(s, widget.userSize());
    // So a user size of 100 with padding 4 yields at least 108, while the minimum size below is
    // compared with the padding included.
    s = add(s, twice(padding));
    s = maxOf(s, widget.minSize());
    widget.overrideSizeForFrame(s);
}

template <BoxAxis Axis>
void BoxLayout<Axis>::expand(Widget& widget) {
    constexpr int M = static_cast<int>(Axis), C = 1 - M;
    struct Flags {
        bool expand, fill;
    };
    auto flagsOf = [&](Widget& c, int axis) {
        const Attribs& a = attribsOf<Attribs>(c);
        const Attribs& d = defaultAttribs;
        return axis == 0 ? Flags{a.hexpand || d.hexpand, a.hfill || d.hfill}
                         : Flags{a.vexpand || d.vexpand, a.vfill || d.vfill};
    };
    const vec2 w = widget.overrideSizeForFrame();
    float used = 0.0f;
    int n = 0, expanding = 0;
    forEachChild(widget, [&](Widget& c) {
        used += c.overrideSizeForFrame()[M];
        ++n;
        if (flagsOf(c, M).expand) ++expanding;
    });
    // Nothing to place, and the spacing term below assumes at least one child.
    if (n == 0) return;
    // Negative when the container is smaller than its contents need; the expanding children then
    // shrink by it.
    const float free = w[M] - used - padding[M] * 2.0f - spacing * static_cast<float>(n - 1);
    // Each expanding child gets floor(free / e); the fractions are carried
    // from child to child as whole pixels, and the last expanding child takes
    // what is left, so the extras add up to exactly `free`.
    const float share = expanding > 0 ? free / static_cast<float>(expanding) : 0.0f;
    const float whole = std::floor(share);
    // With free 10 and four expanding children, share is 2.5 and whole is 2. The extras come out
    // as 2, 3, 2 and, for the last, 10 - 7 = 3.
    float carry = 0.0f, handedOut = 0.0f;
    int expandersSeen = 0;
    const float crossAvailable = w[C] - padding[C] * 2.0f;
    float pos = padding[M];
    forEachChild(widget, [&](Widget& c) {
        vec2 size = c.overrideSizeForFrame();
        // Starts from the offset minimize stored, because the cross component is kept when the
        // child does not expand across.
        vec2 offset = c.parentOffset();
        const Flags mainFlags = flagsOf(c, M), crossFlags = flagsOf(c, C);
        // The slot is the stretch of the main axis reserved for the child, which may be longer
        // than the child itself.
        float slot = size[M];
        if (mainFlags.expand) {
            float extra;
            if (++expandersSeen == expanding) {
                extra = free - handedOut;
            } else {
                extra = whole;
                carry += share - whole;
                if (carry >= 1.0f) {
                    extra += 1.0f;
                    carry -= 1.0f;
                }
            }
            handedOut += extra;
            slot += extra;
        }
        // Expand with fill stretches the child over its slot, expand alone centres it there, and
        // fill without expand has no effect on either axis.
        if (mainFlags.expand && mainFlags.fill) {
            offset[M] = pos;
            size[M] = slot;
        } else if (mainFlags.expand) {
            // The sum is truncated, not just the centring part: pos 4, slot 31 and size 20 give
            // 9.5, so 9.
            offset[M] = std::trunc(pos + (slot - size[M]) / 2.0f);
        } else {
            offset[M] = pos;
        }
        if (crossFlags.expand && crossFlags.fill) {
            offset[C] = padding[C];
            size[C] = crossAvailable;
        } else if (crossFlags.expand) {
            offset[C] = padding[C] + std::trunc((crossAvailable - size[C]) / 2.0f);
        }
        c.overrideSizeForFrame(size);
        c.parentOffset(offset);
        // Advances by the slot, not the child's size, so a centred child keeps its free room on
        // both sides.
        pos = pos + slot + spacing;
    });
}

// The member templates are defined in this source file, so both axes are instantiated here for
// other files to link against.
template class BoxLayout<BoxAxis::Horizontal>;
template class BoxLayout<BoxAxis::Vertical>;

// ---- factory

std::map<std::string, LayoutCreator, std::less<>>& layoutFactories() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static std::map<std::string, LayoutCreator, std::less<>> factories;
    return factories;
}

void registerLayouts() {
    auto& f = layoutFactories();
    // Starts from an empty map, so a repeated call drops creators added in between and leaves just
    // the names below.
    f.clear();
    f["Bin"] = [] { return std::make_unique<BinLayout>(); };
    f["VBox"] = [] { return std::make_unique<VBoxLayout>(); };
    f["HBox"] = [] { return std::make_unique<HBoxLayout>(); };
    f["Layered"] = [] { return std::make_unique<LayeredLayout>(); };
    f["Free"] = [] { return std::make_unique<FreeLayout>(); };
    f["Ghost"] = [] { return std::make_unique<GhostLayout>(); };
    f["VFlow"] = [] { return std::make_unique<VFlowLayout>(); };
}

// After this createLayout throws for every name until creators are registered again.
void resetLayoutFactories() { layoutFactories().clear(); }

std::unique_ptr<ILayout> createLayout(std::string_view name, std::string_view requestedBy) {
    const auto& f = layoutFactories();
    // The map's transparent comparator allows a lookup by string_view without building a string.
    const auto it = f.find(name);
    if (it != f.end()) return it->second();
    std::string known;
    // Map order makes the list of names in the error message sorted.
    for (const auto& [n, creator] : f) known += (known.empty() ? "" : ", ") + n;
    if (requestedBy.empty()) throwWendelException("Unknown layout '{}'; known layouts: {}", name, known);
    throwWendelException("Unknown layout '{}' asked for by {}; known layouts: {}", name, requestedBy, known);
}

} // namespace zq::wendel
