/*
 * Implements what drawing surfaces have in common: the locked use of the GL value and the stored
 * settings. Setters return the context so that calls can be chained. They only store the value,
 * without a range check and without taking the lock, and do nothing here to a surface that already
 * exists.
 */
#include "zq/brenn/GLContext.hpp"

namespace zq::brenn {

void GLContext::use(const Block& block) {
    // The mutex is recursive, so a block may call use again on the same context from the same
    // thread. Another thread waits until the outermost use ends.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    block(getGL());
    // Runs before the guard is destroyed, so the value is released while the lock is still held.
    releaseGL();
}

GLContext& GLContext::setWidth(std::int32_t value) {
    width_ = value;
    return *this;
}
std::int32_t GLContext::width() const { return width_; }

GLContext& GLContext::setHeight(std::int32_t value) {
    height_ = value;
    return *this;
}
std::int32_t GLContext::height() const { return height_; }

GLContext& GLContext::setColorBits(std::int32_t value) {
    colorBits_ = value;
    return *this;
}
std::int32_t GLContext::colorBits() const { return colorBits_; }

GLContext& GLContext::setDepthBits(std::int32_t value) {
    depthBits_ = value;
    return *this;
}
std::int32_t GLContext::depthBits() const { return depthBits_; }

GLContext& GLContext::setAlphaBits(std::int32_t value) {
    alphaBits_ = value;
    return *this;
}
std::int32_t GLContext::alphaBits() const { return alphaBits_; }

// As with the other depths, a new value is merely recorded here; it is up to the implementation to
// read it.
GLContext& GLContext::setStencilBits(std::int32_t value) {
    stencilBits_ = value;
    return *this;
}
std::int32_t GLContext::stencilBits() const { return stencilBits_; }

// Reports the protected flag that implementations maintain; nothing in the base class changes it
// after its initial false.
bool GLContext::created() const { return created_; }

GLContext& GLContext::setResizeHandler(ResizeHandler handler) {
    // Taken by value and moved in, which avoids a second copy of the callable. An empty handler is
    // stored like any other and removes the previous one.
    resizeHandler_ = std::move(handler);
    return *this;
}

} // namespace zq::brenn
