#include "zq/wendel/widgets/WidgetLibrary.hpp"

#include "zq/wendel/Wendel.hpp"
#include "zq/wendel/widgets/ClipView.hpp"
#include "zq/wendel/widgets/Menu.hpp"
#include "zq/wendel/widgets/ScrollView.hpp"
#include "zq/wendel/widgets/Scrollbar.hpp"
#include "zq/wendel/widgets/TabView.hpp"
#include "zq/wendel/widgets/WidgetSlider.hpp"

namespace zq::wendel::widgets {

void initWidgetLibrary() {
    initWendel();
    // Library widget modules, in the order they build on each other.
    initClipView();
    initWidgetSlider();
    initScrollbar();
    initScrollView();
    initTabView();
    initMenu();
}

} // namespace zq::wendel::widgets
