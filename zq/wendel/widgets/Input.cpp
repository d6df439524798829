/*
 * Connects a text field's properties to whatever the config definition has bound to them. Each
 * accessor calls a std::function member through callBound, and the widget stores no text or font
 * itself. The inner text area is found once, in afterConstruction, which must have run before
 * inputArea() is used, since nothing else sets that pointer.
 */
#include "zq/wendel/widgets/Input.hpp"

#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/widgets/Button.hpp"

namespace zq::wendel::widgets {
int Input::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

void Input::afterConstruction() {
    // The base must go first: the lookup below needs the sub-widgets that building the definition
    // has exported.
    CustomWidgetT<Group>::afterConstruction();
    const auto it = subWidgets_.find("inputArea");
    // The cast gives null for an export of another type, so a wrong type and a missing name end in
    // the same exception.
    inputArea_ = it == subWidgets_.end() ? nullptr : std::dynamic_pointer_cast<InputArea>(it->second);
    if (!inputArea_)
        throwWendelException(
            "The definition of '{}' in the config exports no \"inputArea\" InputArea (inputArea = sub(...);)",
            widgetTypeName());
    // The iterator is valid here, as a failed lookup has already thrown. The widget lives on
    // through inputArea_, which holds its own reference.
    subWidgets_.erase(it);
}

std::string Input::text() const { return callBound(textGetter, *this, "text"); }
Input& Input::text(const std::string& value) {
    callBound(textSetter, *this, "text", value);
    return *this;
}
Font* Input::font() const { return callBound(fontGetter, *this, "font"); }
Input& Input::font(Font* value) {
    callBound<Font*>(fontSetter, *this, "font", value);
    return *this;
}
std::string Input::fontFace() const { return callBound(fontFaceGetter, *this, "fontFace"); }
Input& Input::fontFace(const std::string& value) {
    callBound(fontFaceSetter, *this, "fontFace", value);
    return *this;
}
int Input::fontSize() const { return callBound(fontSizeGetter, *this, "fontSize"); }
Input& Input::fontSize(int value) {
    callBound(fontSizeSetter, *this, "fontSize", value);
    return *this;
}
bool Input::hasFocus() const { return callBound(hasFocusGetter, *this, "hasFocus"); }

std::vector<Property>& Input::properties() {
    static std::vector<Property> list;
    return list;
}

void initInput() {
    // Each entry names the members that a definition's binding fills; hasFocus has no setter
    // member and passes nullptr, so it can be bound for reading only.
    Input::properties() = {
        delegateProperty<Input, std::string>("text", &Input::textGetter, &Input::textSetter),
        delegateProperty<Input, Font*>("font", &Input::fontGetter, &Input::fontSetter),
        delegateProperty<Input, std::string>("fontFace", &Input::fontFaceGetter, &Input::fontFaceSetter),
        delegateProperty<Input, int>("fontSize", &Input::fontSizeGetter, &Input::fontSizeSetter),
        delegateProperty<Input, bool>("hasFocus", &Input::hasFocusGetter, nullptr),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<Input>("Input"); });
}

} // namespace zq::wendel::widgets
