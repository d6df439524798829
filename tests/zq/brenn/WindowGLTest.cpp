// The native window's OpenGL context on a private Xvfb: pixel formats and
// WGL over GLX, extension detection on a real context, checked calls and
// read-back through the window's GL value.

#include "platform/win32/Api.hpp"
#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"
#include "platform/win32/PixelFormat.hpp"
#include "tests/support/Thrown.hpp"
#include "tests/support/Xvfb.hpp"
#include "zq/brenn/Brenn.hpp"
#include "zq/brenn/GLWrap.hpp"
#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/backend/native/Win32.hpp"
#include "zq/brenn/ext/WGL_ARB_pixel_format.hpp"
#include "zq/brenn/platform/Win32.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace zq::brenn {
namespace {

using backend::native::GLWindow;

class WindowGL : public ::testing::Test {
protected:
    void SetUp() override {
        ZQ_REQUIRE_PRIVATE_XVFB();
        initBrenn();
        initPlatformWin32();
        window.setTitle("WindowGL");
        window.setWidth(64).setHeight(48).create();
        gl = window.getGL();
    }

    std::array<GLubyte, 4> backPixel(int x, int y) {
        std::array<GLubyte, 4> pixel{};
        gl.ReadBuffer(GL_BACK);
        gl.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }

    GLWindow window;
    GL gl;
};

TEST_F(WindowGL, CreateLeavesACurrentContextOnTheExtensionsFormat) {
    ASSERT_TRUE(window.created());
    EXPECT_NE(gl.handle, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), window.hglrc);
    EXPECT_EQ(wglGetCurrentDC(), window.hdc);
    EXPECT_TRUE(ext::checkPixelFormatExtension(gl));
    EXPECT_TRUE(window.pixelFormatChosen);
    EXPECT_GT(window.pixelFormat, 0);
    EXPECT_EQ(window.hdc->pixelFormat, window.pixelFormat);

    // The format meets the requested depths.
    win32::PIXELFORMATDESCRIPTOR pfd{};
    ASSERT_GT(win32::DescribePixelFormat(window.hdc, window.pixelFormat, sizeof pfd, &pfd), 0);
    EXPECT_GE(pfd.cDepthBits, 16);
    EXPECT_GE(pfd.cColorBits, window.colorBits() > 24 ? 24 : window.colorBits());
    EXPECT_TRUE(pfd.dwFlags & win32::PFD_DOUBLEBUFFER);

    // Through the checked extension call, inside its scope.
    int value = 0;
    const int attribute = ext::WGL_DEPTH_BITS_ARB;
    EXPECT_TRUE(extensionScope(gl, {static_cast<std::uint16_t>(ext::WGL_ARB_pixel_format)}).run([&] {
        EXPECT_TRUE(ext::wglGetPixelFormatAttribiv(gl, window.hdc, window.pixelFormat, 0, 1, &attribute, &value));
    }));
    EXPECT_EQ(value, pfd.cDepthBits);
}

TEST_F(WindowGL, ClearAndDrawShowInTheBackBuffer) {
    gl.Viewport(0, 0, 64, 48);
    gl.ClearColor(0, 0, 1, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(backPixel(10, 10), (std::array<GLubyte, 4>{0, 0, 255, 255}));

    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.gluOrtho2D(0, 64, 0, 48);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.Color3f(1, 1, 0);
    withBeginEnd(gl, GL_TRIANGLE_FAN, [&] {
        gl.Vertex2f(0, 0);
        gl.Vertex2f(32, 0);
        gl.Vertex2f(32, 48);
        gl.Vertex2f(0, 48);
    });
    EXPECT_EQ(backPixel(10, 10), (std::array<GLubyte, 4>{255, 255, 0, 255}));
    EXPECT_EQ(backPixel(50, 10), (std::array<GLubyte, 4>{0, 0, 255, 255}));
    EXPECT_NO_THROW(window.swapBuffers());
}

TEST_F(WindowGL, FailedCallThrowsItsExactMessage) {
    EXPECT_EQ(zq::test::thrownMessage([&] { gl.Enable(0xFFFF); }),
              "OpenGL error \"invalid enumerant\" in Enable(65535)");
}

TEST_F(WindowGL, DestroyReleasesTheContextAndCreateMakesANewOne) {
    auto handle = gl.handle;
    window.destroy();
    EXPECT_FALSE(window.created());
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    window.create();
    EXPECT_EQ(window.getGL().handle, handle);
    EXPECT_EQ(wglGetCurrentContext(), window.hglrc);
    gl.ClearColor(0, 1, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(backPixel(1, 1), (std::array<GLubyte, 4>{0, 255, 0, 255}));
}

} // namespace
} // namespace zq::brenn

namespace zq::brenn {
namespace {

// GLX hooks itself into the X connection it is used on (error and
// close-display handlers inside the OpenGL library). Unloading the library
// while that connection is open must not leave them pointing into unmapped
// memory. Runs in a fresh process of its own, so the library is really
// released there.
TEST(OpenGLUnloading, WhileAConnectionThatUsedGLXIsOpenKeepsItsHooksCallable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ZQ_REQUIRE_PRIVATE_XVFB();
    EXPECT_EXIT(
        {
            initBrenn();
            initPlatformWin32();
            {
                GLWindow window;
                window.setWidth(32).setHeight(32).create();
                window.destroy();
            }
            detail::resetOpenGLLoading();
            EXPECT_TRUE(openGLLibraryPath().empty());
            _XDisplay* display = win32::xDisplay();
            XDestroyWindow(display, 0x7FFFFF); // an X error passes through every extension's hook
            XSync(display, False);
            win32::closeXDisplay(); // so does closing the connection
            // Without exit handlers: leak checks would only list what the
            // now unloaded library kept.
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace zq::brenn
