/*
 * Drives the native OpenGL window through creation, messages and destruction against a logging
 * Win32 table and scripted WGL functions. Both write into one call list, so a test can check the
 * order of calls across the two. The scripted functions find their state through the global wgl,
 * which must point at a live fake before a window is created. Creation normally takes two passes:
 * a first window and context ask the extension for a pixel format, then a second window is made
 * with it. Handles are logged under numbered names, so hwnd2 or rc2 in an expected call means the
 * second pass.
 */
#include "zq/brenn/backend/native/Win32.hpp"

#include "tests/platform/FakeWin32.hpp"
#include "zq/brenn/Brenn.hpp"
#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/platform/Win32.hpp"
#include "zq/core/Exception.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace zq::brenn::backend::native {
namespace {

using namespace win32;
using ::testing::ElementsAre;
using zq::test::FakeWin32;

// The WGL side as the window sees it, scripted and logged into the fake.
struct FakeWgl {
    // Not owned. The scripted functions use it unchecked, so it has to be set again whenever a
    // test brings its own fake.
    FakeWin32* fake = nullptr;
    bool extensionPresent = true;
    // These three are the answer to the format query. By default it succeeds with one format,
    // number 42.
    BOOL arbResult = 1;
    UINT arbCount = 1;
    int arbFormat = 42;
    // Records stay here after wglDeleteContext, so the names keep their numbers and a later
    // context can't take the address of a deleted one.
    std::vector<std::unique_ptr<GLContextRecord>> contexts;

    // Names follow the order of creation: the record at index 0 is rc1. A null or unknown handle
    // gives "null".
    std::string name(HGLRC rc) const {
        for (std::size_t i = 0; i < contexts.size(); ++i)
            if (contexts[i].get() == rc) return "rc" + std::to_string(i + 1);
        return "null";
    }
};
// The WGL slots hold plain function pointers, which can't carry state, so the script has to be
// global.
FakeWgl wgl;

// The call is logged before a scripted failure is applied, so a test can find the failing call in
// the list. A refused call adds no record and uses up no number.
HGLRC fakeCreateContext(HDC hdc) {
    wgl.fake->calls.push_back("wglCreateContext(" + wgl.fake->name(hdc) + ")");
    if (wgl.fake->failing.count("wglCreateContext")) return nullptr;
    wgl.contexts.push_back(std::make_unique<GLContextRecord>());
    return wgl.contexts.back().get();
}
// Only making a context current can be told to fail. Releasing with a null context succeeds, so
// cleanup runs on as usual.
BOOL fakeMakeCurrent(HDC hdc, HGLRC rc) {
    wgl.fake->calls.push_back("wglMakeCurrent(" + wgl.fake->name(hdc) + ", " + wgl.name(rc) + ")");
    return rc && wgl.fake->failing.count("wglMakeCurrent") ? 0 : 1;
}
BOOL fakeDeleteContext(HGLRC rc) {
    wgl.fake->calls.push_back("wglDeleteContext(" + wgl.name(rc) + ")");
    return 1;
}
BOOL fakeSetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(pfd);
    // The log says only whether the descriptor was blank. In the second pass it is expected to be,
    // because the format number already came from the extension.
    bool zero = std::all_of(bytes, bytes + sizeof *pfd, [](unsigned char b) { return b == 0; });
    wgl.fake->calls.push_back("wglSetPixelFormat(" + wgl.fake->name(hdc) + ", " + std::to_string(format) +
                              (zero ? ", zero" : ", filled") + ")");
    return wgl.fake->failing.count("wglSetPixelFormat") ? 0 : 1;
}
const char* fakeExtensionsString() { return "WGL_ARB_pixel_format WGL_EXT_extensions_string"; }
BOOL fakeChoosePixelFormatARB(HDC hdc, const int* ints, const float* floats, UINT max, int* formats, UINT* count) {
    std::ostringstream line;
    line << "wglChoosePixelFormatARB(" << wgl.fake->name(hdc) << ",";
    // The list is made of key and value pairs and ends with key 0, whose value is read and printed
    // as well, giving the closing "0=0". Keys are logged in hex and values in decimal, so the
    // value 0x2027 shows up as 8231.
    for (const int* p = ints;; p += 2) {
        line << " " << std::hex << p[0] << "=" << std::dec << p[1];
        if (p[0] == 0) break;
    }
    line << ", floats " << floats[0] << " " << floats[1] << ", max " << max << ")";
    wgl.fake->calls.push_back(line.str());
    *formats = wgl.arbFormat;
    *count = wgl.arbCount;
    // The result and the count are scripted separately, because a query can succeed and still find
    // no format.
    return wgl.arbResult;
}
// These two write nothing and log nothing; they only give the extension's attribute queries an
// address to resolve to.
BOOL fakeAttribiv(HDC, int, int, UINT, const int*, int*) { return 0; }
BOOL fakeAttribfv(HDC, int, int, UINT, const int*, float*) { return 0; }
PROC fakeGetProcAddress(const char* name) {
    // With the extension absent even the extensions string has no address, so the window has no
    // list of extensions to read.
    if (!wgl.extensionPresent) return nullptr;
    std::string n = name;
    if (n == "wglGetExtensionsStringEXT") return reinterpret_cast<PROC>(&fakeExtensionsString);
    if (n == "wglChoosePixelFormatARB") return reinterpret_cast<PROC>(&fakeChoosePixelFormatARB);
    if (n == "wglGetPixelFormatAttribivARB") return reinterpret_cast<PROC>(&fakeAttribiv);
    if (n == "wglGetPixelFormatAttribfvARB") return reinterpret_cast<PROC>(&fakeAttribfv);
    return nullptr;
}

// Replaces five WGL slots for the length of a test and puts the loaded addresses back afterwards,
// since the slots are shared by the whole process.
class GLWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Start-up runs on the system's table, not on this test's fake.
        win32::Api* scripted = win32::setApi(nullptr);
        zq::brenn::initBrenn();
        // setApi handed back the table that was in force, the one of the fake member, which was
        // built before SetUp. Without this line the test would call the system's table.
        win32::setApi(scripted);
        // Loading comes before the slots are saved and replaced. Otherwise the saved addresses
        // could be null, and the load inside create() would write over the fakes.
        zq::brenn::loadOpenGL();
        // The values are matched to the members of Saved by position, so the two orders must
        // agree.
        saved = {zq::brenn::wglCreateContext, zq::brenn::wglMakeCurrent, zq::brenn::wglDeleteContext,
                 zq::brenn::wglSetPixelFormat, zq::brenn::wglGetProcAddress};
        zq::brenn::wglCreateContext = &fakeCreateContext;
        zq::brenn::wglMakeCurrent = &fakeMakeCurrent;
        zq::brenn::wglDeleteContext = &fakeDeleteContext;
        zq::brenn::wglSetPixelFormat = &fakeSetPixelFormat;
        zq::brenn::wglGetProcAddress = &fakeGetProcAddress;
        // A fresh script also drops the contexts of the previous test, so numbering starts again
        // at rc1.
        wgl = FakeWgl{};
        wgl.fake = &fake;
        registerWindowClass();
        // Registering the class has been logged too. Clearing the list lets a test compare it from
        // the first call of its own.
        fake.calls.clear();
    }
    void TearDown() override {
        zq::brenn::wglCreateContext = saved.create;
        zq::brenn::wglMakeCurrent = saved.makeCurrent;
        zq::brenn::wglDeleteContext = saved.remove;
        zq::brenn::wglSetPixelFormat = saved.setPixelFormat;
        zq::brenn::wglGetProcAddress = saved.getProcAddress;
    }

    // The window-creation calls, without the default handling of messages.
    std::vector<std::string> creationCalls() const {
        std::vector<std::string> out;
        for (const std::string& c : fake.calls)
            if (c.rfind("DefWindowProcA", 0) != 0 && c.rfind("PeekMessageA", 0) != 0) out.push_back(c);
        return out;
    }

    // create() with standard output captured.
    std::string createCapturingOutput(GLWindow& window) {
        ::testing::internal::CaptureStdout();
        // A capture must be ended even when create() throws, because only one can be active at a
        // time. The text is kept in output, where a test that catches the exception can still read
        // it.
        try {
            window.create();
        } catch (...) {
            output = ::testing::internal::GetCapturedStdout();
            throw;
        }
        return output = ::testing::internal::GetCapturedStdout();
    }

    struct Saved {
        HGLRC (*create)(HDC);
        BOOL (*makeCurrent)(HDC, HGLRC);
        BOOL (*remove)(HGLRC);
        BOOL (*setPixelFormat)(HDC, int, const PIXELFORMATDESCRIPTOR*);
        PROC (*getProcAddress)(const char*);
    } saved{};
    FakeWin32 fake;
    std::string output;
    GLWindow::MessageHook noHook;
};

// The client area of 640 by 480 has grown by the frame to 646 by 506. The position is INT_MIN,
// which Windows reads as a request for its default placement.
const char* const firstPassWindow =
    "CreateWindowExA(0x40000, BrennWindow, zq.brenn.GLWindow, 0x6ca0000, -2147483648, -2147483648, 646, 506)";
// The window asks for 0 colour bits by default; the 32 here is the depth read from the screen just
// before.
const char* const firstPassFormat =
    "ChoosePixelFormat(hdc1, size 40, flags 0x25, color 32, alpha 0, depth 16, stencil 0)";

TEST_F(GLWindowTest, NewWindowDefaults) {
    GLWindow window;
    EXPECT_EQ(window.title(), "zq.brenn.GLWindow");
    EXPECT_TRUE(window.decorations());
    EXPECT_FALSE(window.fullscreen());
    EXPECT_FALSE(window.visible());
    EXPECT_FALSE(window.created());
    // INT_MIN means that no position was chosen. It is passed on unchanged when the window is
    // created.
    EXPECT_EQ(window.position().x, INT_MIN);
    EXPECT_EQ(window.position().y, INT_MIN);
    EXPECT_EQ(window.width(), 640);
    EXPECT_EQ(window.height(), 480);
    EXPECT_FALSE(window.getGL().handle);
    EXPECT_FALSE(window.pixelFormatChosen);
}

TEST_F(GLWindowTest, CreateTakesTheExtensionsFormatInASecondWindow) {
    GLWindow window;
    EXPECT_EQ(createCapturingOutput(window), "");
    // The first context exists only so that the extension can be asked, and it is released in
    // reverse order of acquisition before the second window is made. A second window is needed
    // because Windows lets the pixel format of a window be set only once.
    EXPECT_THAT(creationCalls(),
                ElementsAre("AdjustWindowRectEx(0x6ca0000, 0, 0x40000)", firstPassWindow, "GetDC(hwnd1)", "GetDC(null)",
                            "GetDeviceCaps(screenDC, 12)", "ReleaseDC(null, screenDC)", firstPassFormat,
                            "SetPixelFormat(hdc1, 7)", "wglCreateContext(hdc1)", "wglMakeCurrent(hdc1, rc1)",
                            "wglChoosePixelFormatARB(hdc1, 2001=1 2003=8231 2014=32 201b=0 2022=16 2023=0 "
                            "2011=1 0=0, floats 0 0, max 1)",
                            "wglMakeCurrent(hdc1, null)", "wglDeleteContext(rc1)", "ReleaseDC(hwnd1, hdc1)",
                            "DestroyWindow(hwnd1)", "AdjustWindowRectEx(0x6ca0000, 0, 0x40000)",
                            "CreateWindowExA(0x40000, BrennWindow, zq.brenn.GLWindow, 0x6ca0000, -2147483648, "
                            "-2147483648, 646, 506)",
                            "GetDC(hwnd2)", "wglSetPixelFormat(hdc2, 42, zero)", "wglCreateContext(hdc2)",
                            "wglMakeCurrent(hdc2, rc2)", "ShowWindow(hwnd2, 1)"));
    EXPECT_TRUE(window.created());
    EXPECT_TRUE(window.visible());
    EXPECT_TRUE(window.pixelFormatChosen);
    EXPECT_EQ(window.pixelFormat, 42);
    // The default of 0 has been replaced by the depth of the screen.
    EXPECT_EQ(window.colorBits(), 32);
    EXPECT_EQ(fake.name(window.hwnd), "hwnd2");
    EXPECT_EQ(fake.liveWindows().size(), 1u);
    EXPECT_TRUE(window.getGL().handle);
}

TEST_F(GLWindowTest, WithoutTheExtensionTheFirstWindowStays) {
    wgl.extensionPresent = false;
    GLWindow window;
    EXPECT_EQ(createCapturingOutput(window), "[GLWindow] WARNING: WGL_ARB_pixel_format not supported\n");
    std::vector<std::string> calls = creationCalls();
    EXPECT_EQ(calls.back(), "ShowWindow(hwnd1, 1)");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DestroyWindow(hwnd1)"), 0);
    // The flag says that the question of the format is settled, not that the extension answered
    // it, so it is set here as well.
    EXPECT_TRUE(window.pixelFormatChosen);
    EXPECT_TRUE(window.created());
}

TEST_F(GLWindowTest, AnExtensionQueryWithoutFormatKeepsTheFirstWindowQuietly) {
    // A success that found no format and a failure that claims one are both refusals. The
    // extension itself is present, so no warning is printed.
    for (auto [result, count] : {std::pair<BOOL, UINT>{1, 0}, std::pair<BOOL, UINT>{0, 1}}) {
        wgl.arbResult = result;
        wgl.arbCount = count;
        fake.calls.clear();
        GLWindow window;
        EXPECT_EQ(createCapturingOutput(window), "");
        std::vector<std::string> calls = creationCalls();
        // The fake goes on numbering windows across the loop, so the name is looked up and not
        // written out.
        EXPECT_EQ(calls.back(), "ShowWindow(" + fake.name(window.hwnd) + ", 1)");
        EXPECT_EQ(fake.callsNamed({"CreateWindowExA"}).size(), 1u);
        window.destroy();
    }
}

TEST_F(GLWindowTest, FailuresReleaseWhatThePassAcquired) {
    struct Case {
        const char* failing;
        // Doubles as the expected value of pixelFormatChosen, which is set by the time the second
        // pass begins.
        bool secondPass;
        const char* message;
        // Whether the last Windows error is printed before the exception; the second-pass case
        // expects no report.
        bool reported;
        std::vector<std::string> cleanup; // the calls after the failing one
    };
    // The cleanup lists grow with the progress made: nothing after a failed window, then the
    // window, then the device context before it, then the context first of all. Something that was
    // not acquired must not be released.
    const std::vector<Case> cases = {
        {"CreateWindowExA", false, "could not create a window (CreateWindowEx)", true, {}},
        {"GetDC", false, "window hDC is null", true, {"DestroyWindow(hwnd1)"}},
        {"ChoosePixelFormat",
         false,
         "ChoosePixelFormat failed",
         true,
         {"ReleaseDC(hwnd1, hdc1)", "DestroyWindow(hwnd1)"}},
        {"SetPixelFormat", false, "SetPixelFormat failed", true, {"ReleaseDC(hwnd1, hdc1)", "DestroyWindow(hwnd1)"}},
        {"wglCreateContext",
         false,
         "wglCreateContext failed",
         true,
         {"ReleaseDC(hwnd1, hdc1)", "DestroyWindow(hwnd1)"}},
        {"wglMakeCurrent",
         false,
         "wglMakeCurrent failed",
         true,
         {"wglDeleteContext(rc1)", "ReleaseDC(hwnd1, hdc1)", "DestroyWindow(hwnd1)"}},
        {"wglSetPixelFormat",
         true,
         "wglSetPixelFormat failed",
         false,
         {"ReleaseDC(hwnd2, hdc2)", "DestroyWindow(hwnd2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // A new fake takes over as the current table, with an empty log and numbering from 1. It
        // is declared before the window, so it outlives the window's destructor.
        FakeWin32 local;
        wgl.fake = &local;
        wgl.contexts.clear();
        local.failing.insert(c.failing);
        local.errorMessage = "Access is denied.";
        // The class registered in SetUp went to the fixture's fake, so this one needs its own
        // registration.
        registerWindowClass();
        GLWindow window;
        window.closeHandler = nullptr;
        try {
            createCapturingOutput(window);
            ADD_FAILURE() << "create must fail";
        } catch (const zq::core::Exception& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_STREQ(e.typeName(), "zq.core.Exception.Exception");
        }
        EXPECT_EQ(output, c.reported ? "Last winapi error (code=5): Access is denied.\n" : "");
        std::vector<std::string> calls;
        // Destroying a window sends messages and reporting an error looks up its text. Both would
        // otherwise appear among the cleanup calls.
        for (const std::string& s : local.calls)
            if (s.rfind("DefWindowProcA", 0) != 0 && s.rfind("FormatMessageA", 0) != 0) calls.push_back(s);
        // Searching from the back finds the last call of that name. Matching only at position 0
        // keeps SetPixelFormat from matching wglSetPixelFormat.
        auto failed = std::find_if(calls.rbegin(), calls.rend(),
                                   [&](const std::string& s) { return s.rfind(c.failing, 0) == 0; });
        ASSERT_NE(failed, calls.rend());
        // The base of a reverse iterator is the element after the one found, so this range starts
        // just behind the failing call.
        EXPECT_EQ(std::vector<std::string>(failed.base(), calls.end()), c.cleanup);
        EXPECT_FALSE(window.created());
        EXPECT_FALSE(window.visible());
        EXPECT_EQ(window.hwnd, nullptr);
        EXPECT_EQ(window.hdc, nullptr);
        EXPECT_EQ(window.hglrc, nullptr);
        EXPECT_TRUE(local.liveWindows().empty());
        EXPECT_EQ(window.pixelFormatChosen, c.secondPass);
        // The local fake ends with this round, so the global must stop pointing at it.
        wgl.fake = &fake;
    }
    EXPECT_EQ(output, "");
}

TEST_F(GLWindowTest, AFailedFormatQueryReleasesContextDeviceContextAndWindow) {
    auto* const realGetError = zq::brenn::glGetError;
    // The extensions string is read cleanly; the format query then fails.
    static int queries;
    // A lambda that becomes a plain function pointer can't capture, so the counter is static and
    // has to be set back for a repeated run.
    queries = 0;
    // The first error check follows the reading of the extensions string and the second follows
    // the format query. Another checked call added before the query would shift this count.
    zq::brenn::glGetError = +[]() -> GLenum { return ++queries == 2 ? GL_INVALID_OPERATION : GL_NO_ERROR; };
    GLWindow window;
    try {
        createCapturingOutput(window);
        ADD_FAILURE() << "create must fail";
    } catch (const zq::core::Exception& e) {
        EXPECT_EQ(e.message().rfind("OpenGL error \"invalid operation\" in wglChoosePixelFormat(", 0), 0u)
            << e.message();
    }
    // Restored before the checks, because a failing ASSERT leaves the test at once and the slot is
    // shared by the whole process.
    zq::brenn::glGetError = realGetError;
    std::vector<std::string> calls = creationCalls();
    auto query = std::find_if(calls.begin(), calls.end(),
                              [](const std::string& c) { return c.rfind("wglChoosePixelFormatARB", 0) == 0; });
    ASSERT_NE(query, calls.end());
    // On this path the context is deleted directly; the release through wglMakeCurrent(hdc1, null)
    // seen in a normal first pass is not among the calls.
    EXPECT_EQ(std::vector<std::string>(query + 1, calls.end()),
              (std::vector<std::string>{"wglDeleteContext(rc1)", "ReleaseDC(hwnd1, hdc1)", "DestroyWindow(hwnd1)"}));
    EXPECT_EQ(output, "");
    EXPECT_FALSE(window.created());
    EXPECT_EQ(window.hwnd, nullptr);
    EXPECT_EQ(window.hdc, nullptr);
    EXPECT_EQ(window.hglrc, nullptr);
    // The flag was set before the query gave its answer, so it stays true although creation
    // failed.
    EXPECT_TRUE(window.pixelFormatChosen);
    EXPECT_TRUE(fake.liveWindows().empty());
}

TEST_F(GLWindowTest, CreateAfterAFailedLoadLoadsTheLibrariesFirst) {
    const std::vector<std::string> names = glLibraryNames;
    // Makes the libraries count as not loaded, so that create() itself has to load them.
    zq::brenn::detail::resetOpenGLLoading();
    // The fakes fill the WGL table again, so it counts as complete.
    zq::brenn::wglCreateContext = &fakeCreateContext;
    zq::brenn::wglMakeCurrent = &fakeMakeCurrent;
    zq::brenn::wglDeleteContext = &fakeDeleteContext;
    zq::brenn::wglSetPixelFormat = &fakeSetPixelFormat;
    zq::brenn::wglGetProcAddress = &fakeGetProcAddress;
    glLibraryNames = {"libzq-no-such-gl.so.1"};
    {
        GLWindow window;
        try {
            createCapturingOutput(window);
            ADD_FAILURE() << "create must fail";
        } catch (const zq::core::Exception& e) {
            EXPECT_EQ(e.message().rfind("OpenGL library not found. Tried [\"libzq-no-such-gl.so.1\"] in [", 0), 0u);
        }
        // The load comes before the first window, so its failure leaves nothing to release.
        EXPECT_EQ(window.hwnd, nullptr);
        EXPECT_TRUE(fake.liveWindows().empty());
        EXPECT_TRUE(window.getGL().handle) << "the GL value, once made, stays";
        // With the names restored the same window object can be tried again; the failed attempt
        // must not have spoilt it.
        glLibraryNames = names;
        createCapturingOutput(window);
        EXPECT_TRUE(window.created());
        EXPECT_FALSE(openGLLibraryPath().empty());
        EXPECT_FALSE(openGLULibraryPath().empty());
        // The window has to go while the WGL slots are still filled, because the reset below
        // clears them.
        window.destroy();
    }
    // Some slots were filled by hand, so they are cleared and then filled again from the real
    // libraries for the tests that follow.
    zq::brenn::detail::resetOpenGLLoading();
    zq::brenn::loadOpenGL();
}

TEST_F(GLWindowTest, TheReportKeepsItsFormWhenTheTextIsMissing) {
    // With the text lookup refused, the report still prints the code and leaves the place of the
    // text empty.
    fake.failing.insert("FormatMessageA");
    fake.lastError = 1400;
    ::testing::internal::CaptureStdout();
    reportLastWinapiError();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Last winapi error (code=1400): \n");
    // 0x1200 asks for the system's text with its insert markers left alone, 0x400 is the user's
    // default language, and 512 is the size of the buffer.
    EXPECT_EQ(fake.callsNamed({"FormatMessageA"}),
              std::vector<std::string>{"FormatMessageA(0x1200, 1400, 0x400, 512)"});
}

TEST_F(GLWindowTest, UndecoratedWindowGetsThePopupStyleAndExactClientSize) {
    GLWindow window;
    window.setDecorations(false).setTitle("Vexmoor").setWidth(800);
    window.setHeight(600);
    window.setPosition(vec2i(10, 20));
    EXPECT_TRUE(fake.calls.empty()) << "setters before create only store";
    createCapturingOutput(window);
    // The window is first created with a frame, 806 by 626, then changes its style and is set back
    // to exactly 800 by 600. Flags 0x36 include "no move", so the 0, 0 does not undo the position.
    // Both passes do this.
    EXPECT_THAT(
        fake.callsNamed({"CreateWindowExA", "SetWindowLongA", "SetWindowPos"}),
        ElementsAre("CreateWindowExA(0x40000, BrennWindow, Vexmoor, 0x6ca0000, 10, 20, 806, 626)",
                    "SetWindowLongA(hwnd1, GWL_STYLE, 0x86000000)", "SetWindowPos(hwnd1, null, 0, 0, 800, 600, 0x36)",
                    "CreateWindowExA(0x40000, BrennWindow, Vexmoor, 0x6ca0000, 10, 20, 806, 626)",
                    "SetWindowLongA(hwnd2, GWL_STYLE, 0x86000000)", "SetWindowPos(hwnd2, null, 0, 0, 800, 600, 0x36)"));
}

TEST_F(GLWindowTest, FullScreenSwitchesTheDisplayOrFallsBackToAWindow) {
    for (LONG change : {DISP_CHANGE_SUCCESSFUL, DISP_CHANGE_FAILED}) {
        SCOPED_TRACE(change);
        fake.calls.clear();
        // Decides how the fake answers the request to change the display mode.
        fake.displayChange = change;
        GLWindow window;
        window.setFullscreen(true);
        createCapturingOutput(window);
        bool switched = change == DISP_CHANGE_SUCCESSFUL;
        // When the change is refused the setting itself turns false, so the window is treated as
        // an ordinary one from then on.
        EXPECT_EQ(window.fullscreen(), switched);
        // In full screen there is no frame, so the size stays 640 by 480, and the extra 8 in the
        // extended style keeps the window on top. The fallback is the usual framed window.
        std::vector<std::string> expected = {"ChangeDisplaySettingsA(640x480x0, 0x1c0000, 0x4)",
                                             switched ? "CreateWindowExA(0x40008, BrennWindow, zq.brenn.GLWindow, "
                                                        "0x86000000, -2147483648, -2147483648, 640, 480)"
                                                      : firstPassWindow};
        std::vector<std::string> calls = fake.callsNamed({"ChangeDisplaySettingsA", "CreateWindowExA"});
        // Only the first two calls count here, since the second pass creates a window again.
        EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 2), expected);
        // Windows requires the size field to be filled in; 156 bytes is the size of the ANSI
        // structure.
        EXPECT_EQ(fake.lastDisplayMode.dmSize, 156);
        fake.calls.clear();
        window.destroy();
        // Passing null returns to the desktop's own mode. That may happen only if this window had
        // changed it.
        EXPECT_EQ(fake.callsNamed({"ChangeDisplaySettingsA"}),
                  switched ? std::vector<std::string>{"ChangeDisplaySettingsA(null, 0x0)"}
                           : std::vector<std::string>{});
    }
}

TEST_F(GLWindowTest, DestroyAndCreateAgainRunBothPassesWithTheSameHandle) {
    GLWindow window;
    // Destroying a window that was never created must not touch the system.
    window.destroy();
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_FALSE(window.created());
    createCapturingOutput(window);
    auto handle = window.getGL().handle;
    window.destroy();
    EXPECT_FALSE(window.created());
    // Clearing the flag is what makes the next create() start with the first pass again.
    EXPECT_FALSE(window.pixelFormatChosen);
    EXPECT_EQ(window.hwnd, nullptr);
    fake.calls.clear();
    createCapturingOutput(window);
    // GL values handed out before the destruction share this handle, so they stay tied to the
    // window after it is created anew.
    EXPECT_EQ(window.getGL().handle, handle);
    EXPECT_EQ(fake.callsNamed({"CreateWindowExA"}).size(), 2u);
    // ChoosePixelFormat belongs to the first pass only, while a window is created in both.
    EXPECT_EQ(fake.callsNamed({"ChoosePixelFormat"}).size(), 1u);
}

TEST_F(GLWindowTest, HandleMessage) {
    GLWindow window;
    window.closeHandler = nullptr;
    createCapturingOutput(window);
    std::vector<std::pair<int, int>> resizes;
    // Set after creation, so that only sizes from the messages below are recorded.
    window.setResizeHandler([&](int w, int h) { resizes.emplace_back(w, h); });
    struct Case {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        bool defaultHandling;
        // The state expected after the message. The cases run on one window and build on each
        // other: a message that does not concern visibility keeps the value left by the case
        // before it.
        bool visible;
        std::vector<std::pair<int, int>> resizes;
    };
    // Minimizing reports a size of 0 by 0, while the two messages about other windows being
    // maximized or shown change visibility but report no size. The screen saver and monitor
    // commands are swallowed so that Windows does not act on them.
    const Case cases[] = {
        {WM_SIZE, SIZE_MINIMIZED, 0, true, false, {{0, 0}}},
        {WM_SIZE, SIZE_MAXHIDE, MAKELPARAM(5, 5), true, false, {}},
        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600), true, true, {{800, 600}}},
        {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1024, 768), true, true, {{1024, 768}}},
        {WM_SIZE, SIZE_MAXSHOW, MAKELPARAM(1, 1), true, true, {}},
        {WM_SYSCOMMAND, SC_SCREENSAVE, 0, false, true, {}},
        {WM_SYSCOMMAND, SC_MONITORPOWER, 2, false, true, {}},
        {WM_SYSCOMMAND, SC_MONITORPOWER | 1, 0, true, true, {}}, // compared as a whole
        {WM_SYSCOMMAND, SC_CLOSE, 0, true, true, {}},
        {WM_MOVE, 0, static_cast<LPARAM>(0xFFF0FFF8), false, true, {}},
        {WM_KEYDOWN, 0x41, 0, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(zq::test::hex(c.msg) + " " + zq::test::hex(c.wParam));
        fake.calls.clear();
        resizes.clear();
        LRESULT result = window.handleMessage(c.msg, c.wParam, c.lParam);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(fake.callsNamed({"DefWindowProcA"}).size(), c.defaultHandling ? 1u : 0u);
        EXPECT_EQ(window.visible(), c.visible);
        EXPECT_EQ(resizes, c.resizes);
    }
    // The two halves of the parameter are signed 16-bit values: 0xFFF8 is -8 and 0xFFF0 is -16.
    // Read as unsigned, a window left of the screen would appear at 65528.
    EXPECT_EQ(window.position().x, -8);
    EXPECT_EQ(window.position().y, -16);
    // The size comes from the maximize message; the later 1 by 1 of SIZE_MAXSHOW was not stored.
    EXPECT_EQ(window.clientWidth, 1024);
    EXPECT_EQ(window.clientHeight, 768);
}

TEST_F(GLWindowTest, TheHookSeesEveryMessageFirst) {
    std::vector<UINT> seen; // outlives the window, whose hook also sees WM_DESTROY
    bool answer = false;
    GLWindow window;
    createCapturingOutput(window);
    window.messageHook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        EXPECT_EQ(hwnd, window.hwnd);
        EXPECT_EQ(result, 0);
        seen.push_back(msg);
        // The result is written in both modes, so the test can tell when the window uses it and
        // when it drops it.
        result = 17;
        return answer;
    };
    fake.calls.clear();
    EXPECT_EQ(window.handleMessage(WM_MOVE, 0, MAKELPARAM(3, 4)), 17);
    EXPECT_EQ(window.position().x, INT_MIN) << "a hook answering false ends the message";
    EXPECT_TRUE(fake.callsNamed({"DefWindowProcA"}).empty());
    answer = true;
    EXPECT_EQ(window.handleMessage(WM_MOVE, 0, MAKELPARAM(3, 4)), 0);
    EXPECT_EQ(window.position().x, 3);
    EXPECT_EQ(window.handleMessage(WM_KEYUP, 0, 0), 0) << "the hook's result is ignored when it answers true";
    // Of the two messages let through, only WM_KEYUP reaches the default handling; the window
    // deals with WM_MOVE itself.
    EXPECT_EQ(fake.callsNamed({"DefWindowProcA"}).size(), 1u);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_MOVE, WM_MOVE, WM_KEYUP}));
    window.messageHook = nullptr;
}

TEST_F(GLWindowTest, CloseRequestDestroysACreatedWindowAndTellsTheOwner) {
    for (UINT msg : {WM_CLOSE, WM_QUIT}) {
        GLWindow window;
        int closes = 0;
        window.closeHandler = [&] { ++closes; };
        createCapturingOutput(window);
        // The window clears its own handle during the close, so a copy is needed to look up the
        // name afterwards.
        HWND hwnd = window.hwnd;
        fake.calls.clear();
        // The message is only queued here and takes effect when update() pumps it.
        fake.PostMessageA(hwnd, msg, 0, 0);
        window.update();
        EXPECT_FALSE(window.created());
        EXPECT_FALSE(window.visible());
        EXPECT_EQ(window.hwnd, nullptr);
        EXPECT_EQ(window.hdc, nullptr);
        EXPECT_EQ(window.hglrc, nullptr);
        EXPECT_EQ(closes, 1);
        EXPECT_THAT(fake.calls, ::testing::Contains("DestroyWindow(" + fake.name(hwnd) + ")"));
        // The default handling comes after the destruction, so it is given the handle that has
        // already been cleared.
        EXPECT_EQ(fake.callsNamed({"DefWindowProcA"}).back().rfind("DefWindowProcA(null, ", 0), 0u);
        // Not created: only the default handling.
        fake.calls.clear();
        // The window is gone, so a repeated request must neither destroy it nor tell the owner a
        // second time.
        window.handleMessage(msg, 0, 0);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(fake.callsNamed({"DestroyWindow"}).size(), 0u);
        EXPECT_EQ(fake.callsNamed({"DefWindowProcA"}).size(), 1u);
    }
}

TEST_F(GLWindowTest, OperationsOnACreatedWindow) {
    GLWindow window;
    createCapturingOutput(window);
    fake.calls.clear();
    window.setTitle("Arena").setPosition(vec2i(5, 6));
    // MoveWindow takes position and size together, so changing one sends the stored values of the
    // others along.
    window.setWidth(320);
    window.showCursor(true); // already visible: nothing
    // Windows counts calls to ShowCursor, so a repeated call would have to be undone as often. The
    // window passes on only a real change, which leaves one call in the list.
    window.showCursor(false);
    window.showCursor(false);
    window.swapBuffers();
    EXPECT_THAT(fake.calls, ElementsAre("SetWindowTextA(hwnd2, Arena)", "MoveWindow(hwnd2, 5, 6, 640, 480, 1)",
                                        "MoveWindow(hwnd2, 5, 6, 320, 480, 1)", "ShowCursor(0)", "SwapBuffers(hdc2)"));
    EXPECT_EQ(window.title(), "Arena");
    window.destroy();
    fake.calls.clear();
    window.swapBuffers();
    // Without a window the title is only stored.
    window.setTitle("Later");
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(GLWindowTest, UpdatePumpsTheWindowsMessages) {
    GLWindow window;
    createCapturingOutput(window);
    fake.PostMessageA(window.hwnd, WM_MOVE, 0, MAKELPARAM(70, 80));
    fake.PostMessageA(window.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    // Addressed to no window, so a pump that asks only for its own window's messages leaves it
    // alone.
    fake.PostMessageA(nullptr, 0x8000, 0, 0); // a thread message stays queued
    fake.calls.clear();
    window.update();
    EXPECT_EQ(window.position().x, 70);
    EXPECT_EQ(window.clientWidth, 300);
    EXPECT_EQ(fake.queue.size(), 1u);
    // Two calls fetch the two messages and a third finds none left, which ends the loop.
    EXPECT_EQ(fake.callsNamed({"PeekMessageA"}).size(), 3u);
}

TEST_F(GLWindowTest, StartUpRegistersTheClassAndProbesAPixelFormat) {
    FakeWin32 local;
    initWindowing();
    // Nothing is attached to the probe: its messages get the default handling.
    EXPECT_THAT(local.callsNamed({"DefWindowProcA"}), ElementsAre(::testing::StartsWith("DefWindowProcA(hwnd1, 0x1, "),
                                                                  "DefWindowProcA(hwnd1, 0x2, 0x0, 0x0)"));
    // The probe passes a blank descriptor, unlike a real window, and gives back both the device
    // context and the window.
    EXPECT_THAT(local.callsNamed({"RegisterClassExA", "CreateWindowExA", "GetDC", "ChoosePixelFormat", "ReleaseDC",
                                  "DestroyWindow"}),
                ElementsAre("RegisterClassExA(BrennWindow, 0x23)",
                            "CreateWindowExA(0x0, BrennWindow, hackWindow, 0x6000000, 0, 0, 16, 16)", "GetDC(hwnd1)",
                            "ChoosePixelFormat(hdc1, size 0, flags 0x0, color 0, alpha 0, depth 0, stencil 0)",
                            "ReleaseDC(hwnd1, hdc1)", "DestroyWindow(hwnd1)"));
    FakeWin32 refusing;
    // Without the class no window could be created, so this failure has to throw.
    refusing.failing = {"RegisterClassExA"};
    try {
        initWindowing();
        FAIL() << "registration failure must throw";
    } catch (const zq::core::Exception& e) {
        EXPECT_EQ(e.message(), "Could not register window class 'BrennWindow'");
    }
    FakeWin32 noWindow;
    noWindow.failing = {"CreateWindowExA"};
    // The probe is optional: when its window can't be made, start-up goes on and no device context
    // is requested.
    EXPECT_NO_THROW(initWindowing());
    EXPECT_TRUE(noWindow.callsNamed({"GetDC"}).empty());
}

} // namespace
} // namespace zq::brenn::backend::native
