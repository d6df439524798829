#pragma once
// The base widgets: group, boxes, buttons, graphic, label and the window
// frame. initWidgets() registers their property records and type names.

#include "zq/wendel/widgets/Button.hpp"
#include "zq/wendel/widgets/Graphic.hpp"
#include "zq/wendel/widgets/Group.hpp"
#include "zq/wendel/widgets/HBox.hpp"
#include "zq/wendel/widgets/Label.hpp"
#include "zq/wendel/widgets/VBox.hpp"
#include "zq/wendel/widgets/WindowFrame.hpp"

namespace zq::wendel::widgets {

// Each widget module's initialiser, in import order; a second call changes
// nothing (after the factory table was reset it registers again).
void initWidgets();

} // namespace zq::wendel::widgets
