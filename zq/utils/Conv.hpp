#pragma once
// The one place where text becomes a number: to<T>(text) for the integer
// types of every width, float, double and bool, and to<T>(number) for a
// range-checked change of number type. A failure throws ConvException with
// "Could not convert <value> of type <type> to <target type>".

#include "zq/core/Exception.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zq::utils {

class ConvException : public core::Exception {
public:
    using core::Exception::Exception;
    const char* typeName() const noexcept override { return "zq.utils.Conv.ConvException"; }
};

// The name a conversion message gives a type: "int32", "uint8", "float", "string", ...
template <typename T>
constexpr const char* conversionTypeName() {
    if constexpr (std::is_same_v<T, bool>) {
        return "bool";
    } else if constexpr (std::is_floating_point_v<T>) {
        return sizeof(T) == sizeof(float) ? "float" : sizeof(T) == sizeof(double) ? "double" : "real";
    } else if constexpr (std::is_integral_v<T>) {
        constexpr bool s = std::is_signed_v<T>;
        switch (sizeof(T)) {
        case 1: return s ? "int8" : "uint8";
        case 2: return s ? "int16" : "uint16";
        case 4: return s ? "int32" : "uint32";
        default: return s ? "int64" : "uint64";
        }
    } else {
        return "string";
    }
}

namespace detail {

// Throws ConvException; a text value is shown in single quotes.
[[noreturn]] void throwConversion(std::string_view valueText, bool isText, const char* from, const char* to);

bool parseBool(std::string_view text, bool& out);
std::string numberText(long double value);
std::string numberText(long long value);
std::string numberText(unsigned long long value);

template <typename T>
bool parseNumber(std::string_view text, T& out) {
    // A leading '+' is allowed; whatever follows must be the whole number.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    if constexpr (std::is_floating_point_v<T>) {
        // The library's float parsing may read on past the end it is given
        // (after "inf", for one): hand it a terminated copy.
        std::string terminated(text);
        const char* end = terminated.c_str() + terminated.size();
        auto [ptr, ec] = std::from_chars(terminated.c_str(), end, out);
        return ec == std::errc{} && ptr == end;
    } else {
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, out);
        return ec == std::errc{} && ptr == end;
    }
}

} // namespace detail

// Text to a number or bool. Integers: an optional sign and decimal digits,
// nothing else, within the type's range. Floats: decimal or exponent form,
// "inf", "nan", within the type's range. Bool: "true" or "false" in any
// letter case.
template <typename T>
requires std::is_arithmetic_v<T> T to(std::string_view text) {
    T value{};
    bool ok;
    if constexpr (std::is_same_v<T, bool>)
        ok = detail::parseBool(text, value);
    else
        ok = !text.empty() && detail::parseNumber(text, value);
    if (!ok) detail::throwConversion(text, true, "string", conversionTypeName<T>());
    return value;
}

template <typename T>
requires std::is_arithmetic_v<T> T to(const std::string& text) { return to<T>(std::string_view(text)); }

template <typename T>
requires std::is_arithmetic_v<T> T to(const char* text) { return to<T>(std::string_view(text ? text : "")); }

// A number to another number type. An integer target takes only integral
// values within its range (a float is not rounded here); a float target
// takes any value within its range, NaN and infinities included.
template <typename T, typename S>
requires(std::is_arithmetic_v<T>&& std::is_arithmetic_v<S> && !std::is_same_v<T, bool> && !std::is_same_v<S, bool>) T
    to(S value) {
    bool ok;
    if constexpr (std::is_integral_v<T> && std::is_integral_v<S>) {
        ok = std::in_range<T>(value);
    } else if constexpr (std::is_integral_v<T>) {
        long double v = value;
        ok = std::isfinite(v) && std::trunc(v) == v && v >= static_cast<long double>(std::numeric_limits<T>::min()) &&
             v < static_cast<long double>(std::numeric_limits<T>::max()) + 1.0L;
    } else {
        long double v = value;
        ok = !std::isfinite(v) || std::abs(v) <= static_cast<long double>(std::numeric_limits<T>::max());
    }
    if (!ok) {
        if constexpr (std::is_floating_point_v<S>)
            detail::throwConversion(detail::numberText(static_cast<long double>(value)), false, conversionTypeName<S>(),
                                    conversionTypeName<T>());
        else if constexpr (std::is_signed_v<S>)
            detail::throwConversion(detail::numberText(static_cast<long long>(value)), false, conversionTypeName<S>(),
                                    conversionTypeName<T>());
        else
            detail::throwConversion(detail::numberText(static_cast<unsigned long long>(value)), false,
                                    conversionTypeName<S>(), conversionTypeName<T>());
    }
    return static_cast<T>(value);
}

} // namespace zq::utils
