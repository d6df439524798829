// fuzz-deps: zq_widgets
// Text typed into an input spinner, read as each number type: integers read
// whole or not at all and show again as the same text of digits, floating-
// point numbers always read; never undefined behaviour.

#include "zq/wendel/widgets/Spinner.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

template <typename T>
void readAs(std::string_view text) {
    using zq::wendel::widgets::readSpinnerValue;
    using zq::wendel::widgets::spinnerValueText;
    T value{};
    const bool read = readSpinnerValue<T>(text, value);
    if constexpr (std::is_integral_v<T>) {
        if (!read) return;
        T again{};
        if (!readSpinnerValue<T>(spinnerValueText(value), again) || again != value) std::abort();
    } else {
        if (!read || std::isnan(value)) std::abort();
        (void)spinnerValueText(value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readAs<std::uint8_t>(text);
    readAs<std::int32_t>(text);
    readAs<float>(text);
    readAs<double>(text);
    return 0;
}
