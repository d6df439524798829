#pragma once
// The outputs of the log channels, and the registry that creates them by
// class short name or by preset name.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zq::utils::log {

class Appender {
public:
    virtual ~Appender() = default;

    // Deepen or flatten the indentation of later messages by one step.
    virtual void indent() = 0;
    virtual void unindent() = 0;
    // Ends a line on the output.
    virtual void newline() = 0;
    // Writes one message of a channel.
    virtual void write(std::string_view message, std::int32_t level, std::int32_t levelCount,
                       std::string_view levelName, std::string_view loggerName) = 0;
    // Applies one option; false when the key is not an option of the class.
    virtual bool setOption(std::string_view key, std::string_view value);
    // Finishes the set-up once the options are in.
    virtual void apply() {}
};

// An option text "key:value" split at its first ':'; without ':' the value is empty.
std::pair<std::string, std::string> splitOption(std::string_view option);

// Widest field a log pattern from the config may ask for.
inline constexpr std::size_t maxPatternWidth = 256;

// Throws the base exception when a pattern option (a time pattern, a line
// format) asks for a field wider than maxPatternWidth.
void checkPatternWidths(std::string_view key, std::string_view pattern);

// A boolean option is true exactly for the text "true".
inline bool optionFlag(std::string_view value) { return value == "true"; }

struct AppenderPreset {
    std::string base;                 // a preset name or a class short name
    std::vector<std::string> options; // "key:value" texts applied after those of the base
};

class AppenderList {
public:
    using Factory = std::function<std::shared_ptr<Appender>()>;

    // The one registry, created on first use.
    static AppenderList& instance();

    // Enters a class under the part of its full name after the last '.'.
    void registerClass(const std::string& fullName, Factory factory);

    // A new appender of a preset (built on its base, then given the
    // preset's options) or of a registered class; not yet applied. Throws
    // the base exception for an unknown name or a preset cycle.
    virtual std::shared_ptr<Appender> create(std::string_view name);

    // Short name -> full name.
    const std::map<std::string, std::string, std::less<>>& classes() const { return classes_; }
    std::map<std::string, AppenderPreset, std::less<>> presets;

    virtual ~AppenderList() = default;

private:
    std::shared_ptr<Appender> create(std::string_view name, std::vector<std::string>& chain);

    std::map<std::string, std::string, std::less<>> classes_;
    std::map<std::string, Factory, std::less<>> factories_; // by full name
};

} // namespace zq::utils::log
