/*
 * Backs the conversion templates with their non-template parts: matching a bool word, turning a
 * rejected number into text, and throwing the ConvException that names the value and both types.
 */
#include "zq/utils/Conv.hpp"

#include "zq/utils/Meta.hpp"

namespace zq::utils::detail {

void throwConversion(std::string_view valueText, bool isText, const char* from, const char* to) {
    if (isText) throw ConvException(format("Could not convert '{}' of type {} to {}", valueText, from, to));
    throw ConvException(format("Could not convert {} of type {} to {}", valueText, from, to));
}

// Leaves out untouched on failure. Blanks are not skipped, so " true" fails.
bool parseBool(std::string_view text, bool& out) {
    auto equalsIgnoringCase = [text](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (asciiToUpper(text[i]) != asciiToUpper(word[i])) return false;
        return true;
    };
    if (equalsIgnoringCase("true"))
        out = true;
    else if (equalsIgnoringCase("false"))
        out = false;
    else
        return false;
    return true;
}

std::string numberText(long double value) {
    // Enough digits to show what failed, e.g. 2.5 or 1e+40.
    char buffer[64];
    // The value is narrowed to double, then written with the fewest digits that read back as that
    // double: a float 0.1 shows as 0.10000000149011612.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value));
    return ec == std::errc{} ? std::string(buffer, end) : formatFloat(value);
}

std::string numberText(long long value) { return format("{}", value); }
std::string numberText(unsigned long long value) { return format("{}", value); }

} // namespace zq::utils::detail
