/*
 * Sets up an EGL display, pbuffer surface and OpenGL context for drawing without a window, and
 * copies the drawn pixels back to memory. The constructor creates these in order, each step
 * needing the handles of the one before, and ends by making the context current. A failing step
 * throws with its name and the EGL error code. Reading works on whichever context is current in
 * the calling thread, so with several objects makeCurrent() must come before drawing or reading.
 */
#include "tests/support/HeadlessGL.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

#include <stdexcept>

namespace zq::test {

// The EGL_NO_ values mark what has not been created; the destructor tests the context and surface
// against them.
struct HeadlessGL::State {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

namespace {

// eglGetError() reports the most recent EGL call of this thread and resets the code, so this must
// run directly after the failing call. A bad display, for example, ends the message with "0x3008".
[[noreturn]] void fail(const std::string& step) {
    char code[16];
    std::snprintf(code, sizeof code, "%x", static_cast<unsigned>(eglGetError()));
    throw std::runtime_error("HeadlessGL: " + step + " failed (EGL error 0x" + code + ")");
}

EGLDisplay surfacelessDisplay() {
    // An extension function, so its address is asked for at run time and may be null.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) fail("eglGetPlatformDisplayEXT lookup");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) fail("eglGetPlatformDisplayEXT(surfaceless)");
    return display;
}

// RGBA bytes of a rectangle of the current context's colour buffer, once
// the drawing before it has finished.
void readRectangle(int x, int y, int width, int height, std::uint8_t* out) {
    using ReadPixelsFn = void (*)(int, int, int, int, unsigned, unsigned, void*);
    using FinishFn = void (*)();
    static const auto finish = reinterpret_cast<FinishFn>(eglGetProcAddress("glFinish"));
    static const auto readPixels = reinterpret_cast<ReadPixelsFn>(eglGetProcAddress("glReadPixels"));
    finish();
    readPixels(x, y, width, height, 0x1908 /* GL_RGBA */, 0x1401 /* GL_UNSIGNED_BYTE */, out);
}

} // namespace

HeadlessGL::HeadlessGL(int width, int height) : state_(std::make_unique<State>()), width_(width), height_(height) {
    State& s = *state_;
    s.display = surfacelessDisplay();
    if (!eglInitialize(s.display, nullptr, nullptr)) fail("eglInitialize");
    // Selects the API that eglCreateContext uses below. EGL starts out with OpenGL ES, so this has
    // to come before the context is created.
    if (!eglBindAPI(EGL_OPENGL_API)) fail("eglBindAPI(OpenGL)");
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed and still match nothing, hence the separate check of count.
    if (!eglChooseConfig(s.display, configAttributes, &config, 1, &count) || count < 1) fail("eglChooseConfig");
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    s.surface = eglCreatePbufferSurface(s.display, config, surfaceAttributes);
    if (s.surface == EGL_NO_SURFACE) fail("eglCreatePbufferSurface");
    s.context = eglCreateContext(s.display, config, EGL_NO_CONTEXT, nullptr);
    if (s.context == EGL_NO_CONTEXT) fail("eglCreateContext");
    makeCurrent();
}

// The context is released first because EGL defers destroying one that is still current. The
// display stays initialised: EGL hands the same one to other HeadlessGL objects in the process,
// and terminating it would take their contexts away.
HeadlessGL::~HeadlessGL() {
    State& s = *state_;
    eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (s.context != EGL_NO_CONTEXT) eglDestroyContext(s.display, s.context);
    if (s.surface != EGL_NO_SURFACE) eglDestroySurface(s.display, s.surface);
}

void HeadlessGL::makeCurrent() {
    if (!eglMakeCurrent(state_->display, state_->surface, state_->surface, state_->context)) fail("eglMakeCurrent");
}

std::vector<std::uint8_t> HeadlessGL::readPixels() const {
    // The cast comes first so the product is computed as size_t; 64 by 32 gives 8192 bytes. Rows
    // of four-byte pixels already meet OpenGL's default pack alignment of 4, so there is no
    // padding between them.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * height_ * 4);
    readRectangle(0, 0, width_, height_, pixels.data());
    return pixels;
}

// Each call waits for drawing to finish and reads back a single pixel, so readPixels() suits
// checks of many pixels better.
std::array<std::uint8_t, 4> HeadlessGL::pixel(int x, int y) const {
    std::array<std::uint8_t, 4> rgba{};
    readRectangle(x, y, 1, 1, rgba.data());
    return rgba;
}

} // namespace zq::test
