// The text formatter over any format text, with arguments of every kind
// it prints (extreme times and floats among them): a text, never undefined
// behaviour.

#include "zq/utils/Meta.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace {

// A width asked for by the format text is honoured (the caller asked for
// it), so texts whose numbers could ask for gigabytes are not run.
bool hasHugeNumber(std::string_view text) {
    std::size_t run = 0;
    for (char c : text) {
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        if (run > 5) return true;
    }
    return false;
}

template <typename T>
T bitsOf(const std::uint8_t* data, std::size_t size) {
    T value{};
    std::memcpy(&value, data, std::min(size, sizeof value));
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view fmt(reinterpret_cast<const char*>(data), size);
    if (hasHugeNumber(fmt)) return 0;
    using namespace std::chrono;
    using Clock = system_clock;
    Clock::time_point time{Clock::duration{bitsOf<std::int64_t>(data, size)}};
    long double wide = bitsOf<long double>(data, size);
    std::shared_ptr<int> none;
    (void)zq::utils::format(fmt, "text", std::int8_t{-1}, 1282, -7LL, 0.0567, wide, time, Clock::time_point::min(),
                            Clock::time_point::max(), true, 'c', std::u16string(u"\xD800x"), none,
                            std::numeric_limits<double>::quiet_NaN(), -0.0f, &size);
    (void)zq::utils::formatFloat(bitsOf<double>(data, size), static_cast<int>(size % 20));
    (void)zq::utils::formatFloat(wide);
    return 0;
}
