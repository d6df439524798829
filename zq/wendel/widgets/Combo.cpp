/*
 * Joins an input, a button and a pop-up list into one choice, with the input's text as the value
 * that counts. A button click toggles the open flag, and from then on onFrameEnd does the work: it
 * either shows the pop-up again or takes a pick and closes. A global button handler closes the
 * pop-up on a press elsewhere. The last chosen index and its text are kept side by side, so that
 * an edited input no longer reports an index.
 */
#include "zq/wendel/widgets/Combo.hpp"

#include "zq/wendel/Misc.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

int Combo::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

void Combo::afterConstruction() {
    // The base call builds the definition and has to come first, since the parts are looked up
    // among its named sub-widgets. The shared pointers taken here keep the pop-up alive once it is
    // removed from its parent.
    CustomWidgetT<Group>::afterConstruction();
    input_ = definitionPart<Input>(*this, subWidgets_, "input", "Input");
    subWidgets_.erase("input");
    button_ = definitionPart<GenericButton>(*this, subWidgets_, "button", "GenericButton");
    subWidgets_.erase("button");
    popup_ = definitionPart<Widget>(*this, subWidgets_, "popup", "widget");
    subWidgets_.erase("popup");
    textList_ = definitionPart<TextList>(*this, subWidgets_, "textList", "TextList");
    subWidgets_.erase("textList");
    // Shown only through the overlay layer.
    if (IWidget* parent = popup_->parent()) parent->removeChild(*popup_);

    // The combo owns the button and the button owns this handler, so a strong pointer would form a
    // cycle and neither would be freed.
    std::weak_ptr<IWidget> self = weak_from_this();
    button_->addHandler<ClickEvent>([self](ClickEvent& event) {
        auto combo = std::dynamic_pointer_cast<Combo>(self.lock());
        return combo ? combo->handleButtonClick(event) : EventHandling::Continue;
    });
}

Widget& Combo::onFrameEnd() {
    CustomWidgetT<Group>::onFrameEnd();
    if (!popupOpen_) return *this;
    // A pick is tested before the pop-up is shown again, so the frame that takes it does not put
    // the pop-up back into the overlay. Resetting the pick keeps it from being taken twice.
    if (textList_->hasPick()) {
        takePick();
        popupOpen_ = false;
        textList_->resetPick();
        return *this;
    }
    // The overlay loses its children every frame: shown again each frame.
    if (!popup_->hasParent()) gui().addToOverlay(popup_);
    // A combo 200 wide gives a pop-up of 200 by 150 with the default height.
    popup_->userSize(vec2(overrideSizeForFrame().x, popupHeight_));
    return *this;
}

EventHandling Combo::handleExpandLayout(ExpandLayoutEvent& event) {
    const EventHandling result = CustomWidgetT<Group>::handleExpandLayout(event);
    // Waits for the second pass and the base's layout, because the combo's height is needed: at
    // (40, 100) and 24 high, the pop-up goes to (40, 124).
    if (!event.firstPass && popupOpen_) popup_->parentOffset(globalOffset() + vec2(0.0f, overrideSizeForFrame().y));
    return result;
}

Combo& Combo::addItem(const std::string& text) {
    textList_->addItem(text);
    return *this;
}

Combo& Combo::clear() {
    textList_->clear();
    // The index is reset along with the text, so that an empty input, which matches the cleared
    // text, still reports -1.
    selectedIdx_ = -1;
    selectedText_.clear();
    return *this;
}

EventHandling Combo::handleButtonClick(ClickEvent& event) {
    if (event.firstPass || event.handled) return EventHandling::Continue;
    popupOpen_ = !popupOpen_;
    // A click stored beside the entries of an earlier opening must not pick
    // an entry that lies under it now.
    if (popupOpen_) textList_->resetPick();
    // Has to follow the toggle, as it installs nothing while the pop-up is closed.
    installGlobalButtonHandler();
    return EventHandling::Stop;
}

std::string Combo::selected() const { return input_->text(); }

Combo& Combo::selected(const std::string& text) {
    input_->text(text);
    return *this;
}

// After entry 2, "Blue", is chosen, editing the input to "Blu" gives -1, and typing "Blue" again
// gives 2.
int Combo::selectedIdx() const { return selected() == selectedText_ ? selectedIdx_ : -1; }

Combo& Combo::selectedIdx(int i) {
    // With three entries, 0 to 2 are accepted, while -1 and 3 leave input and choice as they were.
    if (i < 0 || static_cast<std::size_t>(i) >= items().size()) return *this;
    selectedText_ = items()[static_cast<std::size_t>(i)];
    selected(selectedText_);
    selectedIdx_ = i;
    return *this;
}

void Combo::takePick() {
    // The entry of the picked label: a pick never names a missing entry.
    const int index = textList_->pickedItemIdx();
    if (index < 0) return;
    selectedText_ = textList_->items()[static_cast<std::size_t>(index)];
    selected(selectedText_);
    selectedIdx_ = index;
}

// A press on the button is left to handleButtonClick; closing here would make the click that
// follows open the pop-up again. False keeps the handler installed.
bool Combo::handleGlobalButton(MouseButtonEvent& event) {
    // Global handlers get the pointer in window coordinates.
    if (!event.down || popup_->containsGlobal(event.pos) || button_->containsGlobal(event.pos)) return false;
    handlerInstalled_ = false;
    popupOpen_ = false;
    return true;
}

void Combo::installGlobalButtonHandler() {
    // The handler can outlive a closing by the button or by a pick. The flag then stays set, and
    // the next opening reuses that handler instead of adding a second one.
    if (handlerInstalled_ || !popupOpen_) return;
    handlerInstalled_ = true;
    // Holds the combo weakly: a combo that went away drops the handler at
    // the next button event.
    std::weak_ptr<IWidget> self = weak_from_this();
    gui().addGlobalHandler<MouseButtonEvent>([self](MouseButtonEvent& event) {
        auto combo = std::dynamic_pointer_cast<Combo>(self.lock());
        return !combo || combo->handleGlobalButton(event);
    });
    traceLine("installGlobalButtonHandler");
}

std::vector<Property>& Combo::properties() {
    static std::vector<Property> list;
    return list;
}

void initCombo() {
    Combo::properties() = {
        plainProperty<Combo, std::string>(
            "selected", [](Combo& c) { return c.selected(); },
            [](Combo& c, const std::string& text) { c.selected(text); }),
        plainProperty<Combo, std::string>(
            "addItem",
            [](Combo& c) -> std::string {
                // Writing this property appends an entry, so there is no single value a read could
                // return.
                throwWendelException("{}: property '{}' can only be written", c.fullClassName(), "addItem");
            },
            [](Combo& c, const std::string& text) { c.addItem(text); }),
        plainProperty<Combo, int>(
            "selectedIdx", [](Combo& c) { return c.selectedIdx(); }, [](Combo& c, const int& i) { c.selectedIdx(i); }),
        readOnlyProperty<Combo, std::vector<std::string>>("items", [](Combo& c) { return c.items(); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<Combo>("Combo"); });
}

} // namespace zq::wendel::widgets
