#pragma once
// The abstract OpenGL drawing surface: created and destroyed on request,
// presents its back buffer, hands out the GL value every OpenGL call goes
// through, and carries the requested size, framebuffer depths and a resize
// handler. The native window (GLWindow) is its implementation.

#include "zq/brenn/Common.hpp"

#include <cstdint>
#include <functional>
#include <mutex>

namespace zq::brenn {

class GLContext {
public:
    using ResizeHandler = std::function<void(std::int32_t width, std::int32_t height)>;
    using Block = std::function<void(GL gl)>;

    virtual ~GLContext() = default;

    // Creates the surface and its OpenGL context, makes it current, sets created.
    virtual GLContext& create() = 0;
    // Releases the context and the surface; created becomes false.
    virtual GLContext& destroy() = 0;
    virtual GLContext& swapBuffers() = 0;
    virtual GL getGL() = 0;
    // Ends a use of the value getGL gave.
    virtual void releaseGL() = 0;

    // Runs block with the GL value under this context's lock: getGL, block,
    // releaseGL. When getGL or the block throws, releaseGL is skipped, the
    // lock is released and the exception passes on.
    virtual void use(const Block& block);

    virtual GLContext& setWidth(std::int32_t value);
    virtual std::int32_t width() const;
    virtual GLContext& setHeight(std::int32_t value);
    virtual std::int32_t height() const;
    // 0 stands for the screen's current depth, filled in at creation.
    virtual GLContext& setColorBits(std::int32_t value);
    virtual std::int32_t colorBits() const;
    virtual GLContext& setDepthBits(std::int32_t value);
    virtual std::int32_t depthBits() const;
    virtual GLContext& setAlphaBits(std::int32_t value);
    virtual std::int32_t alphaBits() const;
    virtual GLContext& setStencilBits(std::int32_t value);
    virtual std::int32_t stencilBits() const;
    virtual bool created() const;
    // Replaces the handler the implementation calls with the new client size.
    virtual GLContext& setResizeHandler(ResizeHandler handler);

protected:
    std::int32_t width_ = 640;
    std::int32_t height_ = 480;
    std::int32_t colorBits_ = 0;
    std::int32_t depthBits_ = 16;
    std::int32_t alphaBits_ = 0;
    std::int32_t stencilBits_ = 0;
    bool created_ = false;
    ResizeHandler resizeHandler_;
    std::recursive_mutex lock_;
};

} // namespace zq::brenn
