// The GUI config parser and loader over any bytes: a Config, nothing, or a
// ParserException / WendelException, never a crash, a hang or a read past
// the text. The seeds are the config fixture cases.
//
// fuzz-deps: zq_wendel

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "zq/wendel/Config.hpp"
#include "zq/wendel/ConfigLinker.hpp"
#include "zq/wendel/Vfs.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetConfig.hpp"

namespace {

// Files in memory: the input up to its first NUL byte is "root.cfg", the
// rest is every other file an import names (after the GUI file system's
// name checks), so imports are followed without touching the machine.
class MemoryFileSystem : public zq::image::FileSystem {
public:
    MemoryFileSystem(std::string root, std::string other) : root_(std::move(root)), other_(std::move(other)) {}

    std::shared_ptr<zq::image::FileEntry> lookup(std::string_view path) override {
        std::string name = zq::wendel::normalizeVfsName(path);
        return std::make_shared<Entry>(name == "root.cfg" ? root_ : other_);
    }

private:
    struct Stream : zq::image::InputStream {
        const std::string& text;
        explicit Stream(const std::string& text) : text(text) {}
        std::vector<std::uint8_t> readAll() override { return {text.begin(), text.end()}; }
        void close() override {}
    };
    struct Entry : zq::image::FileEntry {
        const std::string& text;
        explicit Entry(const std::string& text) : text(text) {}
        bool exists() const override { return true; }
        std::unique_ptr<zq::image::InputStream> openRead() override { return std::make_unique<Stream>(text); }
    };

    std::string root_;
    std::string other_;
};

template <typename F>
void expectOnlyInputErrors(F&& f) {
    try {
        f();
    } catch (const zq::wendel::ParserException&) {
    } catch (const zq::wendel::WendelException&) {}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    expectOnlyInputErrors([&] { zq::wendel::parseConfig(text, "fuzz.cfg"); });
    expectOnlyInputErrors([&] { zq::wendel::parseWidgetBody(text); });

    std::size_t split = text.find('\0');
    MemoryFileSystem files(text.substr(0, split), split == std::string::npos ? std::string() : text.substr(split + 1));
    expectOnlyInputErrors([&] {
        zq::wendel::ConfigPtr config = zq::wendel::loadConfig("root.cfg", files);
        // Read every value the way widgets do; wrong kinds are reported.
        if (config)
            for (const auto& widget : config->widgets)
                for (const auto& prop : widget->props) {
                    expectOnlyInputErrors([&] { zq::wendel::valueToVec2(prop.value); });
                    expectOnlyInputErrors([&] { zq::wendel::valueToFloat(prop.value); });
                }
    });
    return 0;
}
