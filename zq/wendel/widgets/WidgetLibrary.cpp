#include "zq/wendel/widgets/WidgetLibrary.hpp"

#include "zq/wendel/Wendel.hpp"
#include "zq/wendel/widgets/Menu.hpp"
#include "zq/wendel/widgets/TabView.hpp"

namespace zq::wendel::widgets {

void initWidgetLibrary() {
    initWendel();
    // Library widget modules, in the order they build on each other.
    initTabView();
    initMenu();
}

} // namespace zq::wendel::widgets
