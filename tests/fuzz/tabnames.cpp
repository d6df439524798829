// Names given to a tab view by config text and property paths ("@tab3"
// bodies, "tabs.button2.edgeType"), one per line of the input: a widget,
// nothing, or an exception of the system's own, never a crash or a
// runaway allocation.
// fuzz-deps: zq_widgets

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "zq/core/Exception.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/Context.hpp"
#include "zq/wendel/widgets/TabView.hpp"
#include "zq/wendel/widgets/WidgetLibrary.hpp"

namespace {

using namespace zq::wendel;

constexpr const char* screen = R"(
    widget TabButton { new Group leftEdge; new Group rightEdge; leftEdge = sub(leftEdge); rightEdge = sub(rightEdge); }
    widget TabView {
        new HBox tabList;
        new VBox clientArea;
        tabList = sub(tabList);
        clientArea = sub(clientArea);
    }
    new Group root { new TabView tabs; }
)";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every created widget prints a line; keep the fuzzer's output readable.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    widgets::initWidgetLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ConfigPtr config = parseConfig(screen, "fuzz.cfg");
    std::string_view text(reinterpret_cast<const char*>(data), size);
    resetGui();
    GuiContext& g = gui();
    g.begin(config);
    auto& tabs = dynamic_cast<widgets::TabView&>(*g.treeRoot()->findWidget("root.tabs"));
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string name(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        try {
            (void)tabs.getSub(name);
            (void)g.getProperty<int>("root.tabs." + name + ".edgeType");
        } catch (const zq::core::Exception&) {}
    }
    g.end();
    resetGui();
    return 0;
}
