/*
 * Delivers events through a widget subtree in two passes, before and after the children, and lets
 * the layout, offset, render and time handlers each pick the pass they need. Sizes and offsets
 * settled by the layout broadcasts are what rendering and hit tests read later. State styles are
 * switched on a stack, time broadcasts only add up pending seconds, and the blend is worked out
 * when currentStyle is next asked for. Named sub-widgets are reached by dotted paths, which
 * property lookup shares.
 */
#include "zq/wendel/Widget.hpp"

#include "zq/utils/Meta.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/Style.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetProp.hpp"

namespace zq::wendel {

namespace {

// The part before the first '.', and the rest (empty without a dot).
std::pair<std::string_view, std::string_view> splitFirst(std::string_view path) {
    // "a.b.c" gives "a" and "b.c". Both parts are views into the caller's text.
    const auto dot = path.find('.');
    if (dot == std::string_view::npos) return {path, {}};
    return {path.substr(0, dot), path.substr(dot + 1)};
}

} // namespace

Widget::Widget() : shape_(std::make_unique<Rectangle>()) {
    // The lambdas call the virtual handlers at delivery time, so they reach
    // the most derived override even though they are registered here.
    addHandler<MinimizeLayoutEvent>([this](MinimizeLayoutEvent& e) { return handleMinimizeLayout(e); });
    addHandler<ExpandLayoutEvent>([this](ExpandLayoutEvent& e) { return handleExpandLayout(e); });
    addHandler<CalcOffsetsEvent>([this](CalcOffsetsEvent& e) { return handleCalcOffsets(e); });
    addHandler<RenderEvent>([this](RenderEvent& e) { return handleRender(e); });
    addHandler<TimeUpdateEvent>([this](TimeUpdateEvent& e) { return handleTimeUpdate(e); });
}

Widget::~Widget() = default;

int Widget::iterExportedProperties(const std::function<int(const Property&)>&) { return 0; }

// Both lookups and the type check come before the first write, so a binding that throws leaves the
// target as it was. The accessors the source returns for an empty std::any are handed to the
// target; a read-only target gets only the getter.
void Widget::bindProperty(std::string_view name, IPropertySupport& source, std::string_view sourceName) {
    const Property* target = nullptr;
    IPropertySupport* targetOwner = nullptr;
    if (!findProperty(name, target, targetOwner))
        throwWendelException("bindProperty: no property '{}' in a {}", name, fullClassName());
    const Property* from = nullptr;
    IPropertySupport* fromOwner = nullptr;
    if (!source.findProperty(sourceName, from, fromOwner))
        throwWendelException("bindProperty: no property '{}' to bind '{}' to", sourceName, name);
    if (!(target->type == from->type)) {
        const auto* sourceWidget = dynamic_cast<const Widget*>(&source);
        throwWendelException("Cannot bind property '{}' ({}) of a {} to property '{}' ({}) of a {}", name,
                             target->type.name, fullClassName(), sourceName, from->type.name,
                             sourceWidget ? sourceWidget->fullClassName() : std::string("property owner"));
    }
    target->getterAccess(*targetOwner, from->getterAccess(*fromOwner, std::any()));
    if (!target->readOnly) target->setterAccess(*targetOwner, from->setterAccess(*fromOwner, std::any()));
}

// For "box.text" the sub-widget "box" is asked for "text", so owner becomes the widget that really
// holds the property, not the one the search began at. When nothing matches here, the two output
// arguments stay untouched.
bool Widget::findProperty(std::string_view path, const Property*& property, IPropertySupport*& owner) {
    if (path.find('.') != std::string_view::npos) {
        const auto [head, rest] = splitFirst(path);
        IWidget* sub = getSub(head);
        return sub != nullptr && sub->findProperty(rest, property, owner);
    }
    const Property* found = nullptr;
    // The record's address is kept after the walk, so overrides of iterExportedProperties must
    // pass records that outlive the call, not temporaries.
    iterExportedProperties([&](const Property& p) {
        if (p.name != path) return 0;
        found = &p;
        return 1;
    });
    if (!found) return false;
    property = found;
    owner = this;
    return true;
}

// The whole text is parsed before the first assignment, so a parse that throws changes nothing. An
// assignment that throws leaves the earlier ones in place.
Widget& Widget::applyConfig(std::string_view text) {
    const WidgetBody body = parseWidgetBody(text);
    IWidget* target = getSub("");
    for (const PropAssign& assign : body.props) handleWidgetPropAssign(*this, target, assign);
    return *this;
}

// "zq.wendel.Widget.Dummy" gives "Dummy". Without a dot rfind returns npos, and npos + 1 wraps to
// 0, so the whole name is kept.
std::string Widget::widgetTypeName() const {
    const std::string name = fullClassName();
    return name.substr(name.rfind('.') + 1);
}

IWidget& Widget::widgetEnabled(bool enabled) {
    enabled_ = enabled;
    return *this;
}

Widget& Widget::widgetVisible(bool visible) {
    visible_ = visible;
    return *this;
}

// Stores a non-owning link and nothing more; the parent's child list is not touched.
IWidget& Widget::parent(IWidget* parent) {
    parent_ = parent;
    return *this;
}

int Widget::iterChildren(const ChildCallback&) { return 0; }

Widget& Widget::onFrameEnd() {
    initialized_ = true;
    return *this;
}

// A null entry counts as missing. The part found is asked for its own getSub(""), so a composite
// can answer with an inner widget instead of itself.
IWidget* Widget::getSubWidget(std::string_view name) {
    if (name.empty() || name == "this") return this;
    const auto it = subWidgets_.find(name);
    if (it == subWidgets_.end() || !it->second) return nullptr;
    return it->second->getSub("");
}

// A second widget under the same name replaces the first. The sub-widget's parent is not set here.
IWidget& Widget::addSub(std::shared_ptr<IWidget> widget, std::string_view name) {
    subWidgets_.insert_or_assign(std::string(name), std::move(widget));
    return *this;
}

// "box.title" finds "box" here and asks it for "title"; a missing step gives null. Each single
// name goes through the virtual getSubWidget, so overriding that changes dotted lookups as well.
IWidget* Widget::getSub(std::string_view path) {
    if (path.empty()) return getSubWidget("");
    const auto [head, rest] = splitFirst(path);
    if (path.find('.') == std::string_view::npos) return getSubWidget(path);
    IWidget* sub = getSubWidget(head);
    return sub ? sub->getSub(rest) : nullptr;
}

IWidget& Widget::removeChildren() {
    removeTreeChildren();
    return *this;
}

IWidget& Widget::removeChild(IWidget&) {
    throwWendelException("{} ({}) has no child list: it has no children to remove", widgetTypeName(), fullClassName());
}

IWidget& Widget::addChild(std::shared_ptr<IWidget>) {
    throwWendelException("{} ({}) has no child list: it cannot take children", widgetTypeName(), fullClassName());
}

// The named sub-widgets themselves stay registered; only their children are removed.
void Widget::removeTreeChildren() {
    for (auto& [name, sub] : subWidgets_)
        if (sub) sub->removeChildren();
}

// Compares addresses among direct children only; deeper descendants are not found.
bool Widget::hasChild(IWidget& child) {
    return iterChildren([&](IWidget& c) { return &c == &child ? 1 : 0; }) != 0;
}

std::string Widget::dumpTree(std::string_view indent) const {
    std::string text = zq::utils::format("{}{} o{} s{}", indent, fullClassName(), parentOffset_, frameSize_);
    const std::string childIndent = std::string(indent) + "  ";
    // Walking children does not change the widget; iterChildren is not const
    // because callbacks may act on the children.
    const_cast<Widget*>(this)->iterChildren([&](IWidget& child) {
        text += '\n';
        if (auto* w = dynamic_cast<Widget*>(&child))
            text += w->dumpTree(childIndent);
        else
            text += childIndent;
        return 0;
    });
    return text;
}

// Null is allowed: draw then paints nothing and containsGlobal falls back to the frame rectangle.
IWidget& Widget::shape(std::unique_ptr<Shape> shape) {
    shape_ = std::move(shape);
    return *this;
}

// The new size is stored before onSizeChanged runs, so an override reads the new value. A NaN
// differs from itself and therefore counts as a change each time.
IWidget& Widget::overrideSizeForFrame(vec2 size) {
    const bool changed = size.x != frameSize_.x || size.y != frameSize_.y;
    frameSize_ = size;
    if (changed) onSizeChanged();
    return *this;
}

IWidget& Widget::userSize(vec2 size) {
    userSize_ = size;
    return *this;
}

IWidget& Widget::parentOffset(vec2 offset) {
    parentOffset_ = offset;
    return *this;
}

IWidget& Widget::globalOffset(vec2 offset) {
    globalOffset_ = offset;
    return *this;
}

// A user size of (50, 10) with a minimum of (20, 30) gives (50, 30).
vec2 Widget::desiredSize() {
    const vec2 least = minSize();
    // "Not below" also holds when either is NaN.
    return vec2(userSize_.x < least.x ? least.x : userSize_.x, userSize_.y < least.y ? least.y : userSize_.y);
}

// Without a shape the right and bottom edges are excluded: at width 100, x = 0 is inside and x =
// 100 is not, so neighbours do not both claim a shared edge.
bool Widget::containsGlobal(vec2 point) const {
    const vec2 local(point.x - globalOffset_.x, point.y - globalOffset_.y);
    if (shape_) return shape_->contains(frameSize_, local);
    return local.x >= 0.0f && local.x < frameSize_.x && local.y >= 0.0f && local.y < frameSize_.y;
}

IWidget& Widget::layout(std::unique_ptr<ILayout> layout) {
    layout_ = std::move(layout);
    return *this;
}

IWidget& Widget::layoutAttribs(std::string attribs) {
    layoutAttribsCache_.reset();
    layoutAttribs_ = std::move(attribs);
    return *this;
}

// Works in the second pass, when the children have already been minimized and their sizes can be
// used.
EventHandling Widget::handleMinimizeLayout(MinimizeLayoutEvent& event) {
    if (!event.firstPass && layout_) layout_->minimize(*this);
    return EventHandling::Continue;
}

// Works in the first pass, so this widget's layout runs before the children expand their own.
EventHandling Widget::handleExpandLayout(ExpandLayoutEvent& event) {
    if (event.firstPass && layout_) layout_->expand(*this);
    return EventHandling::Continue;
}

// The first pass runs parents before children, so the parent's global offset is already current. A
// parent at (100, 50) and an offset of (10, 5) give (110, 55). A widget without a parent is placed
// at the origin whatever its parentOffset_ says.
EventHandling Widget::handleCalcOffsets(CalcOffsetsEvent& event) {
    if (event.firstPass) {
        if (const IWidget* p = parent()) {
            const vec2 base = p->globalOffset();
            globalOffset_ = vec2(base.x + parentOffset_.x, base.y + parentOffset_.y);
        } else {
            globalOffset_ = vec2(0.0f, 0.0f);
        }
    }
    return EventHandling::Continue;
}

// Stop in the first pass makes handleEventInTree skip the children and the second pass, so an
// invisible widget hides its subtree and needs no popClip, having pushed nothing.
EventHandling Widget::handleRender(RenderEvent& event) {
    if (!widgetVisible()) return EventHandling::Stop;
    if (!event.renderer) throwWendelException("A RenderEvent reached a {} without a renderer", fullClassName());
    GuiRenderer& r = *event.renderer;
    if (event.firstPass) {
        r.pushClip();
        r.intersectClip(clipRect());
    }
    // The comparison is true in exactly one of the two passes, so the widget is drawn once, under
    // or over its children. A culled widget does not ask for its style here; its pending style
    // time keeps adding up until it is needed.
    if (!r.isCulled(globalOffset_, frameSize_) && drawsBeforeChildren() == event.firstPass) {
        r.setStyle(&currentStyle());
        r.setOffset(globalOffset_);
        if (!r.drawWidget(*this)) draw(r);
    }
    // Popped only after the children were drawn, so the clip covers the whole subtree and each
    // push has its pop.
    if (!event.firstPass) r.popClip();
    return EventHandling::Continue;
}

EventHandling Widget::handleTimeUpdate(TimeUpdateEvent& event) {
    // Acting in one pass only keeps the delta from being counted twice.
    if (!event.firstPass) advanceStyleTime(event.delta);
    return EventHandling::Continue;
}

void Widget::draw(GuiRenderer& renderer) {
    if (!shape_) return;
    renderer.resetState();
    renderer.drawShape(*shape_, frameSize_);
}

void Widget::addHandler(const EventClass& cls, Handler handler) {
    handlers_[&cls].push_back(std::make_shared<const Handler>(std::move(handler)));
}

// The walk goes from the event's own class towards its bases, and the first class with handlers
// takes the event alone: handlers for a base do not run as well. Stop does not cut the list short;
// the remaining handlers still run, including those added to the same list meanwhile.
EventHandling Widget::handleEvent(Event& event) {
    for (const EventClass* cls = &event.eventClass(); cls; cls = cls->base) {
        const auto it = handlers_.find(cls);
        if (it == handlers_.end()) continue;
        // A handler may add handlers, which can grow this list or rehash the
        // table: hold the list by reference (stable across a rehash) and
        // index it. Handlers are never removed and each lives in its own
        // allocation, so the one being called stays put while the list moves.
        const auto& list = it->second;
        bool stop = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Handler& handler = *list[i];
            if (handler(event) == EventHandling::Stop) stop = true;
        }
        return stop ? EventHandling::Stop : EventHandling::Continue;
    }
    return EventHandling::Continue;
}

// Stop from this widget's first pass ends the delivery before the children. Stop from a child is
// only reported upwards: its siblings and this widget's second pass still get the event.
EventHandling Widget::handleEventInTree(Event& event) {
    event.setSecondPass(false);
    if (handleEvent(event) == EventHandling::Stop) return EventHandling::Stop;
    bool childStopped = false;
    iterChildren([&](IWidget& child) {
        // The previous child may have left the event in its second pass.
        event.setSecondPass(false);
        if (child.handleEventInTree(event) == EventHandling::Stop) childStopped = true;
        return 0;
    });
    event.setSecondPass(true);
    const bool stopped = handleEvent(event) == EventHandling::Stop;
    return stopped || childStopped ? EventHandling::Stop : EventHandling::Continue;
}

// ---- state styles

void Widget::enableSubStyle(std::string_view name) {
    // Reaches the named sub-widgets, not the children that iterChildren walks.
    for (auto& [subName, sub] : subWidgets_)
        if (sub) sub->enableStyle(name);
}

void Widget::disableSubStyle(std::string_view name) {
    for (auto& [subName, sub] : subWidgets_)
        if (sub) sub->disableStyle(name);
}

// The Style object is created once and then rewritten in place, so the reference stays valid while
// the widget lives, but its contents change with later updates.
const Style& Widget::currentStyle() {
    if (!styleUpToDate()) updateStyle();
    return *blendedStyle_;
}

Style& Widget::currentStyleForWriting() {
    currentStyle();
    return *blendedStyle_;
}

// Once a blend exists, only pending time makes it stale. Enabling or disabling a style adds none,
// so the switch shows at the first update after time has advanced.
bool Widget::styleUpToDate() const { return blendedStyle_ && pendingStyleTime_ == 0.0f; }

void Widget::advanceStyleTime(float dt) {
    // Zero, negative and NaN steps are ignored, so pending time never runs backwards.
    if (dt > 0.0f) pendingStyleTime_ += dt;
}

// Stack entries hold the style, not its name, so registering another style under the name leaves
// entries already on the stack unchanged.
IWidget& Widget::registerStyle(std::string_view name, std::shared_ptr<Style> style) {
    registeredStyles_.insert_or_assign(std::string(name), std::move(style));
    return *this;
}

// Entries are matched by style pointer, so two names registered for one style share an entry.
bool Widget::findStyleStatus(std::string_view name, TStyle*& entry) {
    const auto it = registeredStyles_.find(name);
    if (it == registeredStyles_.end()) return false;
    for (TStyle& s : styleStack_) {
        if (s.style == it->second && s.status != StyleStatus::Deactivating) {
            entry = &s;
            return true;
        }
    }
    return false;
}

// A style already on the stack restarts its activation instead of being added twice. One that is
// fading out is not found, so a new entry goes on top while the old one finishes. An unregistered
// name changes nothing here, though the sub-widgets were still asked.
IWidget& Widget::enableStyle(std::string_view name) {
    enableSubStyle(name);
    TStyle* entry = nullptr;
    if (findStyleStatus(name, entry)) {
        entry->time = 0.0f;
        entry->status = StyleStatus::Activating;
    } else if (const auto it = registeredStyles_.find(name); it != registeredStyles_.end()) {
        styleStack_.push_back(TStyle{it->second, 0.0f, StyleStatus::Activating});
    }
    return *this;
}

// The entry stays on the stack to fade out; stepStyleStatus removes it when its deactivation time
// is over. Disabling it again meanwhile does not restart the fade.
IWidget& Widget::disableStyle(std::string_view name) {
    disableSubStyle(name);
    TStyle* entry = nullptr;
    if (findStyleStatus(name, entry)) {
        entry->time = 0.0f;
        entry->status = StyleStatus::Deactivating;
    }
    return *this;
}

// Stepping comes first so that the weights use the new times. Entries are blended in stack order
// onto the previous result, which is cleared only when a style was removed.
void Widget::updateStyle() {
    if (!blendedStyle_) blendedStyle_ = std::make_shared<Style>();
    stepStyleStatus();
    for (const TStyle& entry : styleStack_) {
        const Style& s = *entry.style;
        float weight = 1.0f;
        switch (entry.status) {
        case StyleStatus::Active: weight = 1.0f; break;
        // With an activation of 0.2 s, 0.05 s gives a weight of 0.25; a deactivation of the same
        // length gives 0.75 at that time. The zero tests avoid dividing by zero.
        case StyleStatus::Activating: weight = s.activation == 0.0f ? 1.0f : entry.time / s.activation; break;
        case StyleStatus::Deactivating:
            weight = s.deactivation == 0.0f ? 0.0f : 1.0f - entry.time / s.deactivation;
            break;
        case StyleStatus::Removed: continue;
        }
        blendStyle(s, weight);
    }
}

void Widget::stepStyleStatus() {
    bool removed = false;
    for (TStyle& entry : styleStack_) {
        entry.time += pendingStyleTime_;
        if (entry.status == StyleStatus::Activating && entry.time >= entry.style->activation) {
            entry.status = StyleStatus::Active;
            entry.time = 0.0f;
        } else if (entry.status == StyleStatus::Deactivating && entry.time >= entry.style->deactivation) {
            entry.status = StyleStatus::Removed;
            removed = true;
        }
    }
    // Erasing waits until the loop is done, since it would invalidate the loop's iterators.
    if (removed) compactStyles();
    pendingStyleTime_ = 0.0f;
}

// Blending has no undo, so the removed style's values go only by starting from a default Style;
// updateStyle then blends the remaining entries onto it.
void Widget::compactStyles() {
    resetBlendedStyle();
    std::erase_if(styleStack_, [](const TStyle& s) { return s.status == StyleStatus::Removed; });
}

void Widget::resetBlendedStyle() {
    if (blendedStyle_) *blendedStyle_ = Style();
}

// updateStyle must have created blendedStyle_ before this is called.
void Widget::blendStyle(const Style& style, float weight) { blendStyleGroups(*blendedStyle_, style, weight); }

} // namespace zq::wendel
