/*
 * Exercises conversion between text, integers, floating point and bool through `to`, checking both
 * the results and the exact wording of refusals. Cases that check wording run inside failure(),
 * which turns a thrown ConvException into its message so that it can be compared as text. The
 * remaining tests pin how Optional ties its flag to its value, and that reading floating-point
 * text respects the length of a string_view instead of looking for a terminator.
 */
#include "zq/utils/Conv.hpp"
#include "zq/utils/Optional.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

using zq::utils::ConvException;
using zq::utils::to;

namespace {

template <typename F>
std::string failure(F f) {
    // Another exception type passes through here and fails the test in gtest. If f does not throw,
    // the fallback text matches no expected message, so a conversion that wrongly succeeds shows
    // up in the comparison.
    try {
        f();
    } catch (const ConvException& e) {
        return e.message();
    }
    return "no exception";
}

} // namespace

TEST(Conv, TextToNumbers) {
    EXPECT_EQ(to<std::int32_t>("42"), 42);
    // The digits alone, 2147483648, are one too large for int32, so the sign has to take part in
    // the range check.
    EXPECT_EQ(to<std::int32_t>("-2147483648"), INT32_MIN);
    EXPECT_EQ(to<std::int32_t>("+7"), 7);
    EXPECT_EQ(to<std::uint64_t>(std::string("18446744073709551615")), UINT64_MAX);
    EXPECT_EQ(to<std::int8_t>("-128"), -128);
    EXPECT_EQ(to<std::uint16_t>("65535"), 65535);
    EXPECT_EQ(to<float>("2.5"), 2.5f);
    EXPECT_EQ(to<double>("-1e-3"), -1e-3);
    EXPECT_TRUE(std::isinf(to<float>("inf")));
    EXPECT_TRUE(to<bool>("TRUE"));
    EXPECT_FALSE(to<bool>("False"));
}

TEST(Conv, FailuresNameValueTypeAndTarget) {
    EXPECT_EQ(failure([] { to<std::int32_t>("1_0"); }), "Could not convert '1_0' of type string to int32");
    EXPECT_EQ(failure([] { to<std::int32_t>("2147483648"); }),
              "Could not convert '2147483648' of type string to int32");
    EXPECT_EQ(failure([] { to<std::uint8_t>("256"); }), "Could not convert '256' of type string to uint8");
    EXPECT_EQ(failure([] { to<std::uint32_t>("-1"); }), "Could not convert '-1' of type string to uint32");
    // 1e99 lies beyond float's largest value of about 3.4e38. It must fail, not turn into
    // infinity, although the text "inf" is accepted.
    EXPECT_EQ(failure([] { to<float>("1e99"); }), "Could not convert '1e99' of type string to float");
    EXPECT_EQ(failure([] { to<bool>("yes"); }), "Could not convert 'yes' of type string to bool");
    for (const char* bad : {"", " 1", "1 ", "+", "+-1", "0x10", "1.5"})
        EXPECT_THROW(to<std::int64_t>(bad), ConvException) << bad;
    // Catching the base class also checks that ConvException derives from zq::core::Exception and
    // that typeName() still reports the derived type.
    try {
        to<int>("x");
        ADD_FAILURE() << "no exception";
    } catch (const zq::core::Exception& e) {
        EXPECT_STREQ(e.typeName(), "zq.utils.Conv.ConvException");
    }
}

TEST(Conv, NumberToNumberWithRangeCheck) {
    EXPECT_EQ(to<std::int16_t>(std::int64_t(300)), 300);
    // Numbers appear in the message without quotes, while text sources are quoted.
    EXPECT_EQ(failure([] { to<std::uint8_t>(std::int64_t(300)); }), "Could not convert 300 of type int64 to uint8");
    EXPECT_EQ(failure([] { to<std::uint32_t>(-1); }), "Could not convert -1 of type int32 to uint32");
    // std::round takes halves away from zero, so -2.5 becomes -3.0 and converts because nothing is
    // left after the point. The plain 2.5 below is refused for its fraction.
    EXPECT_EQ(to<std::int32_t>(std::round(-2.5)), -3);
    EXPECT_EQ(failure([] { to<std::int32_t>(2.5); }), "Could not convert 2.5 of type double to int32");
    // 2147483648.0 is 2^31, one above the int32 maximum, whereas -2^31 on the next line is exactly
    // the minimum.
    EXPECT_EQ(failure([] { to<std::int32_t>(2147483648.0); }), "Could not convert 2147483648 of type double to int32");
    EXPECT_EQ(to<std::int32_t>(-2147483648.0), INT32_MIN);
    // NaN has no integer counterpart and throws, but it passes from double to float unchanged in
    // kind.
    EXPECT_THROW(to<std::int64_t>(std::nan("")), ConvException);
    EXPECT_THROW(to<float>(1e300), ConvException);
    EXPECT_TRUE(std::isnan(to<float>(std::nan(""))));
}

TEST(Optional, FlagValueAndAssign) {
    zq::utils::Optional<float> o;
    EXPECT_FALSE(o.isSet);
    // An unset float reads as NaN through get(), while value() on an unset Optional ends the
    // process.
    EXPECT_TRUE(std::isnan(o.get()));
    EXPECT_EQ(o.assign(2.0f), 2.0f);
    EXPECT_TRUE(o.isSet);
    EXPECT_EQ(o.value(), 2.0f);
    zq::utils::Optional<int> unset;
    // EXPECT_DEATH runs the statement in a child process and matches its error output, so the test
    // program itself survives.
    EXPECT_DEATH(unset.value(), "Optional.value read while not set");
}

// A text is read to its end and no further: the characters after a view
// (here "inity", "e3", "an") never count, and a text exactly filling its
// buffer is read without running past it (the sanitizer build checks that).
TEST(Conv, FloatTextEndsWhereTheViewEnds) {
    struct Case {
        const char* buffer;
        std::size_t length;
        long double value; // NaN for "not a number"
    };
    const long double inf = std::numeric_limits<long double>::infinity();
    // The length cuts the text: "1.5e3" with length 3 is "1.5" and gives 1.5, not 1500, and
    // "+inf0" with length 4 is "+inf".
    const Case cases[] = {
        {"infinity", 3, inf}, {"-infinity", 4, -inf}, {"1.5e3", 3, 1.5L},
        {"nan", 3, NAN},      {"2.25", 4, 2.25L},     {"+inf0", 4, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buffer);
        // A heap copy of exactly the view's characters, not terminated.
        std::unique_ptr<char[]> exact(new char[c.length]);
        std::memcpy(exact.get(), c.buffer, c.length);
        std::string_view view(exact.get(), c.length);
        long double asLong = to<long double>(view);
        double asDouble = to<double>(view);
        float asFloat = to<float>(view);
        // NaN is unequal even to itself, so it needs its own branch instead of EXPECT_EQ.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(asLong) && std::isnan(asDouble) && std::isnan(asFloat));
        } else {
            EXPECT_EQ(asLong, c.value);
            EXPECT_EQ(asDouble, static_cast<double>(c.value));
            EXPECT_EQ(asFloat, static_cast<float>(c.value));
        }
    }
    // Text after the number inside the view still fails the whole conversion.
    EXPECT_EQ(failure([] { to<long double>(std::string_view("infx", 4)); }),
              "Could not convert 'infx' of type string to real");
    // The explicit length 3 keeps the embedded NUL inside the view. The literal is split because
    // "\05" would be read as one octal escape, and the expected text needs a length as well or it
    // would stop at the NUL.
    EXPECT_EQ(failure([] {
                  to<long double>(std::string_view("1\0"
                                                   "5",
                                                   3));
              }),
              "Could not convert '" +
                  std::string("1\0"
                              "5",
                              3) +
                  "' of type string to real");
}
