/*
 * Pins the exact bytes that the log appenders produce and the rules by which options configure
 * them. The tests set options as key and value, call apply where a file has to be opened, write
 * lines and compare the result with a string stream, the buffer, captured console output or a
 * file's content. Stream, console and file appenders end a line with carriage return and line
 * feed, BufferAppender with a line feed alone. The last test goes through AppenderList, a
 * process-wide registry, where Recording notes the calls made while a class or preset is
 * instantiated.
 */
#include "zq/utils/log/Appenders.hpp"
#include "zq/utils/log/BufferAppender.hpp"
#include "zq/utils/log/ColorConsoleAppender.hpp"
#include "zq/utils/log/ConsoleErrorAppender.hpp"
#include "zq/utils/log/FileAppender.hpp"
#include "zq/utils/log/HTMLAppender.hpp"

#include "platform/win32/Console.hpp"
#include "zq/core/Exception.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace zq::utils::log;
using testing::MatchesRegex;

namespace {

// Keeps the written text in memory and counts flushes, so a test can check both the bytes of a
// line and that the appender flushed it.
struct StringStream : OutputStream {
    std::string text;
    int flushes = 0;
    void write(std::string_view t) override { text += t; }
    void flush() override { ++flushes; }
};

// The process id and the running test's name keep parallel runs apart. current_test_info() is null
// outside a running test, so an instance may only be made inside a test body.
struct TempFile {
    std::filesystem::path path;
    explicit TempFile(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               (name + "_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // A run that crashed may have left the file behind, and an appender that appends would
        // then start from stale content.
        std::filesystem::remove(path);
    }
    // Tests declare the TempFile before their appenders, so the appenders are destroyed first and
    // the file goes last.
    ~TempFile() { std::filesystem::remove(path); }
    // Opens the file anew on each call and in binary mode, so carriage returns are kept. It sees
    // what has reached the file so far, even while an appender still has it open.
    std::string content() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// The level number stays 5 whatever name is passed, so an expectation built on this helper depends
// on the level name and not on the number.
void writeInfo(Appender& a, std::string_view message, std::string_view level = "Info") {
    a.write(message, 5, 9, level, "ImageDebug");
}

} // namespace

// Level names are right-aligned to 6 characters and logger names to 10, so "Info" gets two leading
// spaces, "Trace" five, and "Debug4" and "ImageDebug" none. A switch is on for exactly "true":
// "True" leaves it off, and a later "printlevels" without a value turns it off again.
TEST(StreamAppender, LineParts) {
    struct Case {
        const char* options[3];
        const char* level;
        const char* logger;
        const char* line;
    };
    const Case cases[] = {
        {{}, "Info", "ImageDebug", "msg\r\n"},
        {{"printlevels:true"}, "Info", "ImageDebug", "  Info: msg\r\n"},
        {{"printlevels:true"}, "Debug4", "ImageDebug", "Debug4: msg\r\n"},
        {{"printloggername:true"}, "Info", "Trace", "<     Trace>msg\r\n"},
        {{"printloggername:true", "printlevels:true"}, "Warn", "ImageDebug", "<ImageDebug>  Warn: msg\r\n"},
        {{"printlevels:True"}, "Info", "ImageDebug", "msg\r\n"},
        {{"printlevels:true", "printlevels"}, "Info", "ImageDebug", "msg\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        StringStream out;
        StreamAppender a;
        a.setStream(&out);
        // Unused slots of the array are null pointers and are skipped.
        for (const char* option : c.options)
            if (option) {
                auto [key, value] = splitOption(option);
                // The result tells whether the key is known, not whether the value switched
                // something on, so "printlevels:True" returns true as well.
                EXPECT_TRUE(a.setOption(key, value));
            }
        a.write("msg", 0, 9, c.level, c.logger);
        EXPECT_EQ(out.text, c.line);
        // One flush for a whole line, however many parts it was built from.
        EXPECT_EQ(out.flushes, 1);
    }
}

TEST(StreamAppender, TimeStampsIndentationAndUnknownOptions) {
    StringStream out;
    StreamAppender a;
    a.setStream(&out);
    // A plain stream has no file name, so the key is reported as unknown.
    EXPECT_FALSE(a.setOption("filename", "x"));
    EXPECT_TRUE(a.setOption("printtime", "true"));
    EXPECT_TRUE(a.setOption("printloggername", "true"));
    EXPECT_TRUE(a.setOption("printlevels", "true"));
    writeInfo(a, "Giving a.png from cache");
    // The parts come in a fixed order: logger, time, level, message. The three spaces after the
    // time are one separator plus the two that pad "Info" to 6.
    EXPECT_THAT(out.text,
                MatchesRegex(R"(<ImageDebug>\[[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\]   Info: Giving a\.png from cache)"
                             "\r\n"));

    out.text.clear();
    EXPECT_TRUE(a.setOption("timepattern", "{:HH:mm}"));
    // An empty value and "no" both turn a part off, as neither is "true".
    a.setOption("printloggername", "");
    a.setOption("printlevels", "no");
    // Two indents and one unindent leave one level, which is 4 spaces. With the separator after
    // the time, "x" is preceded by 5 spaces.
    a.indent();
    a.indent();
    a.unindent();
    writeInfo(a, "x");
    a.unindent();
    // One unindent more than there are levels; "y" then follows the time after the bare separator.
    a.unindent();
    writeInfo(a, "y");
    // Writes a bare line end without a time stamp, hence the doubled line end in the expected
    // text.
    a.newline();
    EXPECT_THAT(out.text, MatchesRegex(R"(\[[0-2][0-9]:[0-5][0-9]\]     x)"
                                       "\r\n"
                                       R"(\[[0-2][0-9]:[0-5][0-9]\] y)"
                                       "\r\n\r\n"));

    // Without a stream there is nowhere to write, and the appender raises instead of dropping the
    // message.
    StreamAppender unset;
    EXPECT_THROW(writeInfo(unset, "x"), zq::core::Exception);
}

// The buffer holds just indentation, message and line feed: no level name, and the time option is
// refused. If the first unindent had gone to -1, the two indents would give "b" 4 spaces instead
// of 8.
TEST(BufferAppender, CollectsIndentedLines) {
    BufferAppender a;
    EXPECT_FALSE(a.setOption("printtime", "true"));
    a.unindent(); // stays at 0
    writeInfo(a, "a");
    a.indent();
    a.indent();
    writeInfo(a, "b", "Warn");
    a.unindent();
    a.newline();
    writeInfo(a, "c");
    EXPECT_EQ(a.buffer(), "a\n        b\n\n    c\n");
}

// Options belong to the instance: out1 prints its level while out2, on the same standard output,
// does not.
TEST(ConsoleAppenders, WriteToStandardOutputAndError) {
    ConsoleAppender out1, out2;
    ConsoleErrorAppender err;
    out1.setOption("printlevels", "true");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    writeInfo(out1, "one");
    writeInfo(out2, "two");
    writeInfo(err, "three", "Error");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "three\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  Info: one\r\ntwo\r\n");
}

TEST(ColorConsoleAppender, ColoursEachLevelAndRestoresDefault) {
    // Captured output is redirected, so the escapes are forced on here. The mode outlives the
    // appender and is put back to Auto after the capture.
    win32::setConsoleColours(win32::ConsoleColours::Always);
    ColorConsoleAppender a;
    EXPECT_TRUE(a.setOption("color", "Info:FOREGROUND_GREEN|FOREGROUND_INTENSITY"));
    // Names joined by a bar are ORed: green 2 and intensity 8 give 10. In the Warn case below, the
    // text after the second colon is dropped and background blue gives 16.
    EXPECT_EQ(a.colors.at("Info"), 10);
    EXPECT_TRUE(a.setOption("color", "Warn:BACKGROUND_BLUE:ignored"));
    EXPECT_EQ(a.colors.at("Warn"), 16);
    testing::internal::CaptureStdout();
    writeInfo(a, "info");
    a.write("detail", 3, 9, "Debug1", "ImageDebug");
    a.write("bad", 7, 9, "Error", "ImageDebug");
    std::string out = testing::internal::GetCapturedStdout();
    win32::setConsoleColours(win32::ConsoleColours::Auto);
    // Each line is wrapped in two escapes: its own colour, then the default 15 as 97;49. Info uses
    // the 10 set above, Debug1 has no colour of its own and gets the default, and Error is bright
    // red without an option.
    EXPECT_EQ(out, "\x1b[92;49minfo\r\n\x1b[97;49m"
                   "\x1b[97;49mdetail\r\n\x1b[97;49m"
                   "\x1b[91;49mbad\r\n\x1b[97;49m");
    EXPECT_EQ(win32::consoleTextAttribute(win32::GetStdHandle(win32::STD_OUTPUT_HANDLE)), 15);

    // Unknown names raise, keeping what was ORed in before.
    EXPECT_THROW(a.setOption("color", "Info:FOREGROUND_RED|PINK"), zq::core::Exception);
    // The old value 10 was cleared before parsing, red put 4 in, and then PINK raised. A failed
    // option thus changes the colour.
    EXPECT_EQ(a.colors.at("Info"), 4);
    // An empty colour name counts as unknown, and a value without a colon has no colour part at
    // all; both raise.
    EXPECT_THROW(a.setOption("color", "Info:"), zq::core::Exception);
    EXPECT_THROW(a.setOption("color", "Info"), zq::core::Exception);
    EXPECT_TRUE(a.setOption("printtime", "true"));
    EXPECT_FALSE(a.setOption("css", "x"));
}

TEST(FileAppender, OverridesOrAppendsAndOwnsTheFile) {
    TempFile file("zq_file_appender.log");
    // The temporary stream closes at the end of the statement, so the old line is on disk before
    // the appender opens the file.
    std::ofstream(file.path) << "old\r\n";
    {
        FileAppender a;
        EXPECT_TRUE(a.setOption("filename", file.path.string()));
        EXPECT_TRUE(a.setOption("override", "yes")); // not "true": append
        EXPECT_FALSE(a.override);
        a.apply();
        writeInfo(a, "new");

        FileAppender rival; // the file is not shared with another opener
        rival.setOption("filename", file.path.string());
        EXPECT_THROW(rival.apply(), zq::core::Exception);
    }
    // Read after the block, when the appender's destructor has released the file. The refused
    // rival left no trace in it.
    EXPECT_EQ(file.content(), "old\r\nnew\r\n");
    {
        FileAppender a;
        a.setOption("filename", file.path.string());
        a.setOption("override", "true");
        a.setOption("printlevels", "true");
        a.apply();
        writeInfo(a, "fresh", "Warn");
        a.close();
        // A closed appender raises on a write, just as one without a stream does.
        EXPECT_THROW(writeInfo(a, "closed"), zq::core::Exception);
    }
    EXPECT_EQ(file.content(), "  Warn: fresh\r\n");

    FileAppender nowhere;
    // Uses a regular file as if it were a directory, so opening fails whatever rights the test
    // runs with.
    nowhere.setOption("filename", (file.path / "no" / "such.log").string());
    EXPECT_THROW(nowhere.apply(), zq::core::Exception);
}

// With time and level off, the default line format keeps their places, which gives the empty
// brackets and the two spaces before the colon. A level with its own format, here Warn, replaces
// the whole line, and {2} stands for the message already wrapped in its font colour.
TEST(HTMLAppender, WritesHeadAndFormattedLines) {
    TempFile file("zq_html_appender.html");
    HTMLAppender a;
    a.setOption("filename", file.path.string());
    a.setOption("css", "log.css");
    a.setOption("header", "<h1>Log</h1>");
    EXPECT_TRUE(a.setOption("line", "Warn:<p>{2}</p>"));
    EXPECT_TRUE(a.setOption("color", "Debug1:#00AA00:extra"));
    a.apply();
    const std::string head = "<HEAD><link href='log.css' rel=\"stylesheet\" type=\"text/css\" ></HEAD><h1>Log</h1>";
    // The head is on disk as soon as apply returns, before a line is written. The css option
    // becomes the link and the header text follows the head unchanged.
    EXPECT_EQ(file.content(), head);

    // A line break in the message becomes a break tag and a tab four non-breaking spaces.
    // Indentation uses the same four, placed inside the coloured text.
    writeInfo(a, "a\n\tb <b>");
    a.write("careful", 6, 9, "Warn", "ImageDebug");
    a.indent();
    a.write("deep", 3, 9, "Debug1", "ImageDebug");
    a.unindent();
    a.unindent();
    writeInfo(a, "flat");
    EXPECT_EQ(file.content(),
              head + " &nbsp;&nbsp;<p> []  : <font color=\"#0000CD\">a<BR>&nbsp;&nbsp;&nbsp;&nbsp;b <b></font> </p> "
                     "<p><font color=\"#FFA500\">careful</font></p>"
                     " &nbsp;&nbsp;<p> []  : <font color=\"#00AA00\">&nbsp;&nbsp;&nbsp;&nbsp;deep</font> </p> "
                     " &nbsp;&nbsp;<p> []  : <font color=\"#0000CD\">flat</font> </p> ");
}

TEST(HTMLAppender, TimeAndLevelParts) {
    TempFile file("zq_html_parts.html");
    HTMLAppender a;
    a.setOption("filename", file.path.string());
    a.setOption("override", "true");
    a.setOption("printtime", "true");
    a.setOption("printlevels", "true");
    // Without a colon the format for Error is empty. The pattern below must match the whole file,
    // so it also proves that nothing was written between the Info and Fatal lines.
    a.setOption("line", "Error");
    a.apply();
    writeInfo(a, "done");
    a.write("nothing", 7, 9, "Error", "ImageDebug"); // an empty line format writes nothing
    a.write("fatal", 8, 9, "Fatal", "ImageDebug");
    EXPECT_THAT(
        file.content(),
        MatchesRegex("<HEAD></HEAD>"
                     R"( &nbsp;&nbsp;<p> \[[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\] <font color="#0000CD">Info</font> : )"
                     R"(<font color="#0000CD">done</font> </p> )"
                     R"( &nbsp;&nbsp;<p> \[[0-9:]+\] <font color="#FF0000">Fatal</font> : )"
                     R"(<font color="#FF0000">fatal</font> </p> )"));
    // Unlike "line", "color" does not accept a value without a colon.
    EXPECT_THROW(a.setOption("color", "Info"), zq::core::Exception);
}

namespace {

// Records what is done to its instances, to check the order of presets and options.
struct Recording : Appender {
    // A function-local static shared by all instances, because the tests need one ordered list and
    // the registry makes the instances itself.
    static std::vector<std::string>& events() {
        static std::vector<std::string> e;
        return e;
    }
    Recording() { events().push_back("create"); }
    void indent() override {}
    void unindent() override {}
    void newline() override {}
    void write(std::string_view message, std::int32_t, std::int32_t, std::string_view levelName,
               std::string_view loggerName) override {
        events().push_back("write " + std::string(loggerName) + " " + std::string(levelName) + " " +
                           std::string(message));
    }
    // Returns false for every key; the registry still passes on the remaining options, as the
    // preset test shows.
    bool setOption(std::string_view key, std::string_view value) override {
        events().push_back(std::string(key) + "=" + std::string(value));
        return false;
    }
    void apply() override { events().push_back("apply"); }
};

// The built-in classes must be registered as well, since the test looks them up. A class is
// registered by its dotted name but created by the last part, "Recording".
void registerRecording() {
    initAppenders();
    AppenderList::instance().registerClass("zq.test.Recording", [] { return std::make_shared<Recording>(); });
}

} // namespace

TEST(AppenderList, CreatesByClassOrPreset) {
    registerRecording();
    AppenderList& list = AppenderList::instance();
    for (const char* name : {"BufferAppender", "ConsoleAppender", "ConsoleErrorAppender", "ColorConsoleAppender",
                             "FileAppender", "HTMLAppender"})
        EXPECT_EQ(list.classes().at(name), std::string("zq.utils.log.") + name + "." + name);
    // The base class for streams is not offered by name, as it needs a stream set from code.
    EXPECT_EQ(list.classes().count("StreamAppender"), 0u);
    // The temporary shared pointer lives until the end of the full expression, so the raw pointer
    // is still valid when compared.
    EXPECT_NE(dynamic_cast<HTMLAppender*>(list.create("HTMLAppender").get()), nullptr);

    list.presets["inner"] = {"Recording", {"a:1", "b:x:y"}};
    list.presets["outer"] = {"inner", {"c"}};
    Recording::events().clear();
    auto appender = list.create("outer");
    // The chain is followed down to the class first, then options are applied from the innermost
    // preset outwards. An option splits at its first colon, so "b:x:y" gives "x:y", and "c" gives
    // an empty value. create does not call apply; that is left to the caller.
    EXPECT_THAT(Recording::events(), testing::ElementsAre("create", "a=1", "b=x:y", "c="));

    list.presets["BufferAppender"] = {"Recording", {}}; // a preset hides a class of its name
    EXPECT_NE(dynamic_cast<Recording*>(list.create("BufferAppender").get()), nullptr);
    // The registry lives as long as the process, so the hiding preset must go or later lookups of
    // BufferAppender would get a Recording.
    list.presets.erase("BufferAppender");

    list.presets["loop1"] = {"loop2", {}};
    list.presets["loop2"] = {"loop1", {}};
    // Presets that name each other raise instead of being followed forever.
    EXPECT_THROW(list.create("loop1"), zq::core::Exception);
    // Names are matched with their case.
    EXPECT_THROW(list.create("bufferappender"), zq::core::Exception);
}
