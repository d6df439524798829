/*
 * Checks how Windows console attributes become ANSI escapes on a standard stream. A handle
 * remembers the last attribute set on it, while a process-wide colour mode decides whether an
 * escape is written too. The mode is put back to Auto at the end for whatever runs next.
 */
#include "platform/win32/Console.hpp"

#include <gtest/gtest.h>

using namespace win32;

// Windows orders the colour bits blue 1, green 2, red 4, but ANSI red 1, green 2, blue 4, so red
// and blue swap: attribute 12 is intensity 8 plus red 4 and gives 90 + 1 = 91. Background 0
// becomes 49, the terminal's default.
TEST(Win32Console, AttributesMapToAnsiColours) {
    struct Case {
        WORD attribute;
        const char* escape;
    };
    const Case cases[] = {
        {15, "\x1b[97;49m"}, // bright white
        {10, "\x1b[92;49m"}, // bright green
        {12, "\x1b[91;49m"}, // bright red
        {14, "\x1b[93;49m"}, // bright yellow
        {7, "\x1b[37;49m"},  // grey
        {FOREGROUND_BLUE, "\x1b[34;49m"},
        {FOREGROUND_RED | FOREGROUND_BLUE, "\x1b[35;49m"},
        {0x1F, "\x1b[97;44m"}, // bright white on blue
        {BACKGROUND_RED | BACKGROUND_INTENSITY, "\x1b[30;101m"},
        {BACKGROUND_GREEN | BACKGROUND_BLUE, "\x1b[30;46m"},
    };
    for (const Case& c : cases) EXPECT_STREQ(ansiEscape(c.attribute), c.escape) << c.attribute;
}

TEST(Win32Console, SetsAttributesOnTheStandardConsoles) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, GetStdHandle(STD_ERROR_HANDLE));
    EXPECT_EQ(GetStdHandle(STD_INPUT_HANDLE), nullptr);
    EXPECT_EQ(SetConsoleTextAttribute(nullptr, 10), 0);

    setConsoleColours(ConsoleColours::Always);
    testing::internal::CaptureStdout();
    EXPECT_NE(SetConsoleTextAttribute(out, 10), 0);
    std::fputs("text", stdout);
    SetConsoleTextAttribute(out, 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\x1b[92;49mtext\x1b[37;49m");
    EXPECT_EQ(consoleTextAttribute(out), 7);

    setConsoleColours(ConsoleColours::Never);
    testing::internal::CaptureStdout();
    // Never drops the escape, but the handle still takes the new attribute.
    SetConsoleTextAttribute(out, 12);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(consoleTextAttribute(out), 12);
    setConsoleColours(ConsoleColours::Auto);
    SetConsoleTextAttribute(out, 7);
}
