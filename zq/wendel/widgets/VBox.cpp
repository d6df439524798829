/*
 * Fills VBox's property list from the shared box properties, then registers its type name once.
 */
#include "zq/wendel/widgets/VBox.hpp"

#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

void initVBox() {
    VBox::properties() = VBox::boxProperties<VBox>();
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<VBox>("VBox"); });
}

} // namespace zq::wendel::widgets
