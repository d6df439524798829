#pragma once
// Loading of a GUI config file and every file it imports, directly or
// through other imports, into one Config.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zq/image/FileSystem.hpp"
#include "zq/wendel/Config.hpp"

namespace zq::wendel {

// Loads files by name through a file system, each name that loads at most
// once: the cache maps the exact name given (no path normalization) to its
// Config and holds only files that loaded. Files are kept in the order in
// which they were first loaded.
class ConfigLinker {
public:
    explicit ConfigLinker(zq::image::FileSystem& fileSystem) : fileSystem_(fileSystem) {}

    // The cached Config of the name, or the file parsed and cached and its
    // imports followed (the entry is cached first, so files that import
    // each other load once). A missing, unopenable or empty file, or one
    // that starts with a non-ASCII byte that is no byte-order mark, writes
    // "Could not load '<name>'" to the trace writer and gives null (and is
    // not cached). Parse errors propagate after the file is closed.
    ConfigPtr loadConfigFile(const std::string& name);

    // (name, Config) of every file loaded, in first-load order.
    const std::vector<std::pair<std::string, ConfigPtr>>& loaded() const { return loaded_; }

private:
    ConfigPtr cached(const std::string& name) const;

    zq::image::FileSystem& fileSystem_;
    std::vector<std::pair<std::string, ConfigPtr>> loaded_;
};

// The root file's Config with the widgets and widget types of every
// imported file appended (in first-load order); null when the root file
// failed to load. The first overload reads through the GUI's file system.
ConfigPtr loadConfig(std::string_view fileName);
ConfigPtr loadConfig(std::string_view fileName, zq::image::FileSystem& fileSystem);

// Appends the loaded Config's widgets and widget types to the root's lists,
// unless it is the root itself.
void mergeConfig(Config& root, const ConfigPtr& loaded);

} // namespace zq::wendel
