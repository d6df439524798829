// The log set-up over any "debug.cfg": appenders or the set-up's one-line
// reports, never a crash, a hang or a gigabyte log line.
//
// The appender classes are registered under their real names, but write to
// memory or to one scratch file of this run: the input must not choose
// which files are written.

#include "zq/core/Exception.hpp"
#include "zq/utils/log/BufferAppender.hpp"
#include "zq/utils/log/HTMLAppender.hpp"
#include "zq/utils/log/Log.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace zq::utils::log;

namespace {

std::string configPath;
std::string scratchPath;

struct MemoryStream : OutputStream {
    std::string text;
    void write(std::string_view t) override { text += t; }
    void flush() override {}
};

struct MemoryStreamAppender : StreamAppender {
    MemoryStream memory;
    void apply() override { setStream(&memory); }
};

// The file and HTML appenders on the scratch file, emptied on every apply.
template <typename Base>
struct ScratchFileAppender : Base {
    ScratchFileAppender() {
        this->fileName = scratchPath;
        this->override = true;
    }
    bool setOption(std::string_view key, std::string_view value) override {
        if (key == "filename" || key == "override") return true;
        return Base::setOption(key, value);
    }
};

std::string scratchFile(const char* stem) {
    return (std::filesystem::temp_directory_path() / (stem + std::to_string(::getpid()))).string();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    configPath = scratchFile("zq_fuzz_debug_cfg_");
    scratchPath = scratchFile("zq_fuzz_log_");
    AppenderList& list = AppenderList::instance();
    list.registerClass("zq.utils.log.BufferAppender.BufferAppender", [] { return std::make_shared<BufferAppender>(); });
    list.registerClass("zq.utils.log.ConsoleAppender.ConsoleAppender",
                       [] { return std::make_shared<MemoryStreamAppender>(); });
    list.registerClass("zq.utils.log.FileAppender.FileAppender",
                       [] { return std::make_shared<ScratchFileAppender<FileAppender>>(); });
    list.registerClass("zq.utils.log.HTMLAppender.HTMLAppender",
                       [] { return std::make_shared<ScratchFileAppender<HTMLAppender>>(); });
    std::atexit([] {
        std::remove(configPath.c_str());
        std::remove(scratchPath.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (std::FILE* f = std::fopen(configPath.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    AppenderList::instance().presets.clear();
    LogChannel channel("ImageDebug",
                       {"Debug4", "Debug3", "Debug2", "Debug1", "Trace", "Info", "Warn", "Error", "Fatal"});
    channel.initName();
    channel.configFile = configPath;
    channel.loadConfig("ImageDebug");
    for (std::int32_t level = 0; level < channel.levelCount(); ++level) {
        try {
            channel.log(level, "message {} at {,4}", "x");
        } catch (const zq::core::Exception&) {} // a closed or failing output reaches the caller
    }
    return 0;
}
