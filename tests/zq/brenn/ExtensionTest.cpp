// Extension support over a fake wglGetProcAddress and extensions string:
// detection once per context, the cached answers, the table growth, and
// extension scopes.

#include "tests/support/Thrown.hpp"
#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/ext/WGL_ARB_pixel_format.hpp"
#include "zq/brenn/ext/WGL_EXT_extensions_string.hpp"
#include "zq/brenn/platform/Win32.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zq::brenn {
namespace {

using ext::WGL_ARB_pixel_format;
using ext::WGL_EXT_extensions_string;

// Names passed to the fake wglGetProcAddress, in order. An empty list after a check means that the
// answer came from the cache.
std::vector<std::string> lookups;
std::map<std::string, void*> procs;
const char* extensionsString = nullptr;
// A single code, not a queue: the fake glGetError hands it out once and resets it.
GLenum pendingError = GL_NO_ERROR;

const char* fakeExtensionsString() { return extensionsString; }
// Returns 7 and not 1, so a wrapper that reduced the result to true or false would be noticed.
win32::BOOL fakeChoose(win32::HDC, const int*, const float*, win32::UINT, int*, win32::UINT*) { return 7; }
void* const chooseAddress = reinterpret_cast<void*>(&fakeChoose);
// Stored and compared, never called.
void* const someAddress = reinterpret_cast<void*>(std::uintptr_t{0x5000});

class Extensions : public ::testing::Test {
protected:
    Extensions() {
        // The constructor runs for each test in the process, so registering an extension again has
        // to be harmless.
        ext::registerExtensionsStringExtension();
        ext::registerPixelFormatExtension();
        lookups.clear();
        extensionsString = "WGL_EXT_extensions_string WGL_ARB_pixel_format";
        pendingError = GL_NO_ERROR;
        // By default all functions are found and both names are in the string; tests take away
        // what they need missing.
        procs = {{"wglGetExtensionsStringEXT", reinterpret_cast<void*>(&fakeExtensionsString)},
                 {"wglChoosePixelFormatARB", chooseAddress},
                 {"wglGetPixelFormatAttribfvARB", someAddress},
                 {"wglGetPixelFormatAttribivARB", someAddress}};
        // The real pointers must be saved before the assignments below overwrite them.
        savedGetProc = wglGetProcAddress;
        savedGetError = glGetError;
        savedErrorString = gluErrorString;
        wglGetProcAddress = [](const char* name) -> win32::PROC {
            lookups.push_back(name);
            auto it = procs.find(name);
            return it == procs.end() ? nullptr : reinterpret_cast<win32::PROC>(it->second);
        };
        glGetError = [] { return std::exchange(pendingError, GLenum{GL_NO_ERROR}); };
        gluErrorString = [](GLenum) -> const GLubyte* { return nullptr; };
    }
    ~Extensions() override {
        wglGetProcAddress = savedGetProc;
        glGetError = savedGetError;
        gluErrorString = savedErrorString;
    }

    // A new handle for each test, so no extension starts out as checked.
    GL gl = makeGL(std::make_shared<GLHandle>());

private:
    decltype(wglGetProcAddress) savedGetProc;
    decltype(glGetError) savedGetError;
    decltype(gluErrorString) savedErrorString;
};

// The string function comes first because the pixel format check needs the extensions string
// before it looks up its own three functions.
const std::vector<std::string> allLookups = {"wglGetExtensionsStringEXT", "wglChoosePixelFormatARB",
                                             "wglGetPixelFormatAttribfvARB", "wglGetPixelFormatAttribivARB"};

TEST_F(Extensions, PixelFormatIsDetectedOncePerContextAndCached) {
    EXPECT_TRUE(ext::checkPixelFormatExtension(gl));
    EXPECT_EQ(lookups, allLookups);
    // The tables are indexed by extension id: 338 is the pixel format and 345 the extensions
    // string, so the larger id needs 346 entries.
    EXPECT_EQ(gl.handle->extensionEntryPoints.size(), 346u);
    EXPECT_EQ(gl.handle->extensionUseCounts.size(), 346u);
    EXPECT_EQ(gl.handle->extensionEntryPoints[338], (std::vector<void*>{chooseAddress, someAddress, someAddress}));
    EXPECT_EQ(gl.handle->extensionEntryPoints[345].size(), 1u);

    lookups.clear();
    EXPECT_TRUE(ext::checkPixelFormatExtension(gl));
    // Already answered as a side effect of the pixel format check, so it needs no lookup either.
    EXPECT_TRUE(ext::checkExtensionsStringExtension(gl));
    EXPECT_TRUE(lookups.empty());

    // Answers belong to the handle: a second context repeats the whole detection.
    GL other = makeGL(std::make_shared<GLHandle>());
    EXPECT_TRUE(ext::checkPixelFormatExtension(other));
    EXPECT_EQ(lookups, allLookups);
}

TEST_F(Extensions, PixelFormatSupportFollowsTheStringAndAllThreeFunctions) {
    struct Case {
        const char* text;
        const char* missingProc;
        bool supported;
        std::vector<void*> stored;
    };
    // The name is searched as a case-sensitive substring, so longer names that contain it count
    // too. Lookups stop at the first missing function: without the fv function, the iv slot stays
    // null although that function exists. The first slot is null in each unsupported row, even
    // when a later slot is filled.
    const std::vector<Case> cases = {
        {"WGL_ARB_pixel_format", nullptr, true, {chooseAddress, someAddress, someAddress}},
        {"WGL_ARB_pixel_format_float", nullptr, true, {chooseAddress, someAddress, someAddress}},
        {"xWGL_ARB_pixel_formatx", nullptr, true, {chooseAddress, someAddress, someAddress}},
        {"wgl_arb_pixel_format", nullptr, false, {nullptr, nullptr, nullptr}},
        {"", nullptr, false, {nullptr, nullptr, nullptr}},
        {nullptr, nullptr, false, {nullptr, nullptr, nullptr}},
        {"WGL_ARB_pixel_format", "wglGetExtensionsStringEXT", false, {nullptr, nullptr, nullptr}},
        {"WGL_ARB_pixel_format", "wglGetPixelFormatAttribivARB", false, {nullptr, someAddress, nullptr}},
        {"WGL_ARB_pixel_format", "wglGetPixelFormatAttribfvARB", false, {nullptr, nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no string)");
        extensionsString = c.text;
        // procs is shared by all rows, so the erased entry has to be put back before the next one.
        std::map<std::string, void*> saved = procs;
        if (c.missingProc) procs.erase(c.missingProc);
        GL fresh = makeGL(std::make_shared<GLHandle>());
        EXPECT_EQ(ext::checkPixelFormatExtension(fresh), c.supported);
        EXPECT_EQ(fresh.handle->extensionEntryPoints[338], c.stored);
        // The answer is stored either way: no second detection.
        lookups.clear();
        EXPECT_EQ(ext::checkPixelFormatExtension(fresh), c.supported);
        EXPECT_TRUE(lookups.empty());
        procs = saved;
    }
}

TEST_F(Extensions, TablesGrowToTheLargestCheckedId) {
    EXPECT_TRUE(ext::checkExtensionsStringExtension(gl));
    EXPECT_EQ(gl.handle->extensionEntryPoints.size(), 346u);
    // An empty entry means not checked yet. An extension that was checked and found unsupported
    // has three null pointers instead.
    EXPECT_TRUE(gl.handle->extensionEntryPoints[338].empty());
    EXPECT_TRUE(ext::checkPixelFormatExtension(gl));
    EXPECT_EQ(gl.handle->extensionEntryPoints.size(), 346u);
    EXPECT_EQ(gl.handle->extensionUseCounts.size(), 346u);
}

TEST_F(Extensions, FailedDetectionLeavesTheExtensionUnchecked) {
    pendingError = GL_INVALID_OPERATION; // the extensions-string call reports it
    EXPECT_EQ(zq::test::thrownMessage([&] { ext::checkPixelFormatExtension(gl); }),
              "OpenGL error \"code 0x502\" in wglGetExtensionsString()");
    EXPECT_TRUE(gl.handle->extensionEntryPoints[338].empty());
    // The failed attempt used up the pending error and stored no answer, so this call detects
    // again and succeeds.
    EXPECT_TRUE(ext::checkPixelFormatExtension(gl));
}

TEST_F(Extensions, ScopesRunOnlyWhenEveryExtensionIsSupported) {
    int runs = 0;
    // With nothing to require, the scope is valid and the block runs.
    EXPECT_TRUE(extensionScope(gl, {}).run([&] { ++runs; }));
    EXPECT_EQ(runs, 1);

    procs.erase("wglGetExtensionsStringEXT");
    // The order of the list matters: the first extension is unsupported, so the check stops before
    // the second is looked at.
    ExtensionScope scope = extensionScope(gl, {WGL_EXT_extensions_string, WGL_ARB_pixel_format});
    EXPECT_FALSE(scope.valid);
    EXPECT_FALSE(scope.run([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(gl.handle->extensionEntryPoints[338].empty()); // never detected
    EXPECT_EQ(gl.handle->extensionUseCounts[345], 0);

    EXPECT_FALSE(extensionScope(gl, {300}).valid); // no extension has that id
    // The limit counts entries, not distinct extensions: 31 copies of one id are too many.
    std::vector<std::uint16_t> tooMany(31, WGL_EXT_extensions_string);
    EXPECT_EQ(zq::test::thrownMessage([&] { extensionScope(gl, tooMany.data(), tooMany.size()); }),
              "An extension scope holds at most 30 extensions");
}

TEST_F(Extensions, UseCountsRiseForEachRunningScope) {
    ExtensionScope scope = extensionScope(gl, {WGL_ARB_pixel_format});
    ASSERT_TRUE(scope.valid);
    EXPECT_EQ(scope.count, 1);
    scope.run([&] {
        EXPECT_EQ(gl.handle->extensionUseCounts[338], 1);
        // An id listed twice counts twice: 1 from the outer scope plus 2 gives 3, and leaving
        // takes both away again.
        extensionScope(gl, {WGL_ARB_pixel_format, WGL_ARB_pixel_format}).run([&] {
            EXPECT_EQ(gl.handle->extensionUseCounts[338], 3);
        });
        EXPECT_EQ(gl.handle->extensionUseCounts[338], 1);
    });
    EXPECT_EQ(gl.handle->extensionUseCounts[338], 0);
    // The count has to fall on an exception too, or the extension would seem in use for good.
    EXPECT_THROW(scope.run([] { throw std::runtime_error("block"); }), std::runtime_error);
    EXPECT_EQ(gl.handle->extensionUseCounts[338], 0);
}

TEST_F(Extensions, CheckedExtensionCallsReturnTheirResultAndReportPendingErrors) {
    // The wrappers below take their entry points from the handle, so the check has to come first.
    ASSERT_TRUE(ext::checkPixelFormatExtension(gl));
    const int attributes[] = {0, 0};
    const float floats[] = {0, 0};
    int format = 0;
    std::uint32_t count = 0;
    EXPECT_EQ(ext::wglChoosePixelFormat(gl, nullptr, attributes, floats, 1, &format, &count), 7);
    EXPECT_STREQ(ext::wglGetExtensionsString(gl), extensionsString);

    // A code left by an earlier unchecked call is reported under the extension call's name.
    pendingError = GL_INVALID_ENUM;
    // Made-up addresses, never read through, since the fake ignores its arguments. They appear in
    // the message as a0 to d0.
    const auto* at = reinterpret_cast<const int*>(std::uintptr_t{0xa0});
    const auto* ft = reinterpret_cast<const float*>(std::uintptr_t{0xb0});
    auto* fp = reinterpret_cast<int*>(std::uintptr_t{0xc0});
    auto* cp = reinterpret_cast<std::uint32_t*>(std::uintptr_t{0xd0});
    EXPECT_EQ(zq::test::thrownMessage([&] { ext::wglChoosePixelFormat(gl, nullptr, at, ft, 1, fp, cp); }),
              "OpenGL error \"code 0x500\" in wglChoosePixelFormat(0, a0, b0, 1, c0, d0)");

    GL unchecked = makeGL(std::make_shared<GLHandle>());
    // A wrapper does not run the detection by itself: on a handle that was never checked it
    // throws.
    EXPECT_EQ(zq::test::thrownMessage([&] { ext::wglGetExtensionsString(unchecked); }),
              "Extension function not available on this context: wglGetExtensionsString");
}

} // namespace
} // namespace zq::brenn
