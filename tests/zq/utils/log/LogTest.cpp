/*
 * Follows a log channel from its construction through its configuration to the lines its appenders
 * receive. A channel holds appenders with a minimum level each and builds a message only when one
 * of them wants it. loadConfig reads presets into the process-wide AppenderList, then the chunk
 * named after the channel, and reports broken entries on standard output while keeping the good
 * ones. Because that registry outlives a test, tests register the classes they need and erase a
 * preset whose arrival they want to observe. The last tests cover start-up and refused
 * configuration.
 */
#include "zq/utils/log/Log.hpp"

#include "zq/core/Exception.hpp"
#include "zq/core/Foundation.hpp"
#include "zq/image/Log.hpp"
#include "zq/utils/log/Appenders.hpp"
#include "zq/utils/log/BufferAppender.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace zq::utils::log;
using testing::ElementsAre;

namespace {

// Records the calls it receives, in order, across instances.
struct Recording : Appender {
    // Shared by all instances, so calls to different appenders appear in one order; tests clear it
    // before the part they check.
    static std::vector<std::string>& events() {
        static std::vector<std::string> e;
        return e;
    }
    std::string tag;
    explicit Recording(std::string t = "rec") : tag(std::move(t)) { events().push_back("create"); }
    void indent() override {}
    void unindent() override {}
    void newline() override {}
    // The tag tells apart two recorders on one channel, and "1/3" is the level's index over the
    // channel's level count.
    void write(std::string_view message, std::int32_t level, std::int32_t levelCount, std::string_view levelName,
               std::string_view loggerName) override {
        events().push_back(tag + " " + std::string(loggerName) + " " + std::to_string(level) + "/" +
                           std::to_string(levelCount) + " " + std::string(levelName) + " " + std::string(message));
    }
    // False means an unknown key, yet loading goes on to the next option and to apply.
    bool setOption(std::string_view key, std::string_view value) override {
        events().push_back(std::string(key) + "=" + std::string(value));
        return false;
    }
    void apply() override { events().push_back("apply"); }
};

// Three levels, indexed 0 to 2, keep the thresholds easy to follow. The channel has no name until
// initName is called.
LogChannel testChannel() { return LogChannel("TestChannel", {"Debug", "Info", "Warn"}); }

} // namespace

// An argument may be a callable, which runs only when a message is really built. Counting its
// calls shows when work is done and that it is done once, even if several appenders take the
// message.
TEST(LogChannel, FiltersByLevelAndFormatsOnce) {
    LogChannel log = testChannel();
    int produced = 0;
    auto arg = [&] {
        ++produced;
        return std::string("a.png");
    };
    log.log(2, "{} lost", arg); // no appenders: nothing is produced
    EXPECT_EQ(produced, 0);
    // With no appender the minimum is the level count, one past the last index, so every valid
    // level is filtered out.
    EXPECT_EQ(log.minLevel(), 3);

    log.initName();
    auto info = std::make_shared<Recording>("info");
    auto warn = std::make_shared<Recording>("warn");
    log.addAppender(info, "Info");
    log.addAppender(warn, "Warn");
    // Level names are matched with their case. The failed call adds nothing, as the size check
    // shows.
    EXPECT_THROW(log.addAppender(warn, "info"), zq::core::Exception);
    EXPECT_EQ(log.appenders().size(), 2u);
    // The channel's minimum is the lowest threshold of its appenders: Info is 1 and Warn is 2.
    EXPECT_EQ(log.minLevel(), 1);

    Recording::events().clear();
    log.log(0, "{} debug", arg);
    EXPECT_EQ(produced, 0);
    log.log(1, "{} info", arg);
    // The format itself can be a callable too.
    log.log(
        2, [] { return "{} warn"; }, arg);
    // Above the last level, so it is dropped although 7 exceeds both thresholds.
    log.log(7, "{} out of range", arg);
    // One call for the Info message and one for the Warn message, although the latter went to two
    // appenders.
    EXPECT_EQ(produced, 2);
    EXPECT_THAT(Recording::events(),
                ElementsAre("info TestChannel 1/3 Info a.png info", "info TestChannel 2/3 Warn a.png warn",
                            "warn TestChannel 2/3 Warn a.png warn"));
    // Switches off the whole channel before an argument is evaluated, whatever the appenders'
    // levels.
    log.enabled = false;
    log.log(2, "{}", arg);
    EXPECT_EQ(produced, 2);
}

TEST(LogChannel, NameIsStoredOnce) {
    LogChannel log = testChannel();
    EXPECT_EQ(log.name(), "");
    log.initName();
    // The second call leaves the name as it is.
    log.initName();
    EXPECT_EQ(log.name(), "TestChannel");
}

TEST(LogChannel, SetsUpFromConfigFile) {
    initAppenders();
    AppenderList::instance().registerClass("zq.test.Recording", [] { return std::make_shared<Recording>(); });
    LogChannel log = testChannel();
    log.configFile = "zq/utils/data/debug.cfg";
    // Registration and earlier tests may have left events, and the list below must hold only those
    // of this load.
    Recording::events().clear();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(log.loadConfig("TestChannel"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Broken PresetAppender chunk\r\n"
                                                      "Broken Appender chunck\r\n"
                                                      "Broken Appender chunck\r\n"
                                                      "Broken Appender chunck\r\n");
    // Preset chain first, then the entry's own options; the entry whose
    // level is unknown is still created, configured and applied.
    EXPECT_THAT(Recording::events(), ElementsAre("create", "a=1", "b=x:y", "c=", "d=4", "printtime=", "apply", "create",
                                                 "a=1", "b=x:y", "apply"));
    // At least two Recordings were created, but the list has room for just one beside the two
    // buffers checked below: the entry with the unknown level is never added to the channel.
    ASSERT_EQ(log.appenders().size(), 3u);
    EXPECT_EQ(log.appenders()[0].level, 1);
    EXPECT_EQ(log.appenders()[1].level, 2);
    EXPECT_EQ(log.appenders()[2].level, 0);
    EXPECT_EQ(AppenderList::instance().presets.at("shadow").base, "BufferAppender"); // the later preset wins
    EXPECT_EQ(AppenderList::instance().presets.count("rec2"), 1u);

    log.initName();
    log.log(2, "{} lines", 2);
    // The channel owns the appenders and these pointers merely borrow them. The cast gives null if
    // the configuration named another class, which the assertion below catches before use.
    auto* warnBuffer = dynamic_cast<BufferAppender*>(log.appenders()[1].appender.get());
    auto* debugBuffer = dynamic_cast<BufferAppender*>(log.appenders()[2].appender.get());
    ASSERT_TRUE(warnBuffer && debugBuffer);
    log.log(0, "{}", "debug");
    // A message reaches every appender whose threshold it meets: level 2 goes to both buffers,
    // level 0 only to the one with threshold 0.
    EXPECT_EQ(warnBuffer->buffer(), "2 lines\n");
    EXPECT_EQ(debugBuffer->buffer(), "2 lines\ndebug\n");
}

TEST(LogChannel, MissingChunkFileOrSyntaxIsReportedOrSilent) {
    initAppenders();
    AppenderList::instance().registerClass("zq.test.Recording", [] { return std::make_shared<Recording>(); });
    // An earlier load may have registered this preset; erasing it makes the later count prove that
    // this load put it there.
    AppenderList::instance().presets.erase("rec2");
    LogChannel log = testChannel();
    log.configFile = "zq/utils/data/debug.cfg";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(log.loadConfig("ImageDebug"));
    // Presets are read before the channel's chunk is looked up, so a broken preset is reported
    // first, and the good ones remain although the load fails.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Broken PresetAppender chunk\r\n"
                                                      "No ImageDebug chunk in debug cfg\r\n");
    EXPECT_EQ(AppenderList::instance().presets.count("rec2"), 1u); // presets stay registered
    EXPECT_TRUE(log.appenders().empty());

    auto broken = std::filesystem::temp_directory_path() / ("zq_broken_" + std::to_string(::getpid()) + ".cfg");
    // The unclosed brace makes the file a syntax error. The stream is a temporary, so the text is
    // on disk before the load.
    std::ofstream(broken) << "TestChannel = {\n";
    // A missing file, a syntax error and an empty file name all give false without output, unlike
    // a readable file that lacks the chunk.
    for (std::string file : {std::string("no/such/debug.cfg"), broken.string(), std::string()}) {
        log.configFile = file;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(log.loadConfig("TestChannel"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << file;
    }
    std::filesystem::remove(broken);
}

TEST(LogChannel, FoundationStartUpNamesChannelsAfterRegisteringAppenders) {
    testing::internal::CaptureStdout();
    zq::core::initFoundation(); // no "debug.cfg" in the tests folder: silent
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(TraceLog::channel().name(), "Trace");
    EXPECT_EQ(zq::image::ImageLog::channel().name(), "ImageDebug");
    EXPECT_EQ(zq::image::ImageLog::channel().levelCount(), 9);
    // The channel's constants index its level names, so the two must stay in the same order.
    EXPECT_EQ(zq::image::ImageLog::channel().levels()[zq::image::ImageDebugChannel::Info], "Info");
    EXPECT_EQ(AppenderList::instance().classes().count("HTMLAppender"), 1u);
}

TEST(LogChannel, StartUpReadsDebugCfgWithEveryAppenderClassKnown) {
    // A fresh process, so that no appender class is registered beforehand.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the test binary again for the child, which therefore starts
    // without registered classes. Its checks are folded into the exit code, as a failed
    // expectation in the child would not reach the parent. The child makes its own folder current
    // so that "debug.cfg" is found, and leaves it again before removing it.
    EXPECT_EXIT(
        {
            auto dir = std::filesystem::temp_directory_path() / ("zq_startup_" + std::to_string(::getpid()));
            std::filesystem::create_directories(dir);
            std::ofstream(dir / "debug.cfg")
                << "ImageDebug = {\n    Appender = { log = true, name = 'HTMLAppender', level = 'Info',"
                   " option = 'filename:log.html' }\n}\n";
            std::filesystem::current_path(dir);
            zq::core::initFoundation();
            const auto& appenders = zq::image::ImageLog::channel().appenders();
            bool ok = appenders.size() == 1 && appenders[0].level == zq::image::ImageDebugChannel::Info &&
                      std::filesystem::exists(dir / "log.html") && TraceLog::channel().name() == "Trace";
            std::filesystem::current_path("/");
            std::filesystem::remove_all(dir);
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Field widths in patterns read from "debug.cfg" are capped: an appender
// asking for more than 256 is a broken entry, its neighbours are read, and
// a file nested past the reader's limit leaves the channel silent.
TEST(LogChannel, OversizedPatternsAndDeepNestingFromConfigAreRefused) {
    initAppenders();
    auto cfg = std::filesystem::temp_directory_path() / ("zq_patterns_" + std::to_string(::getpid()) + ".cfg");
    struct Case {
        const char* name;
        std::string text;
        const char* output;
        std::size_t appenders;
    };
    // Puts a sound entry in front of the one under test. One appender in the result means that
    // only the second was refused, two that both were accepted.
    auto entry = [](const std::string& option) {
        return "  Appender = { log = true, name = 'BufferAppender', level = 'Info' }\n"
               "  Appender = { log = true, name = 'ConsoleAppender', level = 'Info', option = '" +
               option + "' }\n";
    };
    std::string deep = "TestChannel = { Appender = { log = true, name = 'BufferAppender', level = 'Info' } }\nx = ";
    // The valid chunk comes before the 5000 braces, yet the expected count is 0: the file is
    // refused as a whole and not read up to the fault.
    for (int i = 0; i < 5000; ++i) deep += "{";
    // A pattern inside a preset is checked when an appender entry uses the preset, so the report
    // names the Appender chunk and not the preset.
    const Case cases[] = {
        {"time width", "TestChannel = {\n" + entry("timepattern:{,999999999:HH:mm}") + "}\n",
         "Broken Appender chunck\r\n", 1},
        {"width in a preset",
         "PresetAppender = { base = 'HTMLAppender', name = 'wide', option = 'line:Info:{2,1000}' }\n"
         "TestChannel = {\n  Appender = { log = true, name = 'wide', level = 'Info' }\n}\n",
         "Broken Appender chunck\r\n", 0},
        {"width at the limit", "TestChannel = {\n" + entry("timepattern:{,256:HH}") + "}\n", "", 2},
        {"nesting past the limit", deep, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(cfg) << c.text;
        // A new channel per case, or the appender counts would add up.
        LogChannel log = testChannel();
        log.configFile = cfg.string();
        testing::internal::CaptureStdout();
        log.loadConfig("TestChannel");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(log.appenders().size(), c.appenders);
    }
    std::filesystem::remove(cfg);
}
