#include "zq/wendel/widgets/WidgetLibrary.hpp"

#include "zq/wendel/Wendel.hpp"
#include "zq/wendel/widgets/Combo.hpp"
#include "zq/wendel/widgets/Input.hpp"
#include "zq/wendel/widgets/InputArea.hpp"
#include "zq/wendel/widgets/Picker.hpp"
#include "zq/wendel/widgets/TextList.hpp"

namespace zq::wendel::widgets {

void initWidgetLibrary() {
    initWendel();
    // Library widget modules, in the order they build on each other.
    initInputArea();
    initInput();
    initPicker();
    initTextList();
    initCombo();
}

} // namespace zq::wendel::widgets
