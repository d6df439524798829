/*
 * Resolves a group of radio buttons without storing a member list: a click on a grouped member
 * takes a stamp from one process-wide counter, and a pass of resolveGroup over the members selects
 * the highest stamp. A click therefore changes only stamp_, and selected_ follows at the next
 * pass. handleRender turns the selected state into styles before the group renders.
 */
#include "zq/wendel/widgets/XCheck.hpp"

#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/widgets/Button.hpp"
#include "zq/wendel/widgets/TickBox.hpp"

namespace zq::wendel::widgets {
namespace {

std::uint64_t& clickCounter() {
    static std::uint64_t counter = 0;
    return counter;
}

} // namespace

// Stamps already given out stay, so after a reset the next click gets 2 and loses to a member
// still holding 5.
void resetXCheckClickCounter() { clickCounter() = 0; }

XCheck::XCheck() {
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
    addHandler<MouseEnterEvent>([this](MouseEnterEvent& e) { return handleMouseEnter(e); });
    addHandler<MouseLeaveEvent>([this](MouseLeaveEvent& e) { return handleMouseLeave(e); });
}

int XCheck::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

EventHandling XCheck::handleRender(RenderEvent& event) {
    // Done at each render, so a hover style switched on by the mouse over a selected member is
    // taken off again before drawing.
    if (selected_) disableStyle("hover");
    switchActiveStyle(*this, selected_, activeShown_);
    return CustomWidgetT<Group>::handleRender(event);
}

bool XCheck::takeClick() {
    if (!grouped_) return false;
    std::uint64_t& counter = clickCounter();
    // The step of 2 from zero leaves out stamp 1: the first click gives 2, the next 3.
    counter += counter == 0 ? 2 : 1;
    stamp_ = static_cast<std::uint32_t>(counter);
    return true;
}

void XCheck::select(std::uint64_t s) {
    stamp_ = static_cast<std::uint32_t>(s);
    selected_ = true;
}

XCheck& XCheck::resolveGroup(SelectionGroup& group) {
    grouped_ = true;
    // With stamps 0, 0, 0 none is below the best, so each member takes over from the one before
    // and the last ends up selected; with 3, 2, 0 the first keeps the selection.
    if (static_cast<std::uint64_t>(stamp_) < group.bestStamp) {
        deselect();
    } else {
        if (group.best) group.best->deselect();
        group.bestStamp = stamp_;
        group.best = this;
        group.bestIndex = group.count;
        select(stamp_);
    }
    ++group.count;
    return *this;
}

EventHandling XCheck::handleClick(ClickEvent&) {
    takeClick();
    return EventHandling::Stop;
}

EventHandling XCheck::handleMouseEnter(MouseEnterEvent&) {
    enableStyle("hover");
    return EventHandling::Stop;
}

EventHandling XCheck::handleMouseLeave(MouseLeaveEvent&) {
    disableStyle("hover");
    return EventHandling::Stop;
}

XCheck& XCheck::selected(bool value) {
    selected_ = value;
    return *this;
}

std::string XCheck::text() const {
    if (!textGetter) throwUnboundProperty(*this, "text");
    return textGetter();
}

XCheck& XCheck::text(const std::string& value) {
    if (!textSetter) throwUnboundProperty(*this, "text");
    textSetter(value);
    return *this;
}

std::vector<Property>& XCheck::properties() {
    static std::vector<Property> list;
    return list;
}

void initXCheck() {
    XCheck::properties() = {
        plainProperty<XCheck, bool>(
            "selected", [](XCheck& x) { return x.selected(); }, [](XCheck& x, const bool& v) { x.selected(v); }),
        delegateProperty<XCheck, std::string>("text", &XCheck::textGetter, &XCheck::textSetter),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<XCheck>("XCheck"); });
}

} // namespace zq::wendel::widgets
