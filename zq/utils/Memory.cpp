/*
 * Keeps a byte count in step with the native-heap blocks, and joins texts in storage the caller
 * owns. Block sizes come from the caller, so the count holds only while callers pass the size they
 * last asked for.
 */
#include "zq/utils/Memory.hpp"

#include "zq/core/Exception.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zq::utils {

namespace {
std::atomic<std::size_t> heldBytes{0};
}

std::size_t allocatedBytes() { return heldBytes.load(std::memory_order_relaxed); }

namespace detail {

void* resizeBlock(void* block, std::size_t oldBytes, std::size_t newBytes) {
    void* resized = std::realloc(block, newBytes);
    // A failed realloc leaves the old block valid, and the count has not changed yet.
    if (!resized) throw std::bad_alloc();
    heldBytes.fetch_add(newBytes, std::memory_order_relaxed);
    heldBytes.fetch_sub(oldBytes, std::memory_order_relaxed);
    return resized;
}

void freeBlock(void* block, std::size_t bytes) {
    if (!block) return;
    std::free(block);
    heldBytes.fetch_sub(bytes, std::memory_order_relaxed);
}

} // namespace detail

std::string_view append(std::string_view& result, std::span<char>& buffer,
                        std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts) {
        if (buffer.size() < t.size())
            throw core::Exception("Preallocated buffer is too small in zq.utils.Memory.append");
        if (result.empty() && result.data() == nullptr)
            result = std::string_view(buffer.data(), t.size());
        else
            result = std::string_view(result.data(), result.size() + t.size());
        // memmove, unlike memcpy, allows t to overlap the buffer. With "ab" in result and 6 bytes
        // free, "cde" makes result 5 long and leaves 3 free.
        if (!t.empty()) std::memmove(buffer.data(), t.data(), t.size());
        buffer = buffer.subspan(t.size());
    }
    return result;
}

} // namespace zq::utils
