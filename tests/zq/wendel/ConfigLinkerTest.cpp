// Loading config files with their imports, and the GUI's virtual file
// system they are read through.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "ConfigDump.hpp"
#include "tests/support/Thrown.hpp"
#include "zq/wendel/ConfigLinker.hpp"
#include "zq/wendel/Vfs.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetConfig.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zq::wendel;

// A fresh real directory per test, removed afterwards.
class TempDir {
public:
    // Must run inside a test, because the directory is named after the current one. The process id
    // keeps parallel runs apart, and removing the path first clears what an earlier process with
    // the same id may have left.
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                ("zq-config-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // The error_code overload reports failure through its argument, so a directory that can't be
    // removed doesn't throw out of the destructor.
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    // Creates the parent folders first, so a name such as "parts/frame.cfg" needs no setup. Binary
    // mode keeps line breaks as given.
    void write(const std::string& name, const std::string& text) const {
        fs::create_directories((path_ / name).parent_path());
        std::ofstream(path_ / name, std::ios::binary) << text;
    }

private:
    fs::path path_;
};

// Widget names of a Config in order, joined by blanks.
std::string widgetNames(const Config& config) {
    std::string names;
    for (const auto& w : config.widgets) names += (names.empty() ? "" : " ") + w->name;
    return names;
}

// A file system that counts how often each file is opened and closed.
class CountingFileSystem : public zq::image::FileSystem {
public:
    // Keyed by the exact name, with no normalizing: "c.cfg" and "./c.cfg" are two separate files
    // here.
    std::map<std::string, std::string> files;
    std::map<std::string, int> opened, closed;

    // An entry comes back even for an unknown name, and its exists() tells whether there is a
    // file. Entries and streams refer to this object and must not outlive it.
    std::shared_ptr<zq::image::FileEntry> lookup(std::string_view path) override {
        return std::make_shared<Entry>(*this, std::string(path));
    }

private:
    struct Stream : zq::image::InputStream {
        CountingFileSystem& fs;
        std::string name;
        Stream(CountingFileSystem& fs, std::string name) : fs(fs), name(std::move(name)) {}
        std::vector<std::uint8_t> readAll() override {
            const std::string& text = fs.files.at(name);
            return std::vector<std::uint8_t>(text.begin(), text.end());
        }
        // Counts explicit calls only. A stream that is destroyed without close() leaves no count,
        // which is what the comparison with the opens relies on.
        void close() override { ++fs.closed[name]; }
    };
    struct Entry : zq::image::FileEntry {
        CountingFileSystem& fs;
        std::string name;
        Entry(CountingFileSystem& fs, std::string name) : fs(fs), name(std::move(name)) {}
        bool exists() const override { return fs.files.count(name) > 0; }
        std::unique_ptr<zq::image::InputStream> openRead() override {
            // The key is created by the first open, so a file that was looked up but not opened is
            // absent from the map rather than present with 0.
            ++fs.opened[name];
            return std::make_unique<Stream>(fs, name);
        }
    };
};

struct LoadCase {
    const char* title;
    std::map<std::string, std::string> files;
    std::string root;
    std::string widgets; // "-" when no Config is returned
    std::string trace;   // what goes to standard error
    // Expected count per name, used for opens and closes alike. A missing file has no entry.
    std::map<std::string, int> opens;
};

// Each case loads one root from memory and checks widget order, error output and file use. An
// importing file's widgets come before those of its imports, and imports are followed depth first:
// r imports x and y, x imports z, which gives "r x z y". A file already loaded is skipped, so the
// mutual imports of a.cfg and b.cfg end after one open each. A failed load isn't remembered: two
// imports of m.cfg give two messages.
TEST(ConfigLinker, LoadsImportsOnceEachAndReportsWhatItCannotLoad) {
    const LoadCase cases[] = {
        {"missing import",
         {{"root.cfg", "import \"missing.cfg\" a;"}},
         "root.cfg",
         "a",
         "Could not load 'missing.cfg'\r\n",
         {{"root.cfg", 1}}},
        {"mutual imports",
         {{"a.cfg", "import \"b.cfg\" a1; a2;"}, {"b.cfg", "import \"a.cfg\" b1;"}},
         "a.cfg",
         "a1 a2 b1",
         "",
         {{"a.cfg", 1}, {"b.cfg", 1}}},
        {"self import", {{"a.cfg", "import \"a.cfg\" a;"}}, "a.cfg", "a", "", {{"a.cfg", 1}}},
        {"two spellings of one file",
         {{"root.cfg", "import \"c.cfg\" import \"./c.cfg\" r;"}, {"c.cfg", "c;"}, {"./c.cfg", "c;"}},
         "root.cfg",
         "r c c",
         "",
         {{"root.cfg", 1}, {"c.cfg", 1}, {"./c.cfg", 1}}},
        {"first-load order through nested imports",
         {{"r.cfg", "import \"x.cfg\" import \"y.cfg\" r;"},
          {"x.cfg", "import \"z.cfg\" x;"},
          {"y.cfg", "y;"},
          {"z.cfg", "z; widget T { }"}},
         "r.cfg",
         "r x z y",
         "",
         {{"r.cfg", 1}, {"x.cfg", 1}, {"y.cfg", 1}, {"z.cfg", 1}}},
        {"missing import reported each time",
         {{"r.cfg", "import \"m.cfg\" import \"a.cfg\" r;"}, {"a.cfg", "import \"m.cfg\" a;"}},
         "r.cfg",
         "r a",
         "Could not load 'm.cfg'\r\nCould not load 'm.cfg'\r\n",
         {{"r.cfg", 1}, {"a.cfg", 1}}},
        {"empty and comment-only imports",
         {{"r.cfg", "import \"e.cfg\" import \"c.cfg\" r;"}, {"e.cfg", ""}, {"c.cfg", "// nothing"}},
         "r.cfg",
         "r",
         "Could not load 'e.cfg'\r\nCould not load 'c.cfg'\r\n",
         {{"r.cfg", 1}, {"e.cfg", 1}, {"c.cfg", 1}}},
        {"missing root", {}, "gui.cfg", "-", "Could not load 'gui.cfg'\r\n", {}},
        {"empty root", {{"gui.cfg", ""}}, "gui.cfg", "-", "Could not load 'gui.cfg'\r\n", {{"gui.cfg", 1}}},
        {"root without byte-order mark starting non-ASCII",
         {{"gui.cfg", "\xc3\xa9 w;"}},
         "gui.cfg",
         "-",
         "Could not load 'gui.cfg'\r\n",
         {{"gui.cfg", 1}}},
    };
    for (const LoadCase& c : cases) {
        // A new file system per case, so counts don't carry over from the case before.
        CountingFileSystem fs;
        fs.files = c.files;
        ::testing::internal::CaptureStderr();
        ConfigPtr config = loadConfig(c.root, fs);
        std::string trace = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(config ? widgetNames(*config) : "-", c.widgets) << c.title;
        EXPECT_EQ(trace, c.trace) << c.title;
        // Whole maps are compared, so an open of a file the case doesn't list fails too.
        EXPECT_EQ(fs.opened, c.opens) << c.title;
        EXPECT_EQ(fs.closed, c.opens) << c.title;
    }
}

// Types and widgets of the whole import chain are gathered, root first: R then T, r then u. The
// import list stays that of the root, so "u.cfg", which only t.cfg names, isn't in it.
TEST(ConfigLinker, MergesWidgetTypesButKeepsTheRootImportsAsWritten) {
    CountingFileSystem fs;
    fs.files = {
        {"r.cfg", "import \"t.cfg\" widget R { } r;"}, {"t.cfg", "import \"u.cfg\" widget T { }"}, {"u.cfg", "u;"}};
    ConfigPtr config = loadConfig("r.cfg", fs);
    ASSERT_TRUE(config);
    ASSERT_EQ(config->widgetTypes.size(), 2u);
    EXPECT_EQ(config->widgetTypes[0]->name, "R");
    EXPECT_EQ(config->widgetTypes[1]->name, "T");
    EXPECT_EQ(widgetNames(*config), "r u");
    EXPECT_EQ(config->imports, std::vector<std::string>{"t.cfg"});
}

// In bad.cfg the second line is " b = 1;". At the top level b can only start a widget, so the
// error falls on "=" in column 4, and it carries the name of the imported file, not of the root.
TEST(ConfigLinker, ParseErrorsInAnyFilePropagateAfterItsStreamIsClosed) {
    CountingFileSystem fs;
    fs.files = {{"r.cfg", "import \"bad.cfg\" r;"}, {"bad.cfg", "\n b = 1;"}};
    ::testing::internal::CaptureStderr();
    try {
        loadConfig("r.cfg", fs);
        ADD_FAILURE() << "no error";
    } catch (const ParserException& e) {
        EXPECT_EQ(e.fileName(), "bad.cfg");
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(e.column(), 4);
    }
    ::testing::internal::GetCapturedStderr();
    // Both streams must be closed although the load ended in an exception, the root's as well as
    // the one that failed to parse.
    EXPECT_EQ(fs.closed["bad.cfg"], 1);
    EXPECT_EQ(fs.closed["r.cfg"], 1);
}

TEST(ConfigLinker, ReadsThroughTheGuiFileSystem) {
    TempDir dir;
    dir.write("gui.cfg", "import \"./parts/frame.cfg\" main { new Group g; } import \"parts/frame.cfg\"");
    dir.write("parts/frame.cfg", "frame;");
    // Replaces the global file system by one with only this directory mounted. loadConfig without
    // a file system argument reads through it.
    resetVfs(dir.path());
    ConfigPtr config = loadConfig("./gui.cfg");
    ASSERT_TRUE(config);
    // Two spellings of one file: cached by the name as written, so read twice.
    EXPECT_EQ(widgetNames(*config), "main frame frame");

    // An import that leaves the mounted folders is refused, not read.
    dir.write("escape.cfg", "import \"../outside.cfg\" e;");
    EXPECT_THROW(loadConfig("escape.cfg"), WendelException);
    // The file system is global, so an empty one is put back before the directory goes away.
    // Otherwise later tests would start with a mount of a removed folder.
    createVfs();
}

// Backslashes count as separators, "." parts and doubled or trailing slashes vanish, and what
// remains must be a relative name. Drive prefixes are refused even without a slash, as in "c:x".
// "a/.." is refused as well, though it would lead no further than the root itself.
TEST(Vfs, NamesAreRelativeAndNormalized) {
    struct Case {
        const char* name;
        const char* normalized; // null: refused
    };
    const Case cases[] = {
        {"a.cfg", "a.cfg"},
        {"./a.cfg", "a.cfg"},
        {"././a.cfg", "a.cfg"},
        {"sub/./b.cfg", "sub/b.cfg"},
        {"sub//b.cfg", "sub/b.cfg"},
        {"sub\\b.cfg", "sub/b.cfg"},
        {"dir/", "dir"},
        {"", nullptr},
        {".", nullptr},
        {"/etc/passwd", nullptr},
        {"\\share\\x", nullptr},
        {"C:\\x.cfg", nullptr},
        {"c:x", nullptr},
        {"../a.cfg", nullptr},
        {"a/../../b", nullptr},
        {"a/..", nullptr},
        {"sub\\..\\..\\x", nullptr},
    };
    for (const Case& c : cases) {
        if (c.normalized) {
            EXPECT_EQ(normalizeVfsName(c.name), c.normalized);
        } else {
            EXPECT_THROW(normalizeVfsName(c.name), WendelException) << c.name;
        }
    }
    // The length is given because a string built from the bare literal would end at the zero byte
    // and test only "a".
    EXPECT_THROW(normalizeVfsName(std::string("a\0b", 3)), WendelException);
    EXPECT_EQ(zq::test::thrownMessage([] { normalizeVfsName("../x"); }),
              "The GUI file system refuses the name '../x' that leaves its root");
}

TEST(Vfs, MountedDirectoriesAreSearchedInMountOrder) {
    TempDir dir;
    dir.write("one/shared.txt", "one");
    dir.write("two/shared.txt", "two");
    dir.write("two/only.txt", "only");
    // Starts from an empty file system, whatever earlier tests have mounted.
    createVfs();
    EXPECT_EQ(vfs()->name(), "wendel");
    EXPECT_TRUE(vfs()->mounts().empty());
    // An unknown name gives an entry, not null. The absence shows in exists() and in the null
    // stream from openRead().
    EXPECT_FALSE(vfs()->find("shared.txt")->exists());
    EXPECT_EQ(vfs()->find("shared.txt")->openRead(), nullptr);

    mount(dir.path() / "one");
    mount(dir.path() / "two");
    // Tells a missing file from an empty one: no stream gives "(none)", an empty file would give
    // "".
    auto read = [](const std::string& name) {
        auto stream = vfs()->lookup(name)->openRead();
        if (!stream) return std::string("(none)");
        auto bytes = stream->readAll();
        stream->close();
        return std::string(bytes.begin(), bytes.end());
    };
    // Both folders hold shared.txt and the first mounted wins. only.txt is absent from "one", so
    // the search goes on to "two".
    EXPECT_EQ(read("shared.txt"), "one");
    EXPECT_EQ(read("./shared.txt"), "one");
    EXPECT_EQ(read("only.txt"), "only");
    EXPECT_EQ(read("none.txt"), "(none)");
    EXPECT_EQ(vfs()->find("./only.txt")->realPath(), vfs()->find("only.txt")->realPath());
    // A directory is no file.
    dir.write("one/sub/x.txt", "x");
    EXPECT_FALSE(vfs()->find("sub")->exists());

    // A failed mount must leave no trace: the folder isn't created and the mount count stays at 2.
    EXPECT_THROW(mount(dir.path() / "missing"), WendelException);
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    EXPECT_EQ(vfs()->mounts().size(), 2u);

    // Drops both earlier mounts rather than adding a third, so shared.txt now comes from "two".
    resetVfs(dir.path() / "two");
    EXPECT_EQ(vfs()->mounts().size(), 1u);
    EXPECT_EQ(read("shared.txt"), "two");
    createVfs();
}

} // namespace
