/*
 * Keeps the storage behind the GLU table and expands the same function lists three times: to
 * define the slots, to fill them and to null them.
 */
#include "zq/brenn/GLUFunctionPtrs.hpp"

namespace zq::brenn {

#define ZQ_GLU_DEFINE_SLOT(R, N, P, ...) PFN_##N* N = nullptr;
ZQ_GLU_FUNCTIONS(ZQ_GLU_DEFINE_SLOT, ZQ_GLU_DEFINE_SLOT)
ZQ_GLU_LATER_FUNCTIONS(ZQ_GLU_DEFINE_SLOT)
#undef ZQ_GLU_DEFINE_SLOT

void loadGLUEntryPoints(const ProcResolver& resolve, const ProcResolver& resolveOptional) {
    // The table resolves this slot last among the required ones. If resolve throws midway it is
    // still null, so the next call starts over from the first slot.
    if (gluUnProject) return;
#define ZQ_GLU_RESOLVE_SLOT(R, N, P, ...) N = reinterpret_cast<PFN_##N*>(resolve(#N));
    ZQ_GLU_FUNCTIONS(ZQ_GLU_RESOLVE_SLOT, ZQ_GLU_RESOLVE_SLOT)
#undef ZQ_GLU_RESOLVE_SLOT
#define ZQ_GLU_RESOLVE_OPTIONAL(R, N, P, ...) N = reinterpret_cast<PFN_##N*>(resolveOptional(#N));
    ZQ_GLU_LATER_FUNCTIONS(ZQ_GLU_RESOLVE_OPTIONAL)
#undef ZQ_GLU_RESOLVE_OPTIONAL
}

void clearGLUEntryPoints() {
#define ZQ_GLU_CLEAR_SLOT(R, N, P, ...) N = nullptr;
    ZQ_GLU_FUNCTIONS(ZQ_GLU_CLEAR_SLOT, ZQ_GLU_CLEAR_SLOT)
    ZQ_GLU_LATER_FUNCTIONS(ZQ_GLU_CLEAR_SLOT)
#undef ZQ_GLU_CLEAR_SLOT
}

} // namespace zq::brenn
