/*
 * Turns pointer positions into a picked index and a highlighted item, in two stages. The mouse
 * handlers just store positions relative to the picker, and the second expand pass resolves them
 * against the items' offsets. The stored click is kept after that pass, so each later second pass
 * tests it again until resetPick() clears it. NaN marks a position as unset.
 */
#include "zq/wendel/widgets/Picker.hpp"

#include <cmath>
#include <limits>

#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
const vec2 unset(nan, nan);

bool isSet(vec2 v) { return !std::isnan(v.x) && !std::isnan(v.y); }

// Lays a highlight out anew after its size and place changed.
void relayout(IWidget& widget) {
    // The order matters: sizes are settled by minimize and expand before the offsets pass places
    // anything by them.
    MinimizeLayoutEvent minimize;
    widget.handleEventInTree(minimize);
    ExpandLayoutEvent expand;
    widget.handleEventInTree(expand);
    CalcOffsetsEvent offsets;
    widget.handleEventInTree(offsets);
}

} // namespace

Picker::Picker() : clickPos_(unset), hoverPos_(unset) {
    addHandler<ClickEvent>([this](ClickEvent& e) { return handleClick(e); });
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    addHandler<MouseMoveEvent>([this](MouseMoveEvent& e) { return handleMouseMove(e); });
    addHandler<MouseLeaveEvent>([this](MouseLeaveEvent& e) { return handleMouseLeave(e); });
}

int Picker::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

void Picker::afterConstruction() {
    CustomWidgetT<Group>::afterConstruction();
    // The three stay exported: the items are given through "children".
    definitionPart<IWidget>(*this, subWidgets_, "children", "container");
    // The container that items given to the picker land in.
    IWidget* items = getSub("");
    // Checked here because the layout and itemAt() use items_ without a null test.
    if (!items) throwWendelException("The \"children\" of the definition of '{}' take no items", widgetTypeName());
    items_ = items->shared_from_this();
    background_ = definitionPart<IWidget>(*this, subWidgets_, "background", "widget");
    foreground_ = definitionPart<IWidget>(*this, subWidgets_, "foreground", "widget");
    resetPick();
}

EventHandling Picker::handleMinimizeLayout(MinimizeLayoutEvent& event) {
    // With zero size, last frame's highlight cannot enlarge the picker while minimum sizes are
    // being worked out.
    if (event.firstPass)
        for (IWidget* highlight : {background_.get(), foreground_.get()}) {
            highlight->userSize(vec2(0.0f, 0.0f));
            highlight->parentOffset(vec2(0.0f, 0.0f));
        }
    return CustomWidgetT<Group>::handleMinimizeLayout(event);
}

EventHandling Picker::handleExpandLayout(ExpandLayoutEvent& event) {
    if (!event.firstPass) {
        // Offsets are those of the last offsets pass (the frame before).
        const vec2 origin = globalOffset();
        // A click that hits no enabled item leaves pickedIdx_ as it was.
        if (isSet(clickPos_)) {
            int index = 0;
            items_->iterChildren([&](IWidget& item) {
                if (!item.widgetEnabled()) return 0;
                if (item.containsGlobal(origin + clickPos_)) {
                    pickedIdx_ = index;
                    return 1;
                }
                // Disabled items return before this count. With A disabled and B and C enabled, a
                // click on C gives index 1.
                ++index;
                return 0;
            });
        }
        // With no item under the pointer the highlights keep the zero size from the minimize pass.
        if (IWidget* hovered = isSet(hoverPos_) ? itemAt(origin + hoverPos_) : nullptr) {
            coverItem(*background_, *hovered);
            coverItem(*foreground_, *hovered);
            relayout(*background_);
            relayout(*foreground_);
        }
    }
    return CustomWidgetT<Group>::handleExpandLayout(event);
}

IWidget* Picker::itemAt(vec2 point) {
    IWidget* found = nullptr;
    items_->iterChildren([&](IWidget& item) {
        // The first match in child order wins, since returning 1 ends the iteration.
        if (!item.widgetEnabled() || !item.containsGlobal(point)) return 0;
        found = &item;
        return 1;
    });
    return found;
}

void Picker::coverItem(IWidget& highlight, const IWidget& item) {
    const IWidget* parent = highlight.parent();
    highlight.userSize(item.overrideSizeForFrame());
    // The offset is relative to the highlight's parent, so the parent's global position is
    // subtracted: an item at (50, 30) under a parent at (20, 10) gives (30, 20).
    highlight.parentOffset(item.globalOffset() - (parent ? parent->globalOffset() : vec2(0.0f, 0.0f)));
}

EventHandling Picker::handleClick(ClickEvent& event) {
    clickPos_ = event.pos;
    return EventHandling::Stop;
}

EventHandling Picker::handleMouseMove(MouseMoveEvent& event) {
    hoverPos_ = event.pos;
    return EventHandling::Stop;
}

EventHandling Picker::handleMouseLeave(MouseLeaveEvent&) {
    // Only the hover is forgotten; a stored click outlives the pointer leaving.
    hoverPos_ = unset;
    return EventHandling::Stop;
}

EventHandling Picker::handleMouseButton(MouseButtonEvent& event) {
    return event.button() == 1 ? EventHandling::Stop : EventHandling::Continue;
}

void Picker::resetPick() {
    pickedIdx_ = -1;
    clickPos_ = unset;
}

std::vector<Property>& Picker::properties() {
    static std::vector<Property> list;
    return list;
}

void initPicker() {
    // The list is assigned, not appended to, so a repeated call cannot duplicate the property.
    Picker::properties() = {
        readOnlyProperty<Picker, int>("pickedIdx", [](Picker& p) { return p.pickedIdx(); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<Picker>("Picker"); });
}

} // namespace zq::wendel::widgets
