/*
 * Passes block requests straight to std::malloc and std::free.
 */
#include "cordel/mem.hpp"

#include <cstdlib>
#include <new>

namespace cordel {

void* Malloc::alloc(std::uint32_t size) {
    // malloc(0) may return null, which the next check would take for exhaustion.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) throw std::bad_alloc();
    return block;
}

void Malloc::free(void* block) { std::free(block); }

} // namespace cordel
