#pragma once
// A recording OpenGL layer for unit tests: while an instance lives, every
// OpenGL 1.1 and GLU entry point is replaced by one that appends its call,
// written as "Name(arguments)" in the checked calls' argument text, to a
// shared log and does nothing else (glGetError reports no error). The real
// entry points come back when the instance ends. One instance at a time.

#include <string>
#include <vector>

namespace zq::test {

class RecordingGL {
public:
    RecordingGL();
    ~RecordingGL();
    RecordingGL(const RecordingGL&) = delete;
    RecordingGL& operator=(const RecordingGL&) = delete;

    // Every call since construction or the last clear, oldest first.
    const std::vector<std::string>& calls() const;
    // The calls whose name (the text before "(") is one of names, in order.
    std::vector<std::string> callsNamed(const std::vector<std::string>& names) const;
    // The calls from the first one starting with from, up to and including
    // the first later one starting with to; empty when either is missing.
    std::vector<std::string> between(const std::string& from, const std::string& to) const;
    void clear();

    // Appends an entry of another layer (a window's "update", "swapBuffers")
    // to the log while an instance records, so one timeline shows both.
    static void note(const std::string& entry);
};

} // namespace zq::test
