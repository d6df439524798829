/*
 * Owns the storage of the entry-point slots and fills or empties them by expanding the function
 * list with a different macro each time. The slots are plain globals without a lock, so loading
 * and clearing must not overlap with each other or with OpenGL calls on other threads.
 */
#include "zq/brenn/GLFunctionPtrs.hpp"

namespace zq::brenn {

// The row for Clear becomes: PFN_glClear* glClear = nullptr;
#define ZQ_GL_DEFINE_SLOT(R, N, P, ...) PFN_gl##N* gl##N = nullptr;
// The same macro serves as F and U, so glGetError gets a slot like the rest.
ZQ_GL_FUNCTIONS(ZQ_GL_DEFINE_SLOT, ZQ_GL_DEFINE_SLOT)
#undef ZQ_GL_DEFINE_SLOT

void loadGLEntryPoints(const ProcResolver& resolve) {
    // The last slot stands for the whole table. If resolve throws midway, the earlier slots stay
    // set but this one is still null, so the next call resolves everything again from the start.
    if (glInterleavedArrays) return;
// #N turns the row's name into text that joins the prefix: Clear gives "glClear". The untyped
// address is cast to that row's own function type.
#define ZQ_GL_RESOLVE_SLOT(R, N, P, ...) gl##N = reinterpret_cast<PFN_gl##N*>(resolve("gl" #N));
    ZQ_GL_FUNCTIONS(ZQ_GL_RESOLVE_SLOT, ZQ_GL_RESOLVE_SLOT)
#undef ZQ_GL_RESOLVE_SLOT
}

// Also resets the last slot, which is what lets loadGLEntryPoints run again. Without this step
// after a library is closed, the slots would keep its old addresses and a later load would return
// at once.
void clearGLEntryPoints() {
#define ZQ_GL_CLEAR_SLOT(R, N, P, ...) gl##N = nullptr;
    ZQ_GL_FUNCTIONS(ZQ_GL_CLEAR_SLOT, ZQ_GL_CLEAR_SLOT)
#undef ZQ_GL_CLEAR_SLOT
}

} // namespace zq::brenn
