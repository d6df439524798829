/*
 * Fills the horizontal box's property list from the shared box properties and registers the widget
 * type.
 */
#include "zq/wendel/widgets/HBox.hpp"

#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

void initHBox() {
    HBox::properties() = HBox::boxProperties<HBox>();
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<HBox>("HBox"); });
}

} // namespace zq::wendel::widgets
