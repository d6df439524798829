#pragma once
// Named log channels. A channel has ordered level names (index 0 the most
// detailed) and appenders, each receiving the messages of its level and
// above. Which appenders a channel has is read from "debug.cfg":
//
//   PresetAppender = { base = 'ConsoleAppender', name = 'console', option = 'printlevels:true' }
//   ImageDebug = {
//       Appender = { log = true, name = 'console', level = 'Info', option = 'printtime:true' }
//   }
//
// Use one through GlobalLog, e.g.
//   ImageLog::log(ImageDebugChannel::Info, "{} loaded and cached", [&] { return path; });
// The format text and the argument may be callables: they are only run when
// some appender will receive the message.

#include "zq/utils/Meta.hpp"
#include "zq/utils/log/Appender.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zq::utils {
class CfgChunk;
}

namespace zq::utils::log {

class LogChannel {
public:
    struct AppenderEntry {
        std::shared_ptr<Appender> appender;
        std::int32_t level; // the lowest level it receives
    };

    // The name is stored only by initName().
    LogChannel(std::string channelName, std::vector<std::string> levels);

    // Stores the channel's name; acts on the first call only.
    void initName();
    const std::string& name() const { return name_; }

    // Sets the channel up from the chunk of that name in configFile; false
    // when the file is missing or broken or has no such chunk. Broken
    // entries are reported on standard output and skipped.
    bool loadConfig(std::string_view chunkName);

    // Adds an appender for the named level and every higher one; throws the
    // base exception for a level the channel does not have.
    void addAppender(std::shared_ptr<Appender> appender, std::string_view levelName);

    // Formats the message once and hands it to every appender of that level
    // or a lower one; does nothing (produces neither argument) when none
    // would receive it.
    template <typename Format, typename Arg>
    void log(std::int32_t level, Format&& formatText, Arg&& arg) {
        if (!enabled || level < minLevel_ || level >= levelCount()) return;
        decltype(auto) value = produce(std::forward<Arg>(arg));
        decltype(auto) text = produce(std::forward<Format>(formatText));
        write(level, format(std::string_view(text), value));
    }

    std::string configFile = "debug.cfg";
    bool enabled = true;

    const std::vector<std::string>& levels() const { return levels_; }
    std::int32_t levelCount() const { return static_cast<std::int32_t>(levels_.size()); }
    std::int32_t minLevel() const { return minLevel_; }
    const std::vector<AppenderEntry>& appenders() const { return appenders_; }

private:
    template <typename T>
    static decltype(auto) produce(T&& x) {
        if constexpr (std::is_invocable_v<T>)
            return std::forward<T>(x)();
        else
            return std::forward<T>(x);
    }

    void write(std::int32_t level, const std::string& message);
    void loadPresets(const CfgChunk& root);
    void loadAppenders(const CfgChunk& channel);

    std::string channelName_;
    std::string name_;
    std::vector<std::string> levels_;
    std::vector<AppenderEntry> appenders_;
    std::int32_t minLevel_;
};

// A channel that lives for the whole run, described by a traits type with
// `static constexpr const char* name` and `levels` (an array of names).
template <typename Traits>
class GlobalLog {
public:
    static LogChannel& channel() {
        static LogChannel c(Traits::name,
                            std::vector<std::string>(std::begin(Traits::levels), std::end(Traits::levels)));
        return c;
    }
    static void initName() { channel().initName(); }
    static bool loadConfig(std::string_view chunkName) { return channel().loadConfig(chunkName); }
    static void addAppender(std::shared_ptr<Appender> appender, std::string_view levelName) {
        channel().addAppender(std::move(appender), levelName);
    }
    template <typename Format, typename Arg>
    static void log(std::int32_t level, Format&& formatText, Arg&& arg) {
        channel().log(level, std::forward<Format>(formatText), std::forward<Arg>(arg));
    }
};

struct TraceChannel {
    static constexpr const char* name = "Trace";
    enum Level : std::int32_t { Info, Warn, Error, Fatal };
    static constexpr std::array<const char*, 4> levels{"Info", "Warn", "Error", "Fatal"};
};
using TraceLog = GlobalLog<TraceChannel>;

// Names the "Trace" channel (once); appender classes must be registered first.
void initLog();

} // namespace zq::utils::log
