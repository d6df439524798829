// WGL and the GDI pixel-format calls over GLX, on a private Xvfb.

#include "platform/win32/Api.hpp"
#include "platform/win32/Hwnd.hpp"
#include "platform/win32/PixelFormat.hpp"
#include "platform/win32/Wgl.hpp"
#include "tests/support/Xvfb.hpp"
#include "zq/brenn/Brenn.hpp"
#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/platform/Win32.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace win32 {
namespace {

// Takes the pixel-format and WGL calls through their real sequence on an X server. The fixture
// gives each test a new window and device context with no pixel format set, which both tests rely
// on, because a format cannot be changed once set. The first test chooses, describes and sets a
// format; the second goes on to create a context, make it current and use the extension functions.
// That order is required: a context needs a pixel format, and extension lookups need a current
// context.
class Wgl : public ::testing::Test {
protected:
    void SetUp() override {
        ZQ_REQUIRE_PRIVATE_XVFB();
        zq::brenn::initBrenn();
        zq::brenn::initPlatformWin32();
        zq::brenn::loadOpenGL();
        hwnd = CreateWindowExA(0, "BrennWindow", "wgl", WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 32, 32, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        hdc = GetDC(hwnd);
        ASSERT_NE(hdc, nullptr);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so hwnd may still be null
        // here.
        if (hwnd) {
            ReleaseDC(hwnd, hdc);
            DestroyWindow(hwnd);
        }
    }

    static PIXELFORMATDESCRIPTOR windowRequest() {
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof pfd;
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.cColorBits = 32;
        pfd.cDepthBits = 16;
        return pfd;
    }

    HWND hwnd = nullptr;
    HDC hdc = nullptr;
};

TEST_F(Wgl, PixelFormatIsChosenDescribedAndSetOnce) {
    const PIXELFORMATDESCRIPTOR request = windowRequest();
    const int format = ChoosePixelFormat(hdc, &request);
    ASSERT_GT(format, 0);
    PIXELFORMATDESCRIPTOR pfd{};
    const int count = DescribePixelFormat(hdc, format, sizeof pfd, &pfd);
    ASSERT_GE(count, format);
    // Without a descriptor to fill, the call still returns the number of formats, whatever format
    // number is given.
    EXPECT_EQ(DescribePixelFormat(hdc, 0, 0, nullptr), count);
    // The format may have further flags, so only the requested ones are compared.
    EXPECT_EQ(pfd.dwFlags & request.dwFlags, request.dwFlags);
    EXPECT_EQ(pfd.cColorBits, 32);
    EXPECT_GE(pfd.cDepthBits, 16);

    EXPECT_FALSE(SetPixelFormat(hdc, count + 1, &request));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    EXPECT_TRUE(SetPixelFormat(hdc, format, &request));
    EXPECT_EQ(hdc->pixelFormat, format);
    // Setting the same format again succeeds; only a different one is refused.
    EXPECT_TRUE(SetPixelFormat(hdc, format, &request));
    if (count > 1) {
        // Picks a number that is valid but differs from the one set, which needs at least two
        // formats.
        EXPECT_FALSE(SetPixelFormat(hdc, format == 1 ? 2 : 1, &request));
        EXPECT_EQ(hdc->pixelFormat, format);
    }
}

TEST_F(Wgl, ContextsNeedAPixelFormatAndAnswerOnlyOurExtensionNames) {
    EXPECT_EQ(wglCreateContext(hdc), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);

    const PIXELFORMATDESCRIPTOR request = windowRequest();
    ASSERT_TRUE(SetPixelFormat(hdc, ChoosePixelFormat(hdc, &request), &request));
    HGLRC context = wglCreateContext(hdc);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(wglGetProcAddress("wglChoosePixelFormatARB"), nullptr); // nothing current yet

    ASSERT_TRUE(wglMakeCurrent(hdc, context));
    EXPECT_EQ(wglGetCurrentContext(), context);
    EXPECT_EQ(wglGetCurrentDC(), hdc);
    for (const char* name : {"wglGetExtensionsStringEXT", "wglChoosePixelFormatARB", "wglGetPixelFormatAttribivARB",
                             "wglGetPixelFormatAttribfvARB"})
        EXPECT_NE(wglGetProcAddress(name), nullptr) << name;
    // Core GL and GLX names get null as well, so callers must find those functions another way.
    for (const char* name : {"wglNoSuchFunctionARB", "glClear", "glXSwapBuffers", ""})
        EXPECT_EQ(wglGetProcAddress(name), nullptr) << name;
    EXPECT_NE(std::strstr(wglGetExtensionsStringEXT(), "WGL_ARB_pixel_format"), nullptr);
    EXPECT_TRUE(swapGLBuffers(hdc));

    // The ARB choice agrees with the attributes it reports.
    const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB, 1, WGL_DEPTH_BITS_ARB, 16, WGL_DOUBLE_BUFFER_ARB, 1, 0, 0};
    int chosen = 0;
    UINT found = 0;
    // There is room for one result, so found is 1 however many formats match.
    ASSERT_TRUE(wglChoosePixelFormatARB(hdc, attributes, nullptr, 1, &chosen, &found));
    ASSERT_EQ(found, 1u);
    const int queries[] = {WGL_DEPTH_BITS_ARB, WGL_DOUBLE_BUFFER_ARB};
    int values[2] = {};
    ASSERT_TRUE(wglGetPixelFormatAttribivARB(hdc, chosen, 0, 2, queries, values));
    // Depth was asked for as a minimum and may be larger, whereas double buffering has to match
    // exactly.
    EXPECT_GE(values[0], 16);
    EXPECT_EQ(values[1], 1);
    EXPECT_FALSE(wglGetPixelFormatAttribivARB(hdc, chosen, 1, 2, queries, values)); // no layer planes

    // The context is released first, so that it is no longer current when it is deleted.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_TRUE(wglDeleteContext(context));
}

} // namespace
} // namespace win32
