// The search for and loading of the OpenGL and GLU libraries, with
// stand-in libraries built by the tests (one lacks glLineWidth) placed in
// temporary folders.

#include "platform/win32/Glx.hpp"
#include "tests/support/Thrown.hpp"
#include "zq/brenn/OpenGL.hpp"
#include "zq/core/SharedLibrary.hpp"
#include "zq/brenn/platform/Win32.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace zq::brenn {
namespace {

namespace fs = std::filesystem;

// The stand-in libraries, built beside the tests (ZQ_FAKELIB_DIR).
fs::path fakeLibrary(const char* file) { return fs::path(ZQ_FAKELIB_DIR) / file; }

// The search lists and the loaded libraries are shared by the whole process, so the fixture saves
// the lists, starts each test with nothing loaded and puts everything back afterwards.
class Loading : public ::testing::Test {
protected:
    Loading() {
        // This has to come first: with a library still loaded from an earlier test, loadOpenGL
        // would return without searching.
        detail::resetOpenGLLoading();
        saved = {librarySearchPaths, glLibraryNames, gluLibraryNames};
        // mkdtemp writes the generated name over the X characters, so the pattern must be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/zq-gl-XXXXXX";
        root = mkdtemp(pattern);
    }
    ~Loading() override {
        detail::resetOpenGLLoading();
        librarySearchPaths = saved[0];
        glLibraryNames = saved[1];
        gluLibraryNames = saved[2];
        fs::remove_all(root);
    }

    // A new folder under the test's root holding copies of fake libraries.
    std::string folder(const std::string& name,
                       std::initializer_list<std::pair<const char*, const char*>> copies = {}) {
        fs::path dir = root / name;
        fs::create_directories(dir);
        for (const auto& [source, as] : copies) fs::copy_file(fakeLibrary(source), dir / as);
        return dir.string();
    }

    // Holds the search paths, the GL names and the GLU names in that order; the destructor picks
    // them out by index.
    std::array<std::vector<std::string>, 3> saved;
    fs::path root;
};

TEST_F(Loading, NoLibraryAnywhereNamesEveryCandidateAndSearchesAgainNextTime) {
    const std::string empty = folder("empty");
    librarySearchPaths = {empty, ""};
    glLibraryNames = {"libzq-none.so.1"};
    gluLibraryNames = {"libGLU.so.1"};
    const std::string expected = "OpenGL library not found. Tried [\"libzq-none.so.1\"] in [\"" + empty + "\", \"\"]";
    EXPECT_EQ(zq::test::thrownMessage(loadOpenGL), expected);
    EXPECT_EQ(openGLULibraryPath(), ""); // GLU not searched
    // The same message a second time shows that a failed search is not remembered as a finished
    // load.
    EXPECT_EQ(zq::test::thrownMessage(loadOpenGL), expected);
}

TEST_F(Loading, FolderFilesMatchWithoutCaseAndLoadOnceAllTables) {
    // The file names differ from the wanted names only in case. The path reported afterwards keeps
    // the spelling found on disk, LIBGL.SO.1, and not the one in the name list.
    const std::string dir = folder("found", {{"libzqfakegl.so", "LIBGL.SO.1"}, {"libzqfakeglu.so", "libglu.so.1"}});
    librarySearchPaths = {dir, ""};
    glLibraryNames = {"libGL.so.1"};
    gluLibraryNames = {"libGLU.so.1"};
    loadOpenGL();
    EXPECT_EQ(openGLLibraryPath(), dir + "/LIBGL.SO.1");
    EXPECT_EQ(openGLULibraryPath(), dir + "/libglu.so.1");
    // The next checks take samples from the separate tables: core OpenGL from its first to its
    // last slots, WGL, GLX and GLU.
    EXPECT_NE(glClearIndex, nullptr);
    EXPECT_NE(glGetError, nullptr);
    EXPECT_NE(glInterleavedArrays, nullptr);
    EXPECT_NE(wglSetPixelFormat, nullptr);
    EXPECT_TRUE(win32::glx::loaded());
    EXPECT_NE(gluErrorString, nullptr);
    EXPECT_NE(gluUnProject, nullptr);
    // The stand-in GLU has no GLU 1.3 additions: their slots stay empty.
    EXPECT_EQ(gluCheckExtension, nullptr);
    EXPECT_EQ(gluUnProject4, nullptr);

    // Loaded: a second call touches neither the file system nor the libraries.
    fs::remove_all(dir);
    EXPECT_NO_THROW(loadOpenGL());
    EXPECT_EQ(openGLLibraryPath(), dir + "/LIBGL.SO.1");
}

TEST_F(Loading, FoldersAndFilesThatDoNotOpenArePassedOver) {
    const std::string withFolder = folder("with-folder");
    // A folder that bears the library's name matches by name alone, so the search has to go on
    // when it can't be opened as a library.
    fs::create_directory(fs::path(withFolder) / "libGL.so.1");
    const std::string withJunk = folder("with-junk");
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the loader tries the file.
    std::ofstream(fs::path(withJunk) / "libGL.so.1") << "not a library";
    const std::string good = folder("good", {{"libzqfakegl.so", "libGL.so.1"}, {"libzqfakeglu.so", "libGLU.so.1"}});
    // Three unusable entries stand before the good one: a folder in place of the file, a file that
    // is no library, and a path that does not exist. None of them may end the search.
    librarySearchPaths = {withFolder, withJunk, root / "missing", good, ""};
    glLibraryNames = {"libGL.so.1"};
    gluLibraryNames = {"libGLU.so.1"};
    loadOpenGL();
    EXPECT_EQ(openGLLibraryPath(), good + "/libGL.so.1");
}

TEST_F(Loading, BareNameGoesToTheSystemSearchAfterTheFolders) {
    const std::string withJunk = folder("with-junk");
    std::ofstream(fs::path(withJunk) / "libGL.so.1") << "not a library";
    librarySearchPaths = {withJunk, ""};
    glLibraryNames = {"libGL.so.1"};
    gluLibraryNames = {"libGLU.so.1"};
    loadOpenGL();
    // The junk file matched first but did not open. The reported path is the bare name without a
    // folder, which shows that the system's own search supplied the library, so this test needs
    // both libraries installed.
    EXPECT_EQ(openGLLibraryPath(), "libGL.so.1");
    EXPECT_EQ(openGLULibraryPath(), "libGLU.so.1");
}

TEST_F(Loading, MissingEntryPointEndsTheRunAndARetryResolvesAfresh) {
    const std::string lacking = folder("lacking", {{"libzqfakegl_lacking.so", "libGL.so.1"}});
    const std::string good = folder("good", {{"libzqfakegl.so", "libGL.so.1"}, {"libzqfakeglu.so", "libGLU.so.1"}});
    // The first library opens, so the search stops there. The symbol it lacks is then an error,
    // and the complete library in the next folder is not tried in its place.
    librarySearchPaths = {lacking, good};
    glLibraryNames = {"libGL.so.1"};
    gluLibraryNames = {"libGLU.so.1"};
    const std::string prefix = "Couldn't load symbol 'glLineWidth' from shared library '" + lacking + "/libGL.so.1' : ";
    try {
        loadOpenGL();
        FAIL() << "no error";
    } catch (const core::SharedLibException& e) {
        // Only the beginning is compared, because the text after the colon comes from the system's
        // dynamic linker.
        EXPECT_EQ(e.message().substr(0, prefix.size()), prefix);
    }
    EXPECT_NE(wglSetPixelFormat, nullptr); // the WGL table was complete first
    EXPECT_NE(glPointSize, nullptr);       // slots before the missing one are set
    EXPECT_EQ(glLineWidth, nullptr);
    EXPECT_EQ(glInterleavedArrays, nullptr); // and those after it are not
    // GLU is loaded after OpenGL, so a failure in the OpenGL table leaves it untouched.
    EXPECT_EQ(openGLULibraryPath(), "");

    // The retry releases the first library (clearing its slots) and resolves everything from the next.
    librarySearchPaths = {good};
    // The lacking folder had to leave the list first, or the retry would find the same library and
    // fail again.
    loadOpenGL();
    EXPECT_EQ(openGLLibraryPath(), good + "/libGL.so.1");
    EXPECT_NE(glLineWidth, nullptr);
    EXPECT_NE(glInterleavedArrays, nullptr);
}

TEST_F(Loading, MissingGLUFailsTheRunButKeepsOpenGL) {
    const std::string dir = folder("gl-only", {{"libzqfakegl.so", "libGL.so.1"}});
    librarySearchPaths = {dir};
    glLibraryNames = {"libGL.so.1"};
    // Only the GLU name is unknown. The error keeps the words "OpenGL library" but lists the GLU
    // candidates, which is how the two failures can be told apart.
    gluLibraryNames = {"libzq-none.so.1"};
    EXPECT_EQ(zq::test::thrownMessage(loadOpenGL),
              "OpenGL library not found. Tried [\"libzq-none.so.1\"] in [\"" + dir + "\"]");
    EXPECT_EQ(openGLLibraryPath(), dir + "/libGL.so.1");
    EXPECT_NE(glInterleavedArrays, nullptr);
}

TEST_F(Loading, UnloadingClearsEverySlotOfTheLibrary) {
    const std::string dir = folder("found", {{"libzqfakegl.so", "libGL.so.1"}, {"libzqfakeglu.so", "libGLU.so.1"}});
    librarySearchPaths = {dir};
    glLibraryNames = {"libGL.so.1"};
    gluLibraryNames = {"libGLU.so.1"};
    loadOpenGL();
    // GLU goes first on its own, to show that its slots are cleared while those of OpenGL stay
    // filled.
    unloadGLULibrary();
    EXPECT_EQ(gluErrorString, nullptr);
    EXPECT_EQ(gluOrtho2D, nullptr);
    EXPECT_NE(glEnable, nullptr);
    unloadGLLibrary();
    EXPECT_EQ(glEnable, nullptr);
    EXPECT_EQ(glGetError, nullptr);
    // The WGL and GLX entry points depend on the OpenGL library, so they must go with it or they
    // would point into unloaded code.
    EXPECT_EQ(wglCreateContext, nullptr);
    EXPECT_FALSE(win32::glx::loaded());
    EXPECT_EQ(openGLLibraryPath(), "");
}

TEST_F(Loading, DefaultSearchIsTheProgramFolderThenTheSystemNeverTheWorkingDirectory) {
    initPlatformWin32();
    // On Linux this link names the running program, which gives the expected folder without
    // relying on how the test was started.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(librarySearchPaths, (std::vector<std::string>{exe.parent_path().string(), ""}));
    EXPECT_EQ(glLibraryNames, (std::vector<std::string>{"libGL.so.1"}));
    EXPECT_EQ(gluLibraryNames, (std::vector<std::string>{"libGLU.so.1"}));

    // A library planted in the working directory is not what gets loaded.
    const std::string planted =
        folder("planted", {{"libzqfakegl_lacking.so", "libGL.so.1"}, {"libzqfakeglu.so", "libGLU.so.1"}});
    const fs::path before = fs::current_path();
    fs::current_path(planted);
    // The planted library lacks glLineWidth, so loading it would throw here. The macro catches any
    // exception, so the working directory is restored on the next line in either case.
    EXPECT_NO_THROW(loadOpenGL());
    fs::current_path(before);
    EXPECT_EQ(openGLLibraryPath(), "libGL.so.1");
    EXPECT_NE(glLineWidth, nullptr);
}

} // namespace
} // namespace zq::brenn
