#pragma once
// A double-ended queue made of fixed blocks of 128 items. Growing moves only
// block references, never items; blocks are made on first use, filled with
// the item type's default value, and kept until the deque is destroyed.
//
// Physical index p lives in block p / 128 at offset p mod 128; logical
// position 0 is the front item at physical index start (also called head).

#include "cordel/mem.hpp"
#include "cordel/share.hpp"
#include "zq/utils/DefaultValue.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace cordel {

template <typename T>
class Deque {
public:
    static constexpr std::uint32_t blockSize = 128;
    static_assert(alignof(T) <= alignof(std::max_align_t), "blocks come from the native heap");

    Deque() = default;
    Deque(const Deque&) = delete;
    Deque& operator=(const Deque&) = delete;
    Deque(Deque&& o) noexcept
        : table_(std::move(o.table_)),
          start_(std::exchange(o.start_, 0)),
          count_(std::exchange(o.count_, 0)) {
        o.table_.clear();
    }
    Deque& operator=(Deque&& o) noexcept {
        if (this != &o) {
            releaseBlocks();
            table_ = std::move(o.table_);
            o.table_.clear();
            start_ = std::exchange(o.start_, 0);
            count_ = std::exchange(o.count_, 0);
        }
        return *this;
    }
    ~Deque() { releaseBlocks(); }

    // Appends at the back.
    void pushBack(const T& item) {
        grow(count_ + 1);
        std::uint32_t p = wrapIndex(count_);
        slot(p) = item;
        ++count_;
    }
    void append(const T& item) { pushBack(item); }

    // A copy of the front item; an empty deque throws IndexOutOfBoundsException.
    T front() const {
        checkIndex(0);
        return table_[blockOf(start_)][offsetInBlock(start_)];
    }

    // Removes the front item and returns it; its place gets the default value.
    // An empty deque throws IndexOutOfBoundsException and stays unchanged.
    T popFront() {
        checkIndex(0);
        T& place = table_[blockOf(start_)][offsetInBlock(start_)]; // an item's block exists
        T item = std::move(place);
        place = zq::utils::defaultValue<T>();
        start_ = start_ == capacity() - 1 ? 0 : start_ + 1;
        --count_;
        return item;
    }
    T takeFront() { return popFront(); }

    std::uint32_t length() const { return count_; }
    std::uint32_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::uint32_t start() const { return start_; }
    std::uint32_t head() const { return start_; }
    std::uint32_t capacity() const { return tableLength() * blockSize; }
    std::uint32_t tableLength() const { return static_cast<std::uint32_t>(table_.size()); }

    // Throws IndexOutOfBoundsException unless i is below the count (unsigned).
    void checkIndex(std::uint32_t i) const {
        if (i >= count_) throw IndexOutOfBoundsException();
    }

    // The physical index of logical position i.
    std::uint32_t wrapIndex(std::uint32_t i) const {
        std::uint32_t m = capacity();
        return i < m - start_ ? start_ + i : i - (m - start_);
    }

    static constexpr std::uint32_t blockOf(std::uint32_t p) { return p >> 7; }
    static constexpr std::uint32_t offsetInBlock(std::uint32_t p) { return p & 127; }

    // Makes room for n items. The table grows to 2 * (n / 128 + 1) entries
    // once it has no more than n / 128 + 1; items that wrap around the old
    // end keep their order by moving the front part's blocks to the new end.
    void grow(std::uint32_t n) {
        std::uint32_t need = n / blockSize + 1;
        std::uint32_t oldLength = tableLength();
        if (oldLength > need) return;
        std::uint32_t newLength = 2 * need;
        std::uint32_t added = newLength - oldLength;
        bool wraps = start_ + count_ > oldLength * blockSize;
        table_.resize(newLength, nullptr);
        if (!wraps) return;
        std::uint32_t frontBlock = blockOf(start_);
        for (std::uint32_t b = oldLength; b-- > frontBlock;) table_[b + added] = table_[b];
        for (std::uint32_t b = frontBlock; b < frontBlock + added; ++b) table_[b] = nullptr;
        start_ += added * blockSize;
    }

private:
    // The item at physical index p, making its block when it is still empty.
    T& slot(std::uint32_t p) {
        T*& block = table_[blockOf(p)];
        if (!block) {
            T* fresh = static_cast<T*>(Malloc::alloc(static_cast<std::uint32_t>(blockSize * sizeof(T))));
            try {
                std::uninitialized_fill_n(fresh, blockSize, zq::utils::defaultValue<T>());
            } catch (...) {
                Malloc::free(fresh);
                throw;
            }
            block = fresh;
        }
        return block[offsetInBlock(p)];
    }

    void releaseBlocks() {
        for (T* block : table_)
            if (block) {
                std::destroy_n(block, blockSize);
                Malloc::free(block);
            }
        table_.clear();
        start_ = count_ = 0;
    }

    std::vector<T*> table_; // one reference per block, empty until the block is used
    std::uint32_t start_ = 0;
    std::uint32_t count_ = 0;
};

} // namespace cordel
