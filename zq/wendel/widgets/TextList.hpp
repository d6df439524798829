#pragma once
// TextList: a list of text entries shown as labels (font size 12) inside
// the Picker its definition exports as "picker"; the definition binds
// "pickedIdx" to the picker's. Clearing the list also drops its pick, and
// the picked entry is found through the picked label, so a pick can never
// name an entry that is not there.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/widgets/Group.hpp"
#include "zq/wendel/widgets/Label.hpp"
#include "zq/wendel/widgets/Picker.hpp"

namespace zq::wendel::widgets {

class TextList : public CustomWidgetT<Group> {
public:
    std::string widgetTypeName() const override { return "TextList"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.TextList.TextList"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Builds the definition, then takes the "picker" out of the exported
    // names; a definition without a Picker of that name throws.
    void afterConstruction() override;

    // Appends an entry and its label.
    virtual TextList& addItem(const std::string& text);
    // Drops every entry, its label and the pick.
    virtual TextList& clear();
    virtual void resetPick() { picker_->resetPick(); }
    virtual bool hasPick() const { return picker_->hasPick(); }
    // The picked entry; without a pick (see hasPick) WendelException.
    virtual const std::string& pickedItem() const;
    // The picked entry's index in items(), or -1.
    virtual int pickedItemIdx() const;
    virtual const std::vector<std::string>& items() const { return items_; }
    // Through the definition's binding (the picker's index).
    virtual int pickedIdx() const;

    Picker& picker() const { return *picker_; }

    static std::vector<Property>& properties();

    std::function<int()> pickedIdxGetter;

private:
    std::vector<std::string> items_;
    // The label of each entry, in the order of items_.
    std::vector<std::shared_ptr<Label>> labels_;
    std::shared_ptr<Picker> picker_;
};

void initTextList();

} // namespace zq::wendel::widgets
