/*
 * Reads a config file and, depth first, the files it imports, then folds their widgets and widget
 * types into the root's Config. Each loadConfig call uses its own ConfigLinker, so nothing stays
 * cached between calls, and merging starts only after all the imports have been followed.
 */
#include "zq/wendel/ConfigLinker.hpp"

#include "zq/wendel/Misc.hpp"
#include "zq/wendel/Vfs.hpp"

namespace zq::wendel {

namespace {

// Closes a stream however the parse ends.
struct StreamCloser {
    zq::image::InputStream& stream;
    ~StreamCloser() { stream.close(); }
};

} // namespace

ConfigPtr ConfigLinker::cached(const std::string& name) const {
    for (const auto& [loadedName, config] : loaded_)
        if (loadedName == name) return config;
    return nullptr;
}

ConfigPtr ConfigLinker::loadConfigFile(const std::string& name) {
    if (ConfigPtr config = cached(name)) return config;
    ConfigPtr config;
    std::shared_ptr<zq::image::FileEntry> file = fileSystem_.lookup(name);
    std::unique_ptr<zq::image::InputStream> stream = file && file->exists() ? file->openRead() : nullptr;
    if (stream) {
        StreamCloser closer{*stream};
        config = parseConfig(*stream, name);
    }
    if (!config) {
        traceLine("Could not load '{}'", name);
        return nullptr;
    }
    loaded_.emplace_back(name, config);
    // A failed import is only traced: its null result is dropped and the importing file still
    // loads. With A importing B and C, and B importing D, the order is A, B, D, C.
    for (const std::string& import : config->imports) loadConfigFile(import);
    return config;
}

ConfigPtr loadConfig(std::string_view fileName) { return loadConfig(fileName, *vfs()); }

ConfigPtr loadConfig(std::string_view fileName, zq::image::FileSystem& fileSystem) {
    ConfigLinker linker(fileSystem);
    ConfigPtr root = linker.loadConfigFile(std::string(fileName));
    if (root)
        for (const auto& [name, config] : linker.loaded()) mergeConfig(*root, config);
    return root;
}

void mergeConfig(Config& root, const ConfigPtr& loaded) {
    // The root is in loaded() too, and inserting a vector's own range into itself is undefined
    // behavior.
    if (!loaded || loaded.get() == &root) return;
    root.widgets.insert(root.widgets.end(), loaded->widgets.begin(), loaded->widgets.end());
    root.widgetTypes.insert(root.widgetTypes.end(), loaded->widgetTypes.begin(), loaded->widgetTypes.end());
}

} // namespace zq::wendel
