// The config reader over any text: a chunk tree or CfgLoaderException,
// never a crash, a hang or unbounded recursion.

#include "zq/utils/OldCfg.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

std::string includedFile;

// Every include reads one fixture of this run, whatever path the input
// names: the input must not reach the machine's files. The fixture
// includes itself, so the include depth limit is exercised too.
class FuzzLoader : public zq::utils::CfgLoader {
protected:
    void parseDirective(std::string name, zq::utils::CfgChunk& parameters, zq::utils::CfgValueList& values) override {
        if (name == "include" && parameters.fieldCount() == 1 && parameters.values(0).size() == 1 &&
            parameters.values(0)[0].type() == zq::utils::FieldType::Str)
            parameters.values(0)[0] = zq::utils::CfgValue::str(includedFile);
        CfgLoader::parseDirective(std::move(name), parameters, values);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    includedFile =
        (std::filesystem::temp_directory_path() / ("zq_fuzz_cfg_" + std::to_string(::getpid()) + ".cfg")).string();
    if (std::FILE* f = std::fopen(includedFile.c_str(), "wb")) {
        std::string text = "a = 1 'two' { b = true } (include '" + includedFile + "')\n";
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::atexit([] { std::remove(includedFile.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    FuzzLoader loader;
    try {
        loader.loadString(text);
    } catch (const zq::core::Exception&) {
        return 0;
    }
    zq::utils::CfgChunk copy = loader.root();
    copy.compact();
    (void)copy.toText();
    (void)copy.count("a");
    return 0;
}
