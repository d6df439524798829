/*
 * Brings up the toolkit and then runs the initialiser of each library widget module in a fixed
 * sequence. The modules fill their own property lists and register their own type names, so this
 * function holds no state and only decides the order.
 */
#include "zq/wendel/widgets/WidgetLibrary.hpp"

#include "zq/wendel/Wendel.hpp"
#include "zq/wendel/widgets/Angle.hpp"
#include "zq/wendel/widgets/Check.hpp"
#include "zq/wendel/widgets/ClipView.hpp"
#include "zq/wendel/widgets/Combo.hpp"
#include "zq/wendel/widgets/Draggable.hpp"
#include "zq/wendel/widgets/HTiledImage.hpp"
#include "zq/wendel/widgets/Icon.hpp"
#include "zq/wendel/widgets/Input.hpp"
#include "zq/wendel/widgets/InputArea.hpp"
#include "zq/wendel/widgets/Menu.hpp"
#include "zq/wendel/widgets/Picker.hpp"
#include "zq/wendel/widgets/Progressbar.hpp"
#include "zq/wendel/widgets/SceneView.hpp"
#include "zq/wendel/widgets/SciEditor.hpp"
#include "zq/wendel/widgets/ScrollView.hpp"
#include "zq/wendel/widgets/Scrollbar.hpp"
#include "zq/wendel/widgets/Slider.hpp"
#include "zq/wendel/widgets/Spinner.hpp"
#include "zq/wendel/widgets/TabView.hpp"
#include "zq/wendel/widgets/TextList.hpp"
#include "zq/wendel/widgets/TickBox.hpp"
#include "zq/wendel/widgets/TreeView.hpp"
#include "zq/wendel/widgets/WidgetSlider.hpp"
#include "zq/wendel/widgets/Workspace.hpp"
#include "zq/wendel/widgets/XCheck.hpp"

namespace zq::wendel::widgets {

void initWidgetLibrary() {
    // The toolkit comes first because the modules below register with its widget factory.
    initWendel();
    // Library widget modules, in the order they build on each other.
    initTickBox();
    initCheck();
    initXCheck();
    initIcon();
    initInputArea();
    initInput();
    initPicker();
    // A TextList takes a Picker out of its definition, so its module follows the Picker's.
    initTextList();
    initCombo();
    initClipView();
    initWidgetSlider();
    initScrollbar();
    initScrollView();
    initTabView();
    initMenu();
    initHTiledImage();
    initProgressbar();
    initSlider();
    initSpinner();
    initWorkspace();
    initDraggable();
    initAngle();
    // Repeated calls are left to the modules: TreeView, for example, keeps a static registration
    // record of its own.
    initTreeView();
    initSceneView();
    initSciEditor();
}

} // namespace zq::wendel::widgets
