#include "zq/wendel/widgets/WidgetLibrary.hpp"

#include "zq/wendel/Wendel.hpp"
#include "zq/wendel/widgets/SciEditor.hpp"

namespace zq::wendel::widgets {

void initWidgetLibrary() {
    initWendel();
    // Library widget modules, in the order they build on each other.
    initSciEditor();
}

} // namespace zq::wendel::widgets
