/*
 * Keeps one record per output stream, hands out its address as the opaque console handle, and
 * turns attribute changes into ANSI escapes on that stream. An attribute is stored whether or not
 * colours are shown; the colour mode, or a terminal check in Auto, then decides if its escape is
 * written.
 */
#include "platform/win32/Console.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>

namespace win32 {

namespace {

struct Console {
    std::FILE* stream;
    int fd;
    WORD attributes = 7;
};

Console& standardOutput() {
    static Console console{stdout, STDOUT_FILENO};
    return console;
}

Console& standardError() {
    static Console console{stderr, STDERR_FILENO};
    return console;
}

std::atomic<ConsoleColours> colourMode{ConsoleColours::Auto};
std::mutex consoleMutex;

bool showsColours(const Console& console) {
    switch (colourMode.load()) {
    case ConsoleColours::Always: return true;
    case ConsoleColours::Never: return false;
    case ConsoleColours::Auto: break;
    }
    return ::isatty(console.fd) == 1;
}

// ANSI colour numbers run red 1, green 2, blue 4; Win32 bits run blue 1, green 2, red 4.
int ansiColour(unsigned rgb) { return ((rgb & 4) ? 1 : 0) | (rgb & 2) | ((rgb & 1) ? 4 : 0); }

} // namespace

HANDLE GetStdHandle(DWORD which) {
    if (which == STD_OUTPUT_HANDLE) return &standardOutput();
    if (which == STD_ERROR_HANDLE) return &standardError();
    return nullptr;
}

// Only null is rejected: any other handle is cast unchecked, so it must come from GetStdHandle().
BOOL SetConsoleTextAttribute(HANDLE console, WORD attributes) {
    if (!console) return 0;
    auto* c = static_cast<Console*>(console);
    // Held through the write and flush, so the stored attribute and the last escape sent agree
    // when threads compete.
    std::lock_guard lock(consoleMutex);
    c->attributes = attributes;
    if (showsColours(*c)) {
        std::fputs(ansiEscape(attributes), c->stream);
        std::fflush(c->stream);
    }
    return 1;
}

WORD consoleTextAttribute(HANDLE console) {
    std::lock_guard lock(consoleMutex);
    return console ? static_cast<Console*>(console)->attributes : 0;
}

void setConsoleColours(ConsoleColours mode) { colourMode = mode; }

const char* ansiEscape(WORD attributes) {
    // One escape per attribute byte, built once.
    static const auto table = [] {
        // Static because the lambda returns a pointer to the first element, which must outlive the
        // call.
        static std::string texts[256];
        for (unsigned a = 0; a < 256; ++a) {
            // Attribute 0x1C (bright red on blue) gives 90 + 1 and 40 + 4, so "91;44"; the
            // starting attribute 7 gives "37;49".
            int foreground = ((a & FOREGROUND_INTENSITY) ? 90 : 30) + ansiColour(a & 7);
            int background = (a & 0xF0) == 0 ? 49 : ((a & BACKGROUND_INTENSITY) ? 100 : 40) + ansiColour((a >> 4) & 7);
            texts[a] = "\x1b[" + std::to_string(foreground) + ";" + std::to_string(background) + "m";
        }
        return texts;
    }();
    return table[attributes & 0xFF].c_str();
}

} // namespace win32
