/*
 * Keeps a process-wide registry that turns a name into a new appender. Modules enter their classes
 * through registerClass; presets are written straight into the public map. The public create
 * starts an empty chain and hands over to the private overload, which recurses through preset
 * bases to a registered class, then applies options on the way back out.
 */
#include "zq/utils/log/Appender.hpp"

#include "zq/core/Exception.hpp"
#include "zq/utils/Meta.hpp"

#include <algorithm>

namespace zq::utils::log {

bool Appender::setOption(std::string_view, std::string_view) { return false; }

std::pair<std::string, std::string> splitOption(std::string_view option) {
    std::size_t colon = option.find(':');
    if (colon == std::string_view::npos) return {std::string(option), std::string()};
    return {std::string(option.substr(0, colon)), std::string(option.substr(colon + 1))};
}

void checkPatternWidths(std::string_view key, std::string_view pattern) {
    std::size_t width = widestPlaceholder(pattern);
    if (width > maxPatternWidth)
        throw core::Exception(format("Log option '{}' asks for a field width of {}, above the limit of {}: '{}'", key,
                                     width, maxPatternWidth, pattern));
}

AppenderList& AppenderList::instance() {
    static AppenderList list;
    return list;
}

void AppenderList::registerClass(const std::string& fullName, Factory factory) {
    std::size_t dot = fullName.rfind('.');
    // "zq.utils.log.FileAppender.FileAppender" is found as "FileAppender"; a later class with the
    // same short name takes the entry over.
    classes_[fullName.substr(dot == std::string::npos ? 0 : dot + 1)] = fullName;
    factories_[fullName] = std::move(factory);
}

std::shared_ptr<Appender> AppenderList::create(std::string_view name) {
    std::vector<std::string> chain;
    return create(name, chain);
}

std::shared_ptr<Appender> AppenderList::create(std::string_view name, std::vector<std::string>& chain) {
    if (auto preset = presets.find(name); preset != presets.end()) {
        // The chain holds the presets being resolved. Presets are looked up before classes, so one
        // named like its base class also ends here instead of recursing without end.
        if (std::find(chain.begin(), chain.end(), name) != chain.end())
            throw core::Exception(format("Appender preset '{}' is built on itself", name));
        chain.emplace_back(name);
        // Copied: creating the base must not depend on the map staying unchanged.
        AppenderPreset p = preset->second;
        std::shared_ptr<Appender> appender = create(p.base, chain);
        // Base options are already in, so these can override them.
        for (const std::string& option : p.options) {
            auto [key, value] = splitOption(option);
            appender->setOption(key, value);
        }
        return appender;
    }
    auto cls = classes_.find(name);
    if (cls == classes_.end()) throw core::Exception(format("No appender class or preset named '{}'", name));
    return factories_.at(cls->second)();
}

} // namespace zq::utils::log
