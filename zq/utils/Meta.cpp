/*
 * Turns a format text and type-erased arguments into UTF-8 text. formatInto walks the format text,
 * reads placeholders through parsePlaceholder, lets the chosen argument write itself into a
 * scratch string and pads that into out. The arguments' write functions lead to writeValue in the
 * header, which calls back into the writers here for numbers, characters and times. A bad
 * placeholder becomes a visible mark in the text instead of an exception. The writers append to
 * out and keep no state between calls.
 */
#include "zq/utils/Meta.hpp"

#include <cmath>
#include <ctime>

namespace zq::utils {

namespace {

constexpr int exponentLimit = 10;
// Digits from the eighteenth on carry no information and print as '0'.
constexpr int significantDigits = 17;

// Produces the digits of v one at a time, integer part first.
class DigitSource {
public:
    // v is expected to be scaled so that its integer part is a single digit; next() then shifts
    // one decimal place per call.
    explicit DigitSource(long double v) : v_(v) {}

    char next() {
        ++taken_;
        if (taken_ > significantDigits) return '0';
        long double digit = std::floor(v_);
        if (digit < 0) digit = 0;
        if (digit > 9) digit = 9;
        // Removes the digit just taken and moves the next one in front of the point: 2.505 gives
        // '2' and leaves 5.05.
        v_ = (v_ - digit) * 10;
        return static_cast<char>('0' + static_cast<int>(digit));
    }

private:
    long double v_;
    int taken_ = 0;
};

// The decimal logarithm cut toward zero.
int truncatedLog10(long double m) { return static_cast<int>(std::trunc(std::log10(m))); }

// The width of a text in characters: UTF-8 continuation bytes do not count.
std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One parsed placeholder. formatPart is a view into the format text, so it is valid only as long
// as that text is.
struct Placeholder {
    bool hasIndex = false;
    std::size_t index = 0;
    bool leftAlign = false;
    std::size_t width = 0;
    std::string_view formatPart;
    std::size_t end = 0; // position after the closing '}'
};

// Parses the placeholder whose '{' is at fmt[pos]; false when it is malformed.
bool parsePlaceholder(std::string_view fmt, std::size_t pos, Placeholder& p) {
    std::size_t i = pos + 1;
    auto skipBlanks = [&] {
        while (i < fmt.size() && fmt[i] == ' ') ++i;
    };
    auto readNumber = [&](std::size_t& value) {
        if (i >= fmt.size() || !isDigit(fmt[i])) return false;
        value = 0;
        while (i < fmt.size() && isDigit(fmt[i])) {
            // Stops growing at nine digits, so a long digit run cannot overflow; the remaining
            // digits are still consumed. "12345678901" reads as 123456789.
            if (value < 100000000) value = value * 10 + static_cast<std::size_t>(fmt[i] - '0');
            ++i;
        }
        return true;
    };
    // The index must follow '{' directly: "{ 0}" is malformed, because blanks are skipped only
    // after this point.
    p.hasIndex = readNumber(p.index);
    skipBlanks();
    if (i < fmt.size() && fmt[i] == ',') {
        ++i;
        skipBlanks();
        if (i < fmt.size() && fmt[i] == '-') {
            p.leftAlign = true;
            ++i;
        }
        if (!readNumber(p.width)) return false;
    }
    skipBlanks();
    if (i < fmt.size() && fmt[i] == ':') {
        // The format part runs to the first '}' and so cannot contain one. Further colons belong
        // to it, which lets "{:HH:mm}" pass "HH:mm" on.
        std::size_t close = fmt.find('}', i + 1);
        if (close == std::string_view::npos) return false;
        p.formatPart = fmt.substr(i + 1, close - i - 1);
        i = close;
    }
    if (i >= fmt.size() || fmt[i] != '}') return false;
    p.end = i + 1;
    return true;
}

void appendPadded(std::string& out, std::string_view text, const Placeholder& p) {
    std::size_t n = characterCount(text);
    // The comparison keeps the unsigned subtraction from wrapping. A text wider than the width is
    // written whole, not cut.
    std::size_t pad = p.width > n ? p.width - n : 0;
    if (!p.leftAlign) out.append(pad, ' ');
    out += text;
    if (p.leftAlign) out.append(pad, ' ');
}

} // namespace

void formatFloat(std::string& out, long double value, int decimals) {
    // signbit also catches negative zero, which a test for value < 0 would miss: -0.0 prints as
    // "-0.00".
    if (std::signbit(value)) {
        out += '-';
        value = -value;
    }
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += "inf";
        return;
    }
    long double m = value;
    int exponent = 0;
    long double v = 0;
    // Zero has no logarithm, so it skips the scaling and prints from exponent 0 and v 0.
    if (m > 0) {
        int k = truncatedLog10(m);
        // Adds half a unit of the last fixed decimal, or of a place further right for small
        // values: 2.5 becomes 2.505 and 0.05 becomes 0.0505. In exponent form for large values
        // this is too small to show, so 1.999e10 prints as "1.99e+10".
        m += 0.5L * std::pow(10.0L, k < 0 ? -(decimals - k) : -decimals);
        // Taken again because the rounding step can carry into a new digit: 9.996 becomes 10.001,
        // so the exponent goes from 0 to 1 and the text is "10.00".
        exponent = truncatedLog10(m);
        v = exponent >= 0 ? m / std::pow(10.0L, exponent) : m * std::pow(10.0L, -exponent);
        // Guard against a logarithm one off at a power of ten.
        if (v >= 10) {
            v /= 10;
            ++exponent;
        } else if (exponent > 0 && v < 1) {
            // Exponent 0 is left out on purpose: 0.5 also has exponent 0, and its leading digit 0
            // is correct.
            v *= 10;
            --exponent;
        }
    }
    DigitSource digits(v);
    if (std::abs(exponent) < exponentLimit) {
        if (exponent < 0)
            out += '0';
        else
            for (int i = 0; i <= exponent; ++i) out += digits.next();
        if (decimals > 0) out += '.';
        int remaining = decimals;
        if (exponent < 0) {
            // The exponent is cut toward zero, so v may itself start with a 0 digit. With 4
            // decimals 0.0042 has exponent -2 and v near 0.42: one zero comes from here, then the
            // digits 0, 4, 2 follow, giving "0.0042".
            int zeros = std::min(-exponent - 1, decimals);
            out.append(static_cast<std::size_t>(zeros), '0');
            remaining -= zeros;
        }
        for (int i = 0; i < remaining; ++i) out += digits.next();
    } else {
        out += digits.next();
        if (decimals > 0) out += '.';
        for (int i = 0; i < decimals; ++i) out += digits.next();
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        int magnitude = std::abs(exponent);
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    }
}

std::string formatFloat(long double value, int decimals) {
    std::string out;
    formatFloat(out, value, decimals);
    return out;
}

std::size_t widestPlaceholder(std::string_view fmt) {
    std::size_t widest = 0;
    // The search resumes just after the '{', not after the placeholder, so a '{' inside a format
    // part is examined too and may raise the result.
    for (std::size_t open = fmt.find('{'); open != std::string_view::npos; open = fmt.find('{', open + 1)) {
        if (open + 1 < fmt.size() && fmt[open + 1] == '{') {
            ++open; // "{{" is a plain '{'
            continue;
        }
        Placeholder p;
        if (parsePlaceholder(fmt, open, p)) widest = std::max(widest, p.width);
    }
    return widest;
}

namespace detail {

void writeDecimal(std::string& out, unsigned long long magnitude, bool negative) {
    // Room for the 20 digits of the largest 64-bit value and a sign. Digits are filled in from the
    // end, and the do loop makes 0 print as "0".
    char buffer[24];
    char* end = buffer + sizeof buffer;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    out.append(p, end);
}

void writeHex(std::string& out, unsigned long long bits) {
    // Sixteen hex digits hold 64 bits. Leading zeros are not written.
    char buffer[16];
    char* end = buffer + sizeof buffer;
    char* p = end;
    do {
        *--p = "0123456789abcdef"[bits & 15];
        bits >>= 4;
    } while (bits != 0);
    out.append(p, end);
}

void writeUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD; // not a character: the replacement character
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void writeUtf16(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        // Each half gives 10 bits above 0x10000: D83D DE00 becomes 0x1F600. The ++i consumes the
        // second half, so the loop does not see it again as a lone surrogate.
        if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        writeUtf8(out, c); // a lone surrogate becomes the replacement character
    }
}

void writeNull(std::string& out) { out += "{null}"; }

void writeTime(std::string& out, std::chrono::system_clock::time_point time, std::string_view formatPart) {
    using namespace std::chrono;
    // The time separator of the culture; ':' where the system offers no other.
    constexpr char timeSeparator = ':';
    // Whole seconds since midnight, by integer division of the tick count:
    // going through days would overflow at the ends of the clock's range.
    static_assert(system_clock::period::num == 1);
    constexpr std::int64_t ticksPerSecond = system_clock::period::den / system_clock::period::num;
    std::int64_t ticks = time.time_since_epoch().count();
    // Division cuts toward zero, so a negative remainder needs one second less to round down. One
    // tick before the epoch gives second -1, which the next lines turn into 86399, or 23:59:59.
    std::int64_t secondsSinceEpoch = ticks / ticksPerSecond - (ticks % ticksPerSecond < 0 ? 1 : 0);
    std::int64_t secondsOfDay = secondsSinceEpoch % 86400;
    if (secondsOfDay < 0) secondsOfDay += 86400;
    hh_mm_ss<seconds> clock{seconds(secondsOfDay)};
    if (formatPart.empty()) formatPart = "HH:mm:ss";
    auto twoDigits = [&out](long long n) {
        out += static_cast<char>('0' + n / 10 % 10);
        out += static_cast<char>('0' + n % 10);
    };
    // Only the doubled letters are fields; the extra ++i steps over the second one. A single 'H'
    // or other text is copied as it is.
    for (std::size_t i = 0; i < formatPart.size(); ++i) {
        std::string_view rest = formatPart.substr(i);
        if (rest.starts_with("HH")) {
            twoDigits(clock.hours().count());
            ++i;
        } else if (rest.starts_with("mm")) {
            twoDigits(clock.minutes().count());
            ++i;
        } else if (rest.starts_with("ss")) {
            twoDigits(clock.seconds().count());
            ++i;
        } else if (formatPart[i] == ':') {
            out += timeSeparator;
        } else {
            out += formatPart[i];
        }
    }
}

void formatInto(std::string& out, std::string_view fmt, const FormatArg* args, std::size_t count) {
    // Index for the next placeholder without a number. It continues after the last index used,
    // explicit or not: "{} {} {0} {}" takes arguments 0, 1, 0, 1.
    std::size_t nextIndex = 0;
    std::string text;
    std::size_t i = 0;
    while (i < fmt.size()) {
        std::size_t open = fmt.find('{', i);
        if (open == std::string_view::npos) {
            out += fmt.substr(i);
            break;
        }
        out += fmt.substr(i, open - i);
        if (open + 1 < fmt.size() && fmt[open + 1] == '{') {
            out += '{';
            i = open + 2;
            continue;
        }
        Placeholder p;
        if (!parsePlaceholder(fmt, open, p)) {
            // A malformed placeholder uses up no argument, so a following "{}" still gets the one
            // that was due.
            out += "{malformed format}";
            // Go on after the broken placeholder's next '}', if any.
            std::size_t close = fmt.find('}', open + 1);
            i = close == std::string_view::npos ? fmt.size() : close + 1;
            continue;
        }
        std::size_t index = p.hasIndex ? p.index : nextIndex;
        nextIndex = index + 1;
        i = p.end;
        // nextIndex has already moved on here, so later placeholders without a number print this
        // mark too.
        if (index >= count) {
            out += "{invalid index}";
            continue;
        }
        // The argument is written to its own string first, because the padding depends on its
        // finished width. Clearing it lets the storage be reused between placeholders.
        text.clear();
        args[index].write(text, args[index].value, p.formatPart);
        appendPadded(out, text, p);
    }
}

} // namespace detail

} // namespace zq::utils
