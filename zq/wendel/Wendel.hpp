#pragma once
// The GUI toolkit's umbrella header and its one initialiser.

#include "zq/wendel/Config.hpp"
#include "zq/wendel/ConfigLinker.hpp"
#include "zq/wendel/Context.hpp"
#include "zq/wendel/Event.hpp"
#include "zq/wendel/GuiRenderer.hpp"
#include "zq/wendel/Layout.hpp"
#include "zq/wendel/Property.hpp"
#include "zq/wendel/Style.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/Widget.hpp"
#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/WidgetProp.hpp"
#include "zq/wendel/WidgetTree.hpp"

namespace zq::wendel {

// Initialises the window and input library (and so the foundation), then
// this library's modules in order: the layouts, the core widget types with
// the widget factory, the widget library's types. Each registration runs
// once; a table that was emptied since (resetWidgetFactories,
// resetLayoutFactories, zq::core::shutdownModules) is filled again.
void initWendel();

} // namespace zq::wendel
