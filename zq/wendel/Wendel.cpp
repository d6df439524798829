#include "zq/wendel/Wendel.hpp"

#include "zq/brenn/Brenn.hpp"
#include "zq/core/Modules.hpp"
#include "zq/image/Log.hpp"

namespace zq::wendel {

namespace {

void nameImageLog() { zq::image::ImageLog::initName(); }

void registerCoreWidgets() { registerWidget<Dummy>("Dummy"); }

} // namespace

void initWendel() {
    using zq::core::initModule;
    zq::brenn::initBrenn();
    initModule("zq.wendel.Wendel", &nameImageLog, [] {
        resetLayoutFactories();
        resetWidgetFactories();
    });
    // The tables are filled again whenever they were emptied (tests reset
    // them); otherwise each registration runs once.
    if (layoutFactories().empty()) registerLayouts();
    static WidgetRegistration coreWidgets;
    registerWidgetOnce(coreWidgets, &registerCoreWidgets);
}

} // namespace zq::wendel
