#pragma once
// A growable array that keeps up to 32 items inline and moves them to a
// native-heap array when the 33rd arrives (capacity 64, then doubling).

#include "zq/utils/Memory.hpp"

#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

namespace zq::utils::data {

template <typename T>
class ComboArray {
public:
    static constexpr std::uint32_t inlineCapacity = 32;

    ComboArray() = default;
    ComboArray(const ComboArray&) = delete;
    ComboArray& operator=(const ComboArray&) = delete;
    ComboArray(ComboArray&& o) noexcept { take(o); }
    ComboArray& operator=(ComboArray&& o) noexcept {
        if (this != &o) {
            clear();
            take(o);
        }
        return *this;
    }
    ~ComboArray() { clear(); }

    void append(const T& item) {
        std::uint32_t n = heap_.length;
        if (n < inlineCapacity) {
            inline_[n] = item;
            heap_.length = n + 1;
        } else if (n == inlineCapacity) {
            NativeArray<T> moved;
            alloc(moved, 2 * inlineCapacity, false);
            std::memcpy(static_cast<void*>(moved.ptr), inline_, sizeof inline_);
            moved.ptr[inlineCapacity] = item;
            heap_ = moved;
            heapCount_ = inlineCapacity + 1;
        } else {
            utils::append(heap_, item, &heapCount_);
        }
    }

    void append(std::span<const T> items) {
        for (const T& item : items) append(item);
    }

    // Empties the array, releasing the heap array when in use.
    void clear() {
        if (onHeap()) utils::free(heap_);
        heap_ = {};
        heapCount_ = 0;
    }

    // The items in order, valid until the next change.
    std::span<T> slice() { return {onHeap() ? heap_.ptr : inline_, size()}; }
    std::span<const T> slice() const { return {onHeap() ? heap_.ptr : inline_, size()}; }

    std::uint32_t size() const { return onHeap() ? heapCount_ : heap_.length; }
    bool onHeap() const { return heap_.length > inlineCapacity; }

private:
    void take(ComboArray& o) {
        std::memcpy(static_cast<void*>(inline_), o.inline_, sizeof inline_);
        heap_ = std::exchange(o.heap_, {});
        heapCount_ = std::exchange(o.heapCount_, 0);
    }

    T inline_[inlineCapacity];
    // While inline: length is the item count, no block. On the heap: length
    // is the capacity and heapCount_ the item count.
    NativeArray<T> heap_;
    std::uint32_t heapCount_ = 0;
};

} // namespace zq::utils::data
