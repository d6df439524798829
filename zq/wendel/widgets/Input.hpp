#pragma once
// Input: the config-composed text field. Its definition gives the look
// (frame, background) around an inner InputArea exported as "inputArea" and
// binds "text", "font", "fontFace", "fontSize" and "hasFocus" to the same
// properties of that InputArea.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/widgets/Group.hpp"
#include "zq/wendel/widgets/InputArea.hpp"

namespace zq::wendel::widgets {

class Input : public CustomWidgetT<Group> {
public:
    std::string widgetTypeName() const override { return "Input"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Input.Input"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Builds the definition, then takes the exported "inputArea" out of the
    // named sub-widgets; a definition without one throws WendelException.
    void afterConstruction() override;

    virtual InputArea& inputArea() const { return *inputArea_; }
    // Through the definition's bindings.
    virtual std::string text() const;
    virtual Input& text(const std::string& value);
    virtual Font* font() const;
    virtual Input& font(Font* value);
    virtual std::string fontFace() const;
    virtual Input& fontFace(const std::string& value);
    virtual int fontSize() const;
    virtual Input& fontSize(int value);
    virtual bool hasFocus() const;

    static std::vector<Property>& properties();

    std::function<std::string()> textGetter;
    std::function<void(const std::string&)> textSetter;
    std::function<Font*()> fontGetter;
    std::function<void(Font* const&)> fontSetter;
    std::function<std::string()> fontFaceGetter;
    std::function<void(const std::string&)> fontFaceSetter;
    std::function<int()> fontSizeGetter;
    std::function<void(const int&)> fontSizeSetter;
    std::function<bool()> hasFocusGetter;

private:
    std::shared_ptr<InputArea> inputArea_;
};

void initInput();

} // namespace zq::wendel::widgets
