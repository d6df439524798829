// Input spinners: the text of a value per number type, and reading a
// typed text back: whole decimal integers within the type, the leading
// number of a text for the floating-point types.

#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/wendel/widgets/Spinner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace zq::wendel::widgets {
namespace {

template <typename T>
struct ReadCase {
    const char* text;
    std::optional<T> value; // none: the text does not read
};

template <typename T>
void expectReads(std::initializer_list<ReadCase<T>> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'");
        T out{};
        const bool read = readSpinnerValue<T>(c.text, out);
        EXPECT_EQ(read, c.value.has_value());
        if (read && c.value) {
            EXPECT_EQ(out, *c.value);
        }
    }
}

TEST(InputSpinnerText, IntegersReadAsAWholeDecimalNumberWithinTheType) {
    expectReads<std::uint8_t>({
        {"0", 0},
        {"255", 255},
        {"  17", 17},
        {"+9", 9},
        {"-0", 0},
        {"256", std::nullopt},
        {"-1", std::nullopt},
        {"12a", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {" ", std::nullopt},
        {"0x10", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    });
    expectReads<std::int32_t>({
        {"-42", -42},
        {"\t+7", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"--3", std::nullopt},
        {"- 3", std::nullopt},
        {"-", std::nullopt},
    });
}

TEST(InputSpinnerText, FloatingPointReadsTheLeadingNumberAndNeverFails) {
    expectReads<float>({
        {"3.5abc", 3.5f},
        {"  -2.25", -2.25f},
        {"+.5", 0.5f},
        {"7.", 7.0f},
        {"1e3x", 1000.0f},
        {"1e", 1.0f}, // no exponent digits: the number before it
        {"2E-2", 0.02f},
        {"abc", 0.0f},
        {"-", 0.0f},
        {".", 0.0f},
        {"inf", 0.0f}, // only digits count
        {"nan", 0.0f},
        {"0x1p3", 0.0f},
        {"1e60", std::numeric_limits<float>::infinity()},
        {"-1e60", -std::numeric_limits<float>::infinity()},
        {"1e-60", 0.0f},
    });
    expectReads<double>({
        {"0.125", 0.125},
        {"1e300", 1e300},
        {"1e400", std::numeric_limits<double>::infinity()},
        {"12,5", 12.0},
    });
}

TEST(InputSpinnerText, ValuesShowAsIntegersOrWithTwoDecimals) {
    EXPECT_EQ(spinnerValueText<std::uint8_t>(200), "200");
    EXPECT_EQ(spinnerValueText<std::int32_t>(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(spinnerValueText<std::int32_t>(0), "0");
    EXPECT_EQ(spinnerValueText<float>(2.5f), "2.50");
    EXPECT_EQ(spinnerValueText<double>(-0.5), "-0.50");
    // 0.125 rounds to two decimals; large numbers switch to an exponent.
    const std::string eighth = spinnerValueText<float>(0.125f);
    EXPECT_TRUE(eighth == "0.13" || eighth == "0.12") << eighth;
    EXPECT_EQ(spinnerValueText<double>(1e12), "1.00e+12");
    EXPECT_NE(spinnerValueText<float>(1e12f).find("e+"), std::string::npos); // 1e12f is 999999995904
    // What is shown reads back close to the value.
    for (double v : {0.0, 12.34, -7.5, 1e12, 3.25e-3}) {
        double back = 0;
        ASSERT_TRUE(readSpinnerValue<double>(spinnerValueText(v), back));
        EXPECT_NEAR(back, v, std::max(0.005, std::fabs(v) * 0.005)) << spinnerValueText(v);
    }
}

} // namespace
} // namespace zq::wendel::widgets
