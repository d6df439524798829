/*
 * Brings the window and input library up first, then fills the layout and widget type tables and
 * starts the GL backend. It may be called repeatedly: what is already registered is left alone,
 * and emptied tables are filled again.
 */
#include "zq/wendel/Wendel.hpp"

#include "zq/brenn/Brenn.hpp"
#include "zq/core/Modules.hpp"
#include "zq/image/Log.hpp"
#include "zq/wendel/Layout.hpp"
#include "zq/wendel/Widget.hpp"
#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/backend/GL.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"
#include "zq/wendel/widgets/all.hpp"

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
    // Static, so the records outlive the call and the next initWendel can tell which registrations
    // were already made.
    static WidgetRegistration coreWidgets, libraryWidgets, glWidgets;
    registerWidgetOnce(coreWidgets, &registerCoreWidgets);
    registerWidgetOnce(libraryWidgets, &widgets::initWidgets);
    registerWidgetOnce(glWidgets, &backend::gl::initGLWidgets);
    backend::initGLBackend();
}

} // namespace zq::wendel
