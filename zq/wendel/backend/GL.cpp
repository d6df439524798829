/*
 * Starts the renderer's module first, then this module's own initialiser through core::initModule.
 */
#include "zq/wendel/backend/GL.hpp"

#include "zq/core/Modules.hpp"
#include "zq/image/Log.hpp"

namespace zq::wendel::backend {

void initGLBackend() {
    gl::initRenderer();
    core::initModule("zq.wendel.backend.GL", [] { image::ImageLog::initName(); });
}

} // namespace zq::wendel::backend
