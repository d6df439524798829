#include "zq/wendel/widgets/WidgetLibrary.hpp"

#include "zq/wendel/Wendel.hpp"
#include "zq/wendel/widgets/HTiledImage.hpp"
#include "zq/wendel/widgets/Progressbar.hpp"
#include "zq/wendel/widgets/Spinner.hpp"

namespace zq::wendel::widgets {

void initWidgetLibrary() {
    initWendel();
    // Library widget modules, in the order they build on each other.
    initHTiledImage();
    initProgressbar();
    initSpinner();
}

} // namespace zq::wendel::widgets
