#pragma once
// The text formatter every message of the system goes through, and small
// character helpers.
//
// format("{} of {,6}: {0:x}", a, b) builds a text from a format text with
// "{}" placeholders: "{", an optional argument index, optional blanks, an
// optional width (',' then an optional '-' and digits), optional blanks, an
// optional format part (':' then text up to the next '}'), "}". "{{" is one
// '{'. Arguments print as:
//   texts (char, UTF-16 and UTF-32 strings)   as UTF-8
//   char                                      itself
//   bool                                      "true" / "false"
//   integers                                  decimal; ":x" lower-case hex at the type's width
//   float, double, long double                two decimals, see formatFloat
//   enumerations                              as their underlying integer
//   raw and function pointers                 lower-case hex, no prefix
//   shared_ptr / unique_ptr / nullptr         the object, or "{null}"
//   system_clock::time_point                  UTC time by "HH", "mm", "ss" in the format part
//   anything else                             Formatter<T>::write, member toString(),
//                                             or a free toString(const T&) found by ADL

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace zq::utils {

// Hook for types that print in their own way: specialise with
//   static void write(std::string& out, const T& value, std::string_view formatPart);
template <typename T>
struct Formatter {};

// Appends a number by the floating-point rule: sign, "nan", "inf", or the
// digits cut (not rounded) after one rounding step, with `decimals`
// decimals, in fixed form below the exponent limit 10 and exponent form
// ("1.00e+10") beyond it.
void formatFloat(std::string& out, long double value, int decimals = 2);
std::string formatFloat(long double value, int decimals = 2);

// The largest width any placeholder of a format text asks for (0 when none
// does), so callers can refuse format texts read from files before they pad
// a line to gigabytes.
std::size_t widestPlaceholder(std::string_view fmt);

// 'a'..'z' to 'A'..'Z'; every other character unchanged.
constexpr char asciiToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

namespace detail {

void writeDecimal(std::string& out, unsigned long long magnitude, bool negative);
void writeHex(std::string& out, unsigned long long bits);
void writeUtf8(std::string& out, char32_t codePoint);
void writeNull(std::string& out);
void writeTime(std::string& out, std::chrono::system_clock::time_point time, std::string_view formatPart);

template <typename T>
struct IsSmartPointer : std::false_type {};
template <typename T>
struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <typename T, typename D>
struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};

template <typename T>
concept HasFormatterHook = requires(std::string& out, const T& v, std::string_view f) {
    Formatter<T>::write(out, v, f);
};
template <typename T>
concept HasMemberToString = requires(const T& v) {
    std::string_view(v.toString());
};
template <typename T>
concept HasFreeToString = requires(const T& v) {
    std::string_view(toString(v));
};

void writeUtf16(std::string& out, std::u16string_view text);

inline void writeUtf32(std::string& out, std::u32string_view text) {
    for (char32_t c : text) writeUtf8(out, c);
}

} // namespace detail

// Appends one argument's text. The format part is the text after ':' (empty without one).
template <typename T>
void writeValue(std::string& out, const T& value, std::string_view formatPart) {
    if constexpr (detail::HasFormatterHook<T>) {
        Formatter<T>::write(out, value, formatPart);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, char8_t>) {
        out += static_cast<char>(value);
    } else if constexpr (std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t> || std::is_same_v<T, wchar_t>) {
        detail::writeUtf8(out, static_cast<char32_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        if (formatPart == "x")
            detail::writeHex(out, static_cast<std::make_unsigned_t<T>>(value));
        else if constexpr (std::is_signed_v<T>)
            detail::writeDecimal(
                out, value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value),
                value < 0);
        else
            detail::writeDecimal(out, value, false);
    } else if constexpr (std::is_enum_v<T>) {
        writeValue(out, static_cast<std::underlying_type_t<T>>(value), formatPart);
    } else if constexpr (std::is_floating_point_v<T>) {
        formatFloat(out, value);
    } else if constexpr (std::is_null_pointer_v<T>) {
        detail::writeNull(out);
    } else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, char>) {
        out.append(value, ::strnlen(value, std::extent_v<T>));
    } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
        if (value)
            out += value;
        else
            detail::writeNull(out);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        out += std::string_view(value);
    } else if constexpr (std::is_convertible_v<const T&, std::u16string_view>) {
        detail::writeUtf16(out, std::u16string_view(value));
    } else if constexpr (std::is_convertible_v<const T&, std::u32string_view>) {
        detail::writeUtf32(out, std::u32string_view(value));
    } else if constexpr (std::is_same_v<T, std::chrono::system_clock::time_point>) {
        detail::writeTime(out, value, formatPart);
    } else if constexpr (detail::IsSmartPointer<T>::value) {
        if (value)
            writeValue(out, *value, formatPart);
        else
            detail::writeNull(out);
    } else if constexpr (std::is_pointer_v<T>) {
        if constexpr (std::is_function_v<std::remove_pointer_t<T>>)
            detail::writeHex(out, reinterpret_cast<std::uintptr_t>(reinterpret_cast<void*>(value)));
        else
            detail::writeHex(out, reinterpret_cast<std::uintptr_t>(value));
    } else if constexpr (detail::HasMemberToString<T>) {
        out += std::string_view(value.toString());
    } else if constexpr (detail::HasFreeToString<T>) {
        out += std::string_view(toString(value));
    } else {
        static_assert(sizeof(T) == 0, "no text form for this type: add toString() or a Formatter");
    }
}

namespace detail {

// One argument, type-erased for the non-template formatting loop.
struct FormatArg {
    const void* value;
    void (*write)(std::string& out, const void* value, std::string_view formatPart);
};

template <typename T>
void writeErased(std::string& out, const void* value, std::string_view formatPart) {
    writeValue(out, *static_cast<const T*>(value), formatPart);
}

void formatInto(std::string& out, std::string_view fmt, const FormatArg* args, std::size_t count);

} // namespace detail

// Appends the formatted text to out.
template <typename... Args>
void formatTo(std::string& out, std::string_view fmt, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        detail::formatInto(out, fmt, nullptr, 0);
    } else {
        const detail::FormatArg list[] = {{&args, &detail::writeErased<Args>}...};
        detail::formatInto(out, fmt, list, sizeof...(Args));
    }
}

template <typename... Args>
std::string format(std::string_view fmt, const Args&... args) {
    std::string out;
    formatTo(out, fmt, args...);
    return out;
}

} // namespace zq::utils
