#pragma once
// Arrays on the native heap, kept apart from shared objects: a length and a
// pointer to the first element, managed only by alloc, realloc, free and
// append. A running count of the bytes they hold is kept.
//
// Elements are copied as bytes when a block moves, so element types must be
// trivially copyable (numbers, characters, raw pointers, plain records).

#include "zq/utils/DefaultValue.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>

namespace zq::utils {

template <typename T>
struct NativeArray {
    std::uint32_t length = 0; // item count, or the capacity when grown by append with a counter
    T* ptr = nullptr;

    T& operator[](std::uint32_t i) const { return ptr[i]; }
    T* begin() const { return ptr; }
    T* end() const { return ptr + length; }
    bool empty() const { return length == 0; }
};

// Bytes held by every native-heap array now, by element size times length.
std::size_t allocatedBytes();

namespace detail {
// Resizes (or, from null, creates) a block; throws std::bad_alloc when the heap is exhausted.
void* resizeBlock(void* block, std::size_t oldBytes, std::size_t newBytes);
void freeBlock(void* block, std::size_t bytes);

template <typename T>
constexpr void checkElementType() {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "native-heap arrays hold trivially copyable elements");
}
} // namespace detail

// Sets a to a new block of n elements, each set to the default value when
// init is true. The previous content of a is overwritten, not released.
template <typename T>
void alloc(NativeArray<T>& a, std::uint32_t n, bool init = true) {
    detail::checkElementType<T>();
    T* block = n == 0 ? nullptr : static_cast<T*>(detail::resizeBlock(nullptr, 0, std::size_t{n} * sizeof(T)));
    if (init)
        for (std::uint32_t i = 0; i < n; ++i) block[i] = defaultValue<T>();
    a = {n, block};
}

// Releases a's block and empties a; an empty array is allowed.
template <typename T>
void free(NativeArray<T>& a) {
    detail::checkElementType<T>();
    detail::freeBlock(a.ptr, std::size_t{a.length} * sizeof(T));
    a = {};
}

// Resizes a's block to n elements, keeping the content up to the smaller
// length; with init the added elements are set to the default value.
template <typename T>
void realloc(NativeArray<T>& a, std::uint32_t n, bool init = true) {
    detail::checkElementType<T>();
    std::uint32_t old = a.length;
    if (n == 0) {
        free(a);
        return;
    }
    T* block = static_cast<T*>(detail::resizeBlock(a.ptr, std::size_t{old} * sizeof(T), std::size_t{n} * sizeof(T)));
    if (init)
        for (std::uint32_t i = old; i < n; ++i) block[i] = defaultValue<T>();
    a = {n, block};
}

// Appends one item. With a counter, a's length is a capacity that doubles
// from 4 and *count the number of valid items; without one the length grows
// by one. Elements added by the growth are not initialised.
template <typename T>
void append(NativeArray<T>& a, const T& item, std::uint32_t* count = nullptr) {
    T copy = item; // item may live in a's own block
    std::uint32_t i = count ? *count : a.length;
    if (i >= a.length) realloc(a, !count ? i + 1 : a.length == 0 ? 4 : a.length * 2, false);
    if (count) ++*count;
    a.ptr[i] = copy;
}

// Copies texts one after another into buffer, the free tail of a storage
// the caller keeps, and extends result (which normally ends where buffer
// begins) over them; buffer advances past them. A text that does not fit
// throws Exception; the texts before it stay copied. Returns result.
std::string_view append(std::string_view& result, std::span<char>& buffer,
                        std::initializer_list<std::string_view> texts);

} // namespace zq::utils
