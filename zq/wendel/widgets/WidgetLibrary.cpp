#include "zq/wendel/widgets/WidgetLibrary.hpp"

#include "zq/wendel/Wendel.hpp"

namespace zq::wendel::widgets {

void initWidgetLibrary() {
    initWendel();
    // Library widget modules, in the order they build on each other.
}

} // namespace zq::wendel::widgets
