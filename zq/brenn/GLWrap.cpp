/*
 * Holds the parts of the state scopes that need no template: the missing-handle error and the
 * bounded append.
 */
#include "zq/brenn/GLWrap.hpp"

#include "zq/core/Exception.hpp"

namespace zq::brenn {

void detail::throwNoHandleForBeginEnd() {
    throw zq::core::Exception("withBeginEnd needs a GL value that carries a context handle");
}

GLStateList& GLStateList::add(GLenum cap, bool enable) {
    // Tested before the write, so a 17th add throws and leaves the 16 stored entries as they were.
    if (count >= capacity) throw zq::core::Exception("A GL state list holds at most 16 entries");
    entries[count++] = GLStateEntry{cap, enable};
    return *this;
}

} // namespace zq::brenn
