/*
 * Swaps the function pointers in zq::brenn for generated recorders and puts them back later. The
 * macro lists ZQ_GL_FUNCTIONS and the two GLU lists are expanded three times: to define a recorder
 * and a save slot per function, to swap in, and to swap out. Recorders are plain functions without
 * an object, so the log and the recording flag are file-level state shared by the instance and the
 * static note.
 */
#include "tests/zq/wendel/backend/RecordingGL.hpp"

#include "zq/brenn/Common.hpp"

// Recorders of functions whose calls are not logged ignore their parameters.
#pragma GCC diagnostic ignored "-Wunused-parameter"

#include <algorithm>
#include <cassert>

namespace zq::test {
namespace {

using namespace zq::brenn;

std::vector<std::string> callLog;
bool recording = false;

void record(const char* name, std::string arguments) { callLog.push_back(name + arguments); }

template <typename R>
R nothing() {
    // A void function simply ends here; others return a zero value, so a recorded glGetError gives
    // 0 and a pointer result is null.
    if constexpr (!std::is_void_v<R>) return R{};
}

// One recorder per entry point, and a slot to keep the real one in.
#define ZQ_RECORD_GL(R, N, P, ...)                                                                                     \
    PFN_gl##N* saved_gl##N = nullptr;                                                                                  \
    R record_gl##N P {                                                                                                 \
        record(#N, brenn::detail::argumentText(__VA_ARGS__));                                                          \
        return nothing<R>();                                                                                           \
    }
// Functions in this second group return a zero value without leaving a log entry, but still need a
// slot so they can be swapped and restored.
#define ZQ_RECORD_NO_GL(R, N, P, ...)                                                                                  \
    PFN_gl##N* saved_gl##N = nullptr;                                                                                  \
    R record_gl##N P { return nothing<R>(); }
ZQ_GL_FUNCTIONS(ZQ_RECORD_GL, ZQ_RECORD_NO_GL)
#undef ZQ_RECORD_GL
#undef ZQ_RECORD_NO_GL

#define ZQ_RECORD_GLU(R, N, P, ...)                                                                                    \
    PFN_##N* saved_##N = nullptr;                                                                                      \
    R record_##N P {                                                                                                   \
        record(#N, brenn::detail::argumentText(__VA_ARGS__));                                                          \
        return nothing<R>();                                                                                           \
    }
#define ZQ_RECORD_NO_GLU(R, N, P, ...)                                                                                 \
    PFN_##N* saved_##N = nullptr;                                                                                      \
    R record_##N P { return nothing<R>(); }
ZQ_GLU_FUNCTIONS(ZQ_RECORD_GLU, ZQ_RECORD_NO_GLU)
ZQ_GLU_LATER_FUNCTIONS(ZQ_RECORD_GLU)
#undef ZQ_RECORD_GLU
#undef ZQ_RECORD_NO_GLU

std::string nameOf(const std::string& call) { return call.substr(0, call.find('(')); }

} // namespace

RecordingGL::RecordingGL() {
    // The save slots exist once. A second instance would save the recorders over the real
    // pointers, and those could then not be restored.
    assert(!recording && "one RecordingGL at a time");
    recording = true;
    callLog.clear();
#define ZQ_SWAP_IN_GL(R, N, ...)                                                                                       \
    saved_gl##N = brenn::gl##N;                                                                                        \
    brenn::gl##N = &record_gl##N;
#define ZQ_SWAP_IN_GLU(R, N, ...)                                                                                      \
    saved_##N = brenn::N;                                                                                              \
    brenn::N = &record_##N;
    // Both groups get the same swap, since unlogged functions must not reach the driver either.
    ZQ_GL_FUNCTIONS(ZQ_SWAP_IN_GL, ZQ_SWAP_IN_GL)
    ZQ_GLU_FUNCTIONS(ZQ_SWAP_IN_GLU, ZQ_SWAP_IN_GLU)
    ZQ_GLU_LATER_FUNCTIONS(ZQ_SWAP_IN_GLU)
#undef ZQ_SWAP_IN_GL
#undef ZQ_SWAP_IN_GLU
}

RecordingGL::~RecordingGL() {
#define ZQ_SWAP_OUT_GL(R, N, ...)  brenn::gl##N = saved_gl##N;
#define ZQ_SWAP_OUT_GLU(R, N, ...) brenn::N = saved_##N;
    ZQ_GL_FUNCTIONS(ZQ_SWAP_OUT_GL, ZQ_SWAP_OUT_GL)
    ZQ_GLU_FUNCTIONS(ZQ_SWAP_OUT_GLU, ZQ_SWAP_OUT_GLU)
    ZQ_GLU_LATER_FUNCTIONS(ZQ_SWAP_OUT_GLU)
#undef ZQ_SWAP_OUT_GL
#undef ZQ_SWAP_OUT_GLU
    callLog.clear();
    recording = false;
}

const std::vector<std::string>& RecordingGL::calls() const { return callLog; }

std::vector<std::string> RecordingGL::callsNamed(const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    // Names are compared whole, so "End" does not pick up "EndList(...)". An entry without a
    // parenthesis, such as "window.update", is its own name.
    for (const std::string& call : callLog)
        if (std::find(names.begin(), names.end(), nameOf(call)) != names.end()) out.push_back(call);
    return out;
}

std::vector<std::string> RecordingGL::between(const std::string& from, const std::string& to) const {
    // Matches by prefix, unlike callsNamed: "End" would also stop at "EndList()". Pass "End(" to
    // be exact.
    auto first =
        std::find_if(callLog.begin(), callLog.end(), [&](const std::string& c) { return c.starts_with(from); });
    if (first == callLog.end()) return {};
    // The search starts after the first match, so equal from and to give the stretch between two
    // successive occurrences.
    auto last = std::find_if(first + 1, callLog.end(), [&](const std::string& c) { return c.starts_with(to); });
    if (last == callLog.end()) return {};
    return {first, last + 1};
}

void RecordingGL::clear() { callLog.clear(); }

void RecordingGL::note(const std::string& entry) {
    // Outside a recording the entry is dropped, so FakeWindow can be used without a RecordingGL
    // and leaves nothing behind for the next one.
    if (recording) callLog.push_back(entry);
}

} // namespace zq::test
