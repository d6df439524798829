#pragma once
// GUI fixture for the widget library's tests: every widget type of the
// toolkit and the library registered, and configs given with the library's
// own widget type definitions (data/widgets.cfg) appended.

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/zq/wendel/widgets/GuiFixture.hpp"
#include "zq/wendel/widgets/WidgetLibrary.hpp"

namespace zq::wendel::test {

// The text of the library's shipped definitions.
inline std::string widgetLibraryConfigText() {
    std::ifstream in(std::string(ZQ_SOURCE_DIR) + "/data/" + widgets::widgetLibraryConfigName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class WidgetFixture : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        widgets::initWidgetLibrary();
    }

    // The config of text with the library's widget type definitions after
    // its own, as an import of "widgets.cfg" would load it.
    void useLibraryConfig(std::string_view text) {
        useConfig(text);
        if (ConfigPtr library = parseConfig(widgetLibraryConfigText(), widgets::widgetLibraryConfigName))
            config->widgetTypes.insert(config->widgetTypes.end(), library->widgetTypes.begin(),
                                       library->widgetTypes.end());
    }
};

} // namespace zq::wendel::test
