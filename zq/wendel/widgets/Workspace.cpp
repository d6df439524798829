/*
 * Keeps child widgets in a sequence of places whose order is the stacking order, walked from the
 * back for iteration and from the front for a mouse press. A child's place number exists twice, as
 * its position in children_ and in the Attribs record on the child, so code that moves children
 * must update both. Removal empties a place without shrinking the sequence, and the record left on
 * the child lets addChild find that place again.
 */
#include "zq/wendel/widgets/Workspace.hpp"

#include <algorithm>

#include "zq/wendel/Layout.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

Workspace::Workspace() {
    layout(std::make_unique<GhostLayout>());
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
}

Workspace::~Workspace() {
    // The parent check spares a child that has been given another parent in the meantime.
    for (const Place& place : children_)
        if (place.widget && place.widget->parent() == this) place.widget->parent(nullptr);
}

int Workspace::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = Widget::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

Workspace::Attribs* Workspace::attribsOf(IWidget& child) const {
    Widget* widget = child.asBaseWidget();
    return widget ? dynamic_cast<Attribs*>(widget->layoutAttribsCache()) : nullptr;
}

int Workspace::placeOf(IWidget& widget) const {
    // The record is only a shortcut, used when the place it names really holds this widget. A
    // removed child's record can still show this owner and its old index, but the emptied place
    // fails the last test.
    const Attribs* a = attribsOf(widget);
    if (a && a->owner == this && a->index >= 0 && static_cast<std::size_t>(a->index) < children_.size() &&
        children_[static_cast<std::size_t>(a->index)].widget.get() == &widget)
        return a->index;
    // The record may have been dropped (new attribute text clears the cache).
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].widget.get() == &widget) return static_cast<int>(i);
    return -1;
}

bool Workspace::reusable(int index) const {
    const Place& place = children_[static_cast<std::size_t>(index)];
    if (place.widget) return false;
    // While the former occupant lives, its record decides: this owner and index 2 keep place 2
    // reserved, whereas a dropped record, another owner or another index frees it.
    const std::shared_ptr<IWidget> former = place.former.lock();
    if (!former) return true;
    const Attribs* a = attribsOf(*former);
    return !a || a->owner != this || a->index != index;
}

int Workspace::freePlace() {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (reusable(static_cast<int>(i))) return static_cast<int>(i);
    children_.emplace_back();
    return static_cast<int>(children_.size() - 1);
}

void Workspace::bringToFront(IWidget& child) {
    const int index = placeOf(child);
    if (index < 0) return;
    const auto from = children_.begin() + index;
    // Rotating by one keeps the order of the others: A B C D with index 1 becomes A C D B. Places
    // before the index do not move, so only the records from there on are rewritten.
    std::rotate(from, from + 1, children_.end());
    for (std::size_t i = static_cast<std::size_t>(index); i < children_.size(); ++i)
        if (children_[i].widget)
            if (Attribs* a = attribsOf(*children_[i].widget); a && a->owner == this) a->index = static_cast<int>(i);
}

EventHandling Workspace::handleMouseButton(MouseButtonEvent& event) {
    if (!event.firstPass || !event.down || event.button() != 1) return EventHandling::Continue;
    const vec2 point = globalOffset() + event.pos;
    // Counting down meets the front-most child first, and the test before the decrement keeps the
    // unsigned index from being used below 0. Only the first hit is raised, not the children it
    // covers.
    for (std::size_t i = children_.size(); i-- > 0;) {
        const std::shared_ptr<IWidget> child = children_[i].widget;
        if (child && child->containsGlobal(point)) {
            bringToFront(*child);
            break;
        }
    }
    return EventHandling::Continue;
}

Workspace& Workspace::spawnSpacing(vec2 spacing) {
    spawnSpacing_ = spacing;
    return *this;
}

Workspace& Workspace::infinite(bool infinite) {
    infinite_ = infinite;
    return *this;
}

int Workspace::iterChildren(const ChildCallback& callback) {
    // By index: a callback may change the sequence. A child removed
    // meanwhile is kept alive until the outermost walk ends.
    struct Walk {
        Workspace& workspace;
        explicit Walk(Workspace& w) : workspace(w) { ++workspace.walks_; }
        // The destructor also runs on an early return or an exception, so the count stays right
        // and retired_ is cleared only when no walk is left that could still be using a removed
        // child.
        ~Walk() {
            if (--workspace.walks_ == 0) workspace.retired_.clear();
        }
    } walk(*this);
    for (std::size_t i = 0; i < children_.size(); ++i) {
        IWidget* child = children_[i].widget.get();
        if (!child || !child->widgetEnabled()) continue;
        if (int result = callback(*child)) return result;
    }
    return 0;
}

void Workspace::retire(std::shared_ptr<IWidget>& child) {
    if (walks_ > 0) retired_.push_back(child);
}

IWidget& Workspace::removeChildren() {
    Widget::removeChildren();
    for (Place& place : children_) {
        if (!place.widget) continue;
        place.widget->parent(nullptr);
        // The weak reference has to be taken before the reset below, while the place still owns
        // the child.
        place.former = place.widget;
        retire(place.widget);
        place.widget.reset();
    }
    return *this;
}

IWidget& Workspace::removeChild(IWidget& child) {
    const int index = placeOf(child);
    if (index < 0) return *this;
    Place& place = children_[static_cast<std::size_t>(index)];
    place.widget->parent(nullptr);
    place.former = place.widget;
    retire(place.widget);
    place.widget.reset();
    return *this;
}

IWidget& Workspace::addChild(std::shared_ptr<IWidget> child) {
    if (!child) throwWendelException("addChild: no widget given to this {} ({})", widgetTypeName(), fullClassName());
    Widget* widget = child->asBaseWidget();
    if (!widget) throwWendelException("addChild: a {} takes only widgets derived from Widget", widgetTypeName());
    if (placeOf(*child) >= 0) return *this; // already a child: it keeps its place
    Attribs* a = attribsOf(*child);
    // A record from another workspace is dropped because its index counts the places there; the
    // widget is then handled like one without a record.
    if (a && a->owner != this) {
        widget->layoutAttribsCache(nullptr);
        a = nullptr;
    }
    int index = 0;
    if (!a) {
        index = freePlace();
        auto record = std::make_unique<Attribs>(this, index);
        a = record.get();
        widget->layoutAttribsCache(std::move(record));
    } else {
        index = a->index;
        if (index < 0) {
            index = freePlace();
        } else if (static_cast<std::size_t>(index) >= children_.size()) {
            // A record may name a place past the end: index 5 with three places grows the sequence
            // to six, the added ones before it staying empty.
            children_.resize(static_cast<std::size_t>(index) + 1);
        } else if (children_[static_cast<std::size_t>(index)].widget) {
            index = freePlace();
        }
    }
    child->parent(this);
    a->index = index;
    // The reference is taken only now because freePlace and resize may reallocate children_. The
    // parent is set earlier because the move below leaves child null.
    Place& place = children_[static_cast<std::size_t>(index)];
    place.former.reset();
    place.widget = std::move(child);
    return *this;
}

bool Workspace::containsGlobal(vec2 point) const { return infinite_ || Widget::containsGlobal(point); }

std::vector<IWidget*> Workspace::places() const {
    std::vector<IWidget*> out;
    out.reserve(children_.size());
    for (const Place& place : children_) out.push_back(place.widget.get());
    return out;
}

std::vector<Property>& Workspace::properties() {
    static std::vector<Property> list;
    return list;
}

void initWorkspace() {
    // Assigning replaces the whole list, so a repeated call does not add the properties twice.
    Workspace::properties() = {
        plainProperty<Workspace, vec2>(
            "spawnSpacing", [](Workspace& w) { return w.spawnSpacing(); },
            [](Workspace& w, const vec2& v) { w.spawnSpacing(v); }),
        plainProperty<Workspace, bool>(
            "infinite", [](Workspace& w) { return w.infinite(); }, [](Workspace& w, const bool& v) { w.infinite(v); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<Workspace>("Workspace"); });
}

} // namespace zq::wendel::widgets
