// Conversions of any text to every number type and bool, and of any
// number to every other type: a value or ConvException, never undefined
// behaviour.

#include "zq/utils/Conv.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// Only ConvException counts as an expected refusal. Another exception type would escape to the
// fuzzer and end the run as a failure.
template <typename T>
void fromText(std::string_view text) {
    try {
        (void)zq::utils::to<T>(text);
    } catch (const zq::utils::ConvException&) {}
}

// T is given by the caller and S is deduced, so toEveryType can name just the target.
template <typename T, typename S>
void fromNumber(S value) {
    try {
        (void)zq::utils::to<T>(value);
    } catch (const zq::utils::ConvException&) {}
}

template <typename S>
void toEveryType(S value) {
    fromNumber<std::int8_t>(value);
    fromNumber<std::uint8_t>(value);
    fromNumber<std::int16_t>(value);
    fromNumber<std::uint16_t>(value);
    fromNumber<std::int32_t>(value);
    fromNumber<std::uint32_t>(value);
    fromNumber<std::int64_t>(value);
    fromNumber<std::uint64_t>(value);
    fromNumber<float>(value);
    fromNumber<double>(value);
    fromNumber<long double>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The view ends at size; the input has no terminating NUL to rely on.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    fromText<bool>(text);
    fromText<std::int8_t>(text);
    fromText<std::uint8_t>(text);
    fromText<std::int16_t>(text);
    fromText<std::uint16_t>(text);
    fromText<std::int32_t>(text);
    fromText<std::uint32_t>(text);
    fromText<std::int64_t>(text);
    fromText<std::uint64_t>(text);
    fromText<float>(text);
    fromText<double>(text);
    fromText<long double>(text);

    // The first bytes also as the bits of numbers.
    if (size >= sizeof(double)) {
        double d;
        float f;
        std::int64_t i;
        // memcpy is used because data may not be aligned for these types. The three values
        // overlap, all starting at byte 0, and the size check for eight bytes covers each copy.
        std::memcpy(&d, data, sizeof d);
        std::memcpy(&f, data, sizeof f);
        std::memcpy(&i, data, sizeof i);
        toEveryType(d);
        toEveryType(f);
        toEveryType(i);
        // The unsigned copy reaches values above the signed maximum: eight 0xFF bytes give i = -1
        // but 18446744073709551615 here, while d and f are NaN.
        toEveryType(static_cast<std::uint64_t>(i));
    }
    return 0;
}
