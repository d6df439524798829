#include "zq/wendel/widgets/WidgetLibrary.hpp"

#include "zq/wendel/Wendel.hpp"
#include "zq/wendel/widgets/Input.hpp"
#include "zq/wendel/widgets/InputArea.hpp"

namespace zq::wendel::widgets {

void initWidgetLibrary() {
    initWendel();
    // Library widget modules, in the order they build on each other.
    initInputArea();
    initInput();
}

} // namespace zq::wendel::widgets
