#include "zq/utils/Meta.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

using zq::utils::format;

namespace {

// Supplies its text through a member function, in contrast to adl::Point, which relies on a free
// one.
struct Named {
    std::string toString() const { return "named"; }
};

namespace adl {
struct Point {
    int x, y;
};
// Sits in the namespace of Point, so the formatter can find it by argument-dependent lookup. It
// calls format() itself, so formatting also has to work while another format() is under way.
std::string toString(const Point& p) { return format("({}|{})", p.x, p.y); }
} // namespace adl

// Has no toString, so it is formatted as its underlying number, and as a number even though that
// type is a byte.
enum class Level : std::uint8_t { info = 3 };

} // namespace

TEST(Format, PlaceholdersIndicesAndEscapes) {
    struct Case {
        std::string got, want;
    };
    // An explicit index also moves the running position: after {1} a plain {} takes argument 2,
    // here "c", and after {5} it asks for argument 6, which is invalid too. A malformed
    // placeholder uses up no argument, so in "{abc} {}" the second one still gets 7. Blanks around
    // index and width are ignored, and a negative width pads on the right, so 255 as hex in width
    // 4 gives "ff" and two blanks.
    const Case cases[] = {
        {format("{1} {}", "a", "b", "c"), "b c"},
        {format("{} {}", 1, 2), "1 2"},
        {format("{3}", 1, 2), "{invalid index}"},
        {format("{5} {}", 1, 2), "{invalid index} {invalid index}"},
        {format("{{}"), "{}"},
        {format("a}b{{c"), "a}b{c"},
        {format("x{0"), "x{malformed format}"},
        {format("{abc} {}", 7), "{malformed format} 7"},
        {format("{0,x}", 7), "{malformed format}"},
        {format("{0:x", 7), "{malformed format}"},
        {format("no placeholders"), "no placeholders"},
        {format("{0}{0}", "ab"), "abab"},
        {format("{0 , 4 }|{1 ,-4 :x}|", 1, 255), "   1|ff  |"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, WidthPadsWithoutCutting) {
    EXPECT_EQ(format("{0,6}", "Info"), "  Info");
    EXPECT_EQ(format("<{0,10}>", "Trace"), "<     Trace>");
    EXPECT_EQ(format("<{0,10}>", "ImageDebug"), "<ImageDebug>");
    EXPECT_EQ(format("<{0,-7}>", "Warn"), "<Warn   >");
    // The width is a minimum: 13 characters in a field of 12 are kept whole.
    EXPECT_EQ(format("<{0,12}>", "TooLongForIt!"), "<TooLongForIt!>");
    EXPECT_EQ(format("<{0,3}>", "\xC3\xA9t\xC3\xA9"), "<\xC3\xA9t\xC3\xA9>"); // three characters, five bytes
}

TEST(Format, ArgumentKinds) {
    std::string s = "str";
    std::string_view sv = "view";
    // The array has eight chars, but the text ends at the first NUL, so "buf" is printed without
    // the zeros behind it.
    char buffer[8] = "buf";
    const char* nullText = nullptr;
    std::shared_ptr<Named> missing;
    auto present = std::make_shared<Named>();
    EXPECT_EQ(format("{} {} {} {}", s, sv, buffer, nullText), "str view buf {null}");
    EXPECT_EQ(format("{}{}", 'c', true), "ctrue");
    EXPECT_EQ(format("{}", false), "false");
    // UTF-16 and UTF-32 come out as UTF-8. The expected literal is split before "a" because a hex
    // escape would otherwise swallow that letter as another digit.
    EXPECT_EQ(format("{} {}", std::u16string(u"\u00e9a"), std::u32string(U"\U0001F600")), "\xC3\xA9"
                                                                                          "a \xF0\x9F\x98\x80");
    // The emoji is a surrogate pair in UTF-16 and must be joined into one four-byte sequence. A
    // lone surrogate has no valid UTF-8 form and becomes U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(format("{}|{}", std::u16string(u"\U0001F600"), std::u16string(1, u'\xD800')),
              "\xF0\x9F\x98\x80|\xEF\xBF\xBD");
    // One-byte integers print as numbers, not characters. The int64 minimum has no positive
    // counterpart in its own type, so its digits cannot come from simply negating it.
    EXPECT_EQ(format("{} {} {}", std::int8_t(-1), std::uint8_t(200), std::numeric_limits<std::int64_t>::min()),
              "-1 200 -9223372036854775808");
    EXPECT_EQ(format("{}", std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(format("{}", Level::info), "3");
    EXPECT_EQ(format("{} {}", Named{}, adl::Point{1, -2}), "named (1|-2)");
    // A shared_ptr shows the object it points to, and an empty one shows {null} just like nullptr.
    EXPECT_EQ(format("{} {} {}", missing, present, nullptr), "{null} named {null}");
    EXPECT_EQ(format("{}", reinterpret_cast<void*>(std::uintptr_t{0xbeef})), "beef");
    // Pointers print as bare hex addresses. This one must not be dereferenced, since nothing valid
    // lies at 0x10.
    EXPECT_EQ(format("{}", reinterpret_cast<const int*>(std::uintptr_t{0x10})), "10");
}

TEST(Format, HexAtTheTypesWidth) {
    // Negative values show the two's complement bits of their own type: -1 gives two digits as
    // int8 and eight as int32. Widening before printing would give too many.
    EXPECT_EQ(format("{0:x}", std::int8_t(-1)), "ff");
    EXPECT_EQ(format("{0:x}", std::int16_t(-1)), "ffff");
    EXPECT_EQ(format("{0:x}", std::int32_t(1282)), "502");
    EXPECT_EQ(format("{0:x}", std::int32_t(-1)), "ffffffff");
    EXPECT_EQ(format("code 0x{0:x}", 0u), "code 0x0");
    EXPECT_EQ(format("{:x}", std::uint64_t(0xDEADBEEF12345678ULL)), "deadbeef12345678");
}

TEST(Format, FloatingPointRule) {
    struct Case {
        long double value;
        const char* want;
    };
    // Rounding can carry into a new digit, as 9.999 becomes 10.00 and 0.09999 becomes 0.10. Plain
    // notation still applies to 999999999, while 1e10 is already in exponent form. The sign of
    // negative zero is kept.
    const Case cases[] = {
        {1.5L, "1.50"},
        {0.5L, "0.50"},
        {0.0567L, "0.05"}, // cut after the one rounding step, not rounded to 0.06
        {123.456L, "123.46"},
        {0.0L, "0.00"},
        {-0.0L, "-0.00"},
        {-2.0L, "-2.00"},
        {9.999L, "10.00"},
        {0.09999L, "0.10"},
        {0.005L, "0.00"},
        {1e10L, "1.00e+10"},
        {1.5e10L, "1.50e+10"},
        {-3e12L, "-3.00e+12"},
        {999999999.0L, "999999999.00"},
        {1e-10L, "0.00"},
        {2e-20L, "0.20e-19"}, // exponent form keeps the cut-toward-zero exponent
        {std::numeric_limits<long double>::infinity(), "inf"},
        {-std::numeric_limits<long double>::infinity(), "-inf"},
        {std::numeric_limits<long double>::quiet_NaN(), "nan"},
        {123456789012345678.0L, "1.23e+17"},
    };
    for (const Case& c : cases) EXPECT_EQ(zq::utils::formatFloat(c.value), c.want) << static_cast<double>(c.value);
    // Digits from the eighteenth on are zeros.
    EXPECT_EQ(zq::utils::formatFloat(1.2345678912345678912L, 19), "1.2345678912345678000");
    // With no decimals the point is left out as well.
    EXPECT_EQ(zq::utils::formatFloat(2.6L, 0), "3");
    // Every float width goes through the same rule.
    EXPECT_EQ(format("{} {} {}", 1.5f, 123.456, 1e10L), "1.50 123.46 1.00e+10");
    // The sign of a NaN is printed too; negating one flips its sign bit.
    EXPECT_EQ(format("{}", -std::numeric_limits<float>::quiet_NaN()), "-nan");
}

TEST(Format, TimesInUtc) {
    using namespace std::chrono;
    // 2024-03-05 14:03:09.750 UTC
    system_clock::time_point t = sys_days{year{2024} / 3 / 5} + hours{14} + minutes{3} + seconds{9} + milliseconds{750};
    // Everything after the first colon is the time pattern, including further colons. The 750 ms
    // are dropped, so the seconds stay 09 instead of rounding to 10.
    EXPECT_EQ(format("{:HH:mm:ss}", t), "14:03:09");
    EXPECT_EQ(format("[{:HH:mm}] ", t), "[14:03] ");
    EXPECT_EQ(format("{0:ss-HH}", t), "09-14");
    system_clock::time_point midnight = sys_days{year{1999} / 12 / 31};
    EXPECT_EQ(format("{:HH:mm:ss}", midnight), "00:00:00");
}

TEST(Format, AsciiToUpper) {
    using zq::utils::asciiToUpper;
    EXPECT_EQ(asciiToUpper('u'), 'U');
    EXPECT_EQ(asciiToUpper('a'), 'A');
    EXPECT_EQ(asciiToUpper('z'), 'Z');
    EXPECT_EQ(asciiToUpper('U'), 'U');
    EXPECT_EQ(asciiToUpper('1'), '1');
    // '{' follows 'z' directly in ASCII and catches an upper bound that is one too high. 0xE4 is
    // outside ASCII, and negative where char is signed, and must pass through unchanged.
    EXPECT_EQ(asciiToUpper('{'), '{');
    EXPECT_EQ(asciiToUpper(static_cast<char>(0xE4)), static_cast<char>(0xE4));
}

// The time of day of any time point, to the ends of the clock's range,
// computed without overflow; before 1970 counts back from midnight.
TEST(Format, TimesAtTheEndsOfTheClock) {
    using namespace std::chrono;
    using tp = system_clock::time_point;
    struct Case {
        const char* name;
        tp time;
        const char* text;
    };
    // The range is ±2^63 ns: 9223372036.854775807 s, which is 106751 days and 85636.85 s.
    const Case cases[] = {
        {"latest", tp::max(), "23:47:16"},
        {"earliest", tp::min(), "00:12:43"},
        {"one second before the epoch", tp(seconds(-1)), "23:59:59"},
        {"one tick before the epoch", tp(system_clock::duration(-1)), "23:59:59"},
        {"epoch", tp(), "00:00:00"},
        {"a day before the epoch, plus 1 h", tp(hours(-23)), "01:00:00"},
    };
    // For the latest time, 85636 s into the day are 23 h, 47 min and 16 s. The earliest lies as
    // far before a midnight, so 86400 - 85636.85 = 763.15 s give 00:12:43. A single tick before
    // the epoch already belongs to the last second of the previous day.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format("{:HH:mm:ss}", c.time), c.text);
    }
}

// The widest placeholder of a format text, read as the formatter reads it.
TEST(Format, WidestPlaceholder) {
    struct Case {
        const char* fmt;
        std::size_t widest;
    };
    // An escaped "{{" opens no placeholder, so its ",99" does not count, and neither does a
    // placeholder that is never closed. Negative widths count by their size, so -10 gives 10.
    const Case cases[] = {
        {"no placeholder", 0},
        {"{} {0} {1:x}", 0},
        {"{0,6} {,-10:HH}", 10},
        {"{{,99} {,3}", 3},
        {"{,999999999:HH:mm}", 999999999},
        {"{0,12 malformed", 0},
        {"[{0, 300}] {1,-7}", 300},
    };
    for (const Case& c : cases) EXPECT_EQ(zq::utils::widestPlaceholder(c.fmt), c.widest) << c.fmt;
}
