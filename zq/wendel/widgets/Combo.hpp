#pragma once
// Combo: a drop-down box composed by its definition of a text input
// ("input"), a button ("button") and a pop-up ("popup") holding a TextList
// ("textList"). The button opens and closes the pop-up, which is shown in
// the GUI's overlay layer (a widget named "overlay" in the root namespace)
// directly below the combo and as wide as it. A press outside the pop-up
// and the button closes it; an entry picked in the list is copied into the
// input one frame after the click and closes the pop-up.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/widgets/Button.hpp"
#include "zq/wendel/widgets/Group.hpp"
#include "zq/wendel/widgets/Input.hpp"
#include "zq/wendel/widgets/TextList.hpp"

namespace zq::wendel::widgets {

class Combo : public CustomWidgetT<Group> {
public:
    std::string widgetTypeName() const override { return "Combo"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Combo.Combo"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Builds the definition and takes its four parts out of the exported
    // names; a missing part or one of the wrong class throws. The pop-up
    // leaves its place in the definition.
    void afterConstruction() override;
    // While open: takes a pick and closes, or shows the pop-up in the
    // overlay for this frame.
    Widget& onFrameEnd() override;
    // Places the open pop-up below the combo.
    EventHandling handleExpandLayout(ExpandLayoutEvent& event) override;

    virtual Combo& addItem(const std::string& text);
    // Empties the list and forgets the choice; the input keeps its text.
    virtual Combo& clear();
    // On the way back of a click on the button: opens or closes.
    virtual EventHandling handleButtonClick(ClickEvent& event);
    // The input's text.
    virtual std::string selected() const;
    virtual Combo& selected(const std::string& text);
    // The index of the entry last chosen while the input still shows it;
    // -1 otherwise.
    virtual int selectedIdx() const;
    // Chooses entry i; an index out of range changes nothing.
    virtual Combo& selectedIdx(int i);
    virtual const std::vector<std::string>& items() const { return textList_->items(); }
    // Copies the list's picked entry into the input.
    virtual void takePick();
    // Closes on a press outside the pop-up and the button, and is then
    // removed (returns true).
    virtual bool handleGlobalButton(MouseButtonEvent& event);
    virtual void installGlobalButtonHandler();

    bool popupOpen() const { return popupOpen_; }
    bool handlerInstalled() const { return handlerInstalled_; }
    Input& input() const { return *input_; }
    GenericButton& button() const { return *button_; }
    Widget& popup() const { return *popup_; }
    TextList& textList() const { return *textList_; }

    static std::vector<Property>& properties();

private:
    bool handlerInstalled_ = false;
    std::shared_ptr<Input> input_;
    std::shared_ptr<GenericButton> button_;
    std::shared_ptr<Widget> popup_;
    std::shared_ptr<TextList> textList_;
    bool popupOpen_ = false;
    float popupHeight_ = 150.0f;
    int selectedIdx_ = -1;
    std::string selectedText_;
};

void initCombo();

} // namespace zq::wendel::widgets
