#pragma once
// The containers' allocator: blocks of the native heap. The container that
// asks for a block owns it and constructs and destroys what it puts there.

#include <cstdint>

namespace cordel {

struct Malloc {
    // A new block of exactly size bytes (contents undefined), aligned for any
    // type; never null: an exhausted heap throws std::bad_alloc.
    static void* alloc(std::uint32_t size);
    // Returns a block to the heap; null is ignored.
    static void free(void* block);
};

} // namespace cordel
