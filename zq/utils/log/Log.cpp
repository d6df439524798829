/*
 * Sets up log channels from a configuration file and passes messages on to their appenders.
 * loadConfig reads the file, enters its presets in the shared appender list, then builds the
 * channel's appenders, which may name those presets. Each appender is created, given its options,
 * applied and only then attached with its lowest level. Exceptions are caught per entry, so one
 * broken chunk costs only itself.
 */
#include "zq/utils/log/Log.hpp"

#include "zq/core/Exception.hpp"
#include "zq/core/Modules.hpp"
#include "zq/utils/OldCfg.hpp"
#include "zq/utils/log/OutputStream.hpp"

namespace zq::utils::log {

namespace {

// Set-up problems are single lines on standard output; they never stop the program.
void report(const std::string& line) {
    OutputStream& out = standardOutput();
    // Keeps the line and its flush together among other users of standard output that take the
    // same lock.
    std::lock_guard lock(out.mutex());
    out.write(line + "\r\n");
    out.flush();
}

// The first value of the first field of that name; throws when there is none.
const CfgValue& firstValue(const CfgChunk& chunk, std::string_view name) {
    auto positions = chunk.positions(name);
    if (positions.empty() || chunk.values(positions[0]).empty())
        throw core::Exception(format("No value for '{}'", name));
    return chunk.values(positions[0])[0];
}

// The texts of all fields of that name, in order.
std::vector<std::string> allTexts(const CfgChunk& chunk, std::string_view name) {
    std::vector<std::string> texts;
    for (std::int32_t position : chunk.positions(name)) {
        const CfgValueList& values = chunk.values(position);
        if (values.empty()) throw core::Exception(format("No value for '{}'", name));
        texts.push_back(values[0].asStr());
    }
    return texts;
}

// The nested chunk a field holds as its first value; throws when it holds none.
const CfgChunk& chunkOf(const CfgValueList& values, std::string_view fieldName) {
    if (values.empty()) throw core::Exception(format("Empty {} field", fieldName));
    return values[0].asArray();
}

} // namespace

LogChannel::LogChannel(std::string channelName, std::vector<std::string> levels)
    : channelName_(std::move(channelName)),
      levels_(std::move(levels)),
      minLevel_(static_cast<std::int32_t>(levels_.size())) {}

void LogChannel::initName() {
    if (name_.empty()) name_ = channelName_;
}

void LogChannel::addAppender(std::shared_ptr<Appender> appender, std::string_view levelName) {
    std::int32_t level = 0;
    while (level < levelCount() && levels_[level] != levelName) ++level;
    // Checked before anything is stored, so an unknown level leaves the channel unchanged.
    if (level == levelCount())
        throw core::Exception(format("Log channel '{}' has no level '{}'", channelName_, levelName));
    appenders_.push_back({std::move(appender), level});
    // Caches the lowest level any appender wants. Appenders at 2 and then 1 bring it from 4 to 2
    // to 1.
    minLevel_ = std::min(minLevel_, level);
}

void LogChannel::write(std::int32_t level, const std::string& message) {
    // The cached minimum only tells that some appender wants the message, so each entry is still
    // compared: a level 1 message skips an appender added at 2.
    for (const AppenderEntry& entry : appenders_)
        if (entry.level <= level) entry.appender->write(message, level, levelCount(), levels_[level], name_);
}

bool LogChannel::loadConfig(std::string_view chunkName) {
    if (configFile.empty()) return false;
    CfgLoader loader;
    try {
        loader.loadFile(configFile);
    } catch (const std::exception&) {
        return false; // no file, or a broken one: the channel stays silent
    }
    const CfgChunk& root = loader.root();
    // Comes before the channel lookup, so the presets are entered even when the channel's own
    // chunk is missing.
    loadPresets(root);
    auto positions = root.positions(chunkName);
    const CfgValueList* channel = positions.empty() ? nullptr : &root.values(positions[0]);
    if (!channel || channel->empty() || (*channel)[0].type() != FieldType::Array) {
        report(format("No {} chunk in debug cfg", chunkName));
        return false;
    }
    loadAppenders((*channel)[0].asArray());
    return true;
}

void LogChannel::loadPresets(const CfgChunk& root) {
    for (std::int32_t position : root.positions("PresetAppender")) {
        try {
            const CfgChunk& preset = chunkOf(root.values(position), "PresetAppender");
            AppenderPreset entry{firstValue(preset, "base").asStr(), allTexts(preset, "option")};
            std::string name = firstValue(preset, "name").asStr();
            // Reached only once base, options and name have been read, so a broken chunk changes
            // no preset. A repeated name replaces the earlier preset, for all channels.
            AppenderList::instance().presets[name] = std::move(entry);
        } catch (const std::exception&) {
            report("Broken PresetAppender chunk");
        }
    }
}

void LogChannel::loadAppenders(const CfgChunk& channel) {
    for (std::int32_t position : channel.positions("Appender")) {
        try {
            const CfgChunk& entry = chunkOf(channel.values(position), "Appender");
            // Switched-off entries are left before creation, so they open no file.
            if (!firstValue(entry, "log").asBool()) continue;
            std::shared_ptr<Appender> appender = AppenderList::instance().create(firstValue(entry, "name").asStr());
            for (const std::string& option : allTexts(entry, "option")) {
                auto [key, value] = splitOption(option);
                // These follow the options the preset applied in create, so the entry has the last
                // word.
                appender->setOption(key, value);
            }
            // Needs the options complete: a file appender opens its file name here.
            appender->apply();
            addAppender(std::move(appender), firstValue(entry, "level").asStr());
        } catch (const std::exception&) {
            report("Broken Appender chunck");
        }
    }
}

void initLog() {
    // Only the name is stored; the channel gets its appenders through loadConfig or addAppender.
    core::initModule("zq.utils.log.Log", [] { TraceLog::initName(); });
}

} // namespace zq::utils::log
