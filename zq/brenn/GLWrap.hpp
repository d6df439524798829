#pragma once
// GL state scopes: a block of drawing code bracketed by Begin/End, by a
// pushed matrix, or by capabilities switched for the block and back after
// it. The clean-up runs also when the block throws; the block's exception
// is then the one that reaches the caller.

#include "zq/brenn/Common.hpp"

#include <array>
#include <cstdint>

namespace zq::brenn {

namespace detail {
[[noreturn]] void throwNoHandleForBeginEnd();

// Runs cleanup after block, also when block throws (then a failing clean-up
// is passed over for the block's exception).
template <typename Block, typename Cleanup>
void runThenCleanUp(Block& block, Cleanup cleanup) {
    try {
        block();
    } catch (...) {
        try {
            cleanup();
        } catch (...) {}
        throw;
    }
    cleanup();
}
} // namespace detail

// Begin(mode), the block, End. The context's insideBeginEnd flag is set
// right before Begin and cleared right before End, so no checked call of
// the bracket queries the error but End, which reports any error raised in
// it. Throws before any OpenGL call for a GL value without a handle.
template <typename Block>
void withBeginEnd(const GL& gl, GLenum mode, Block&& block) {
    if (!gl.handle) detail::throwNoHandleForBeginEnd();
    gl.handle->insideBeginEnd = true;
    gl.Begin(mode);
    detail::runThenCleanUp(block, [&gl] {
        gl.handle->insideBeginEnd = false;
        gl.End();
    });
}

// PushMatrix, the block, PopMatrix, on the stack of the current matrix mode.
template <typename Block>
void withPushedMatrix(const GL& gl, Block&& block) {
    gl.PushMatrix();
    detail::runThenCleanUp(block, [&gl] { gl.PopMatrix(); });
}

struct GLStateEntry {
    GLenum cap = 0;
    // True: switched on for the block and off after it; false: the reverse.
    bool enable = false;
};

// Capabilities for withGLState, at most 16.
struct GLStateList {
    static constexpr std::size_t capacity = 16;

    std::array<GLStateEntry, capacity> entries{};
    GL gl;
    std::uint8_t count = 0;

    GLStateList() = default;
    explicit GLStateList(GL value) : gl(std::move(value)) {}
    // Appends an entry; throws when the list is full.
    GLStateList& add(GLenum cap, bool enable);
};

// For each entry in order Enable or Disable, the block, then for each entry
// in the same order the opposite call. Previous states are not queried.
template <typename Block>
void withGLState(const GLStateList& list, Block&& block) {
    const auto switchAll = [&list](bool setUp) {
        for (std::uint8_t i = 0; i < list.count; ++i) {
            const GLStateEntry& entry = list.entries[i];
            if (entry.enable == setUp)
                list.gl.Enable(entry.cap);
            else
                list.gl.Disable(entry.cap);
        }
    };
    switchAll(true);
    detail::runThenCleanUp(block, [&switchAll] { switchAll(false); });
}

} // namespace zq::brenn
