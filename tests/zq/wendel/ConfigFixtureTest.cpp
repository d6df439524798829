// Every case in cfg/: NAME.cfg parsed as a document named NAME.cfg, and
// NAME.expect telling the outcome: "none" (no Config), "config" followed by
// the dump of the Config, or "error LINE:COLUMN REASON" for a
// ParserException (reason compared whole).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ConfigDump.hpp"
#include "zq/wendel/Config.hpp"
#include "zq/wendel/WidgetConfig.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zq::wendel;

fs::path fixtureDir() { return fs::path(ZQ_SOURCE_DIR) / "tests/zq/wendel/cfg"; }

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fixtureDir()))
        if (entry.path().extension() == ".cfg") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string outcome(const std::string& text, const std::string& fileName) {
    ::testing::internal::CaptureStderr(); // a syntax error writes an empty line there
    std::string result;
    try {
        ConfigPtr config = parseConfig(text, fileName);
        result = config ? "config\n" + zq::test::dumpConfig(*config) : "none\n";
    } catch (const ParserException& e) {
        result = "error " + std::to_string(e.line()) + ":" + std::to_string(e.column()) + " " + e.reason() + "\n";
        if (e.fileName() != fileName) result += "(wrong file name " + e.fileName() + ")\n";
    }
    ::testing::internal::GetCapturedStderr();
    return result;
}

class ConfigFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(ConfigFixture, GivesTheExpectedOutcome) {
    fs::path base = fixtureDir() / GetParam();
    fs::path expectPath = base;
    expectPath += ".expect";
    ASSERT_TRUE(fs::exists(expectPath)) << "missing " << expectPath;
    fs::path cfgPath = base;
    cfgPath += ".cfg";
    EXPECT_EQ(outcome(readFile(cfgPath), GetParam() + ".cfg"), readFile(expectPath));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigFixture, ::testing::ValuesIn(caseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(ConfigFixtureFolder, HasCases) { EXPECT_GE(caseNames().size(), 1u) << fixtureDir(); }

} // namespace
