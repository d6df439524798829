/*
 * Keeps text entries and one label per entry in step, and finds the picked entry by going from the
 * picker's index to a label and from that label to its place in the list. Adding, clearing and the
 * pick queries go through the picker, so construction must have fetched it first. The "pickedIdx"
 * property takes a separate route, through the getter that is bound to it.
 */
#include "zq/wendel/widgets/TextList.hpp"

#include <algorithm>

#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/widgets/Button.hpp"

namespace zq::wendel::widgets {

int TextList::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

void TextList::afterConstruction() {
    CustomWidgetT<Group>::afterConstruction();
    picker_ = definitionPart<Picker>(*this, subWidgets_, "picker", "Picker");
    subWidgets_.erase("picker");
}

TextList& TextList::addItem(const std::string& text) {
    items_.push_back(text);
    auto label = std::make_shared<Label>();
    label->applyConfig("fontSize = 12;");
    label->text(text);
    label->layoutAttribs("hexpand hfill");
    // The container and labels_ share the label. Both labels_ and items_ must grow together, since
    // an index found in one is used in the other.
    picker_->items().addChild(label);
    labels_.push_back(std::move(label));
    return *this;
}

TextList& TextList::clear() {
    items_.clear();
    labels_.clear();
    picker_->items().removeChildren();
    // A pick stored for the old entries must not name one of the next.
    picker_->resetPick();
    return *this;
}

int TextList::pickedItemIdx() const {
    const int picked = picker_->pickedIdx();
    if (picked < 0) return -1;
    // The picker counts the enabled children of its container: find the
    // label it means, then its entry.
    IWidget* pickedChild = nullptr;
    int index = 0;
    picker_->items().iterChildren([&](IWidget& child) {
        if (!child.widgetEnabled()) return 0;
        // With labels A, B, C and B disabled, a picker index of 1 passes A as 0 and stops at C, so
        // the entry index is 2.
        if (index++ != picked) return 0;
        pickedChild = &child;
        return 1;
    });
    // A null pickedChild, or a child that was not added through addItem, matches no label and
    // gives -1.
    const auto it = std::find_if(labels_.begin(), labels_.end(), [&](const auto& l) { return l.get() == pickedChild; });
    return it == labels_.end() ? -1 : static_cast<int>(it - labels_.begin());
}

const std::string& TextList::pickedItem() const {
    const int index = pickedItemIdx();
    if (index < 0) throwWendelException("{}: no entry of the list is picked", fullClassName());
    return items_[static_cast<std::size_t>(index)];
}

int TextList::pickedIdx() const {
    if (!pickedIdxGetter) throwUnboundProperty(*this, "pickedIdx");
    return pickedIdxGetter();
}

std::vector<Property>& TextList::properties() {
    static std::vector<Property> list;
    return list;
}

void initTextList() {
    TextList::properties() = {
        delegateProperty<TextList, int>("pickedIdx", &TextList::pickedIdxGetter, nullptr),
        readOnlyProperty<TextList, std::vector<std::string>>("items", [](TextList& l) { return l.items(); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<TextList>("TextList"); });
}

} // namespace zq::wendel::widgets
