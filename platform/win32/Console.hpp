#pragma once
// The console services the program uses: the standard handles and their
// text attributes. Attribute values are the Win32 ones (foreground bits
// 1 blue, 2 green, 4 red, 8 intensity; background bits 16, 32, 64, 128);
// on a terminal they are shown as ANSI colour escapes on the handle's stream.

#include "platform/win32/Types.hpp"

namespace win32 {

using HANDLE = void*;

inline constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
inline constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
inline constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

inline constexpr WORD FOREGROUND_BLUE = 0x0001;
inline constexpr WORD FOREGROUND_GREEN = 0x0002;
inline constexpr WORD FOREGROUND_RED = 0x0004;
inline constexpr WORD FOREGROUND_INTENSITY = 0x0008;
inline constexpr WORD BACKGROUND_BLUE = 0x0010;
inline constexpr WORD BACKGROUND_GREEN = 0x0020;
inline constexpr WORD BACKGROUND_RED = 0x0040;
inline constexpr WORD BACKGROUND_INTENSITY = 0x0080;

// The console of standard output or standard error; null for any other
// (standard input has no screen to colour).
HANDLE GetStdHandle(DWORD which);

// Sets the attribute of later text on that console; FALSE for a null handle.
BOOL SetConsoleTextAttribute(HANDLE console, WORD attributes);

// The attribute last set on that console (7, grey on black, at start).
WORD consoleTextAttribute(HANDLE console);

// When attributes turn into escapes: only on a terminal (the default), always, or never.
enum class ConsoleColours { Auto, Always, Never };
void setConsoleColours(ConsoleColours mode);

// The ANSI escape that shows an attribute: bright or normal foreground, and
// the background colour, or the terminal's own background where no
// background bit is set.
const char* ansiEscape(WORD attributes);

} // namespace win32
