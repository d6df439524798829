#pragma once
// A value and a flag that says whether it was set. The value starts at the
// type's default (NaN for floats) and is readable whatever the flag says.

#include "zq/utils/DefaultValue.hpp"

#include <cstdio>
#include <cstdlib>

namespace zq::utils {

template <typename T>
struct Optional {
    T stored = defaultValue<T>();
    bool isSet = false;

    // The stored value, set or not.
    T& get() { return stored; }
    const T& get() const { return stored; }

    // The stored value; stops the program when it was never set (callers test isSet first).
    const T& value() const {
        if (!isSet) {
            std::fputs("Assertion failure: Optional.value read while not set\n", stderr);
            std::abort();
        }
        return stored;
    }

    // Copies v in, marks it set and returns the stored value.
    T& assign(const T& v) {
        stored = v;
        isSet = true;
        return stored;
    }
};

} // namespace zq::utils
