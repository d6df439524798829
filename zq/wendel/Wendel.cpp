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

void registerCoreWidgets() { registerWidget<Dummy>("Dummy"); }

void nameImageLog() { zq::image::ImageLog::initName(); }

} // namespace

void initWendel() {
    using zq::core::initModule;
    zq::brenn::initBrenn();
    initModule("zq.wendel.Layout", &registerLayouts, &resetLayoutFactories);
    initModule("zq.wendel.Widget", &registerCoreWidgets, &resetWidgetFactories);
    initModule("zq.wendel.widgets.all", &widgets::initWidgets);
    initModule("zq.wendel.backend.gl.Widgets", &backend::gl::initGLWidgets);
    backend::initGLBackend();
    initModule("zq.wendel.Wendel", &nameImageLog);
}

} // namespace zq::wendel
