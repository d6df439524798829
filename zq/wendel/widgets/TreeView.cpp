/*
 * Registers the TreeView type name with the widget factory; the static record guards repeated
 * calls.
 */
#include "zq/wendel/widgets/TreeView.hpp"

#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

void initTreeView() {
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<TreeView>("TreeView"); });
}

} // namespace zq::wendel::widgets
