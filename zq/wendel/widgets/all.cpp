/*
 * Initialises the cached image loader first, then the base widget modules in a fixed order.
 */
#include "zq/wendel/widgets/all.hpp"

#include "zq/image/CachedLoader.hpp"

namespace zq::wendel::widgets {

void initWidgets() {
    zq::image::initCachedLoader();
    initGroup();
    initHBox();
    initVBox();
    initButton();
    initGraphic();
    initLabel();
    initWindowFrame();
}

} // namespace zq::wendel::widgets
