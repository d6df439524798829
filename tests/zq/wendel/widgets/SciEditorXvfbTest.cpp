// The text editor in a real window on a private X server: xdotool types two
// lines with Return between them and moves with the arrow keys; the text
// read back is what was typed, and the window's picture shows the dark
// theme, the two lines and their line numbers.

#include "tests/zq/wendel/widgets/WidgetWindowFixture.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/Scintilla.hpp"
#include "zq/wendel/widgets/SciEditor.hpp"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace zq::wendel::widgets {
namespace {

using test::near;
using test::Rgb;
using test::rgbAt;

class EditorWindow : public test::WidgetWindowFixture {
protected:
    void SetUp() override {
        resetScintillaLibraryPlace();
        openDescription("editor.cfg", Xdotool::required);
        if (windowMissing()) return;
        // Frames never repeat keys on their own: each advances a 60th of a second.
        gui().fixedTimeStep(1.0f / 60.0f);
    }

    // Runs xdotool on the private server, then draws until its keys are in.
    void xdotool(const std::string& arguments) {
        ASSERT_TRUE(test::xdotool(arguments)) << "xdotool " << arguments;
        XSync(dpy, False);
        for (int i = 0; i < 10; ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    SciEditor& editor() { return widget<SciEditor>("main.editor"); }
};

// Pixels of a band of the image for which test holds.
int countIn(XImage* image, int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (test(rgbAt(image, x, y))) ++n;
    return n;
}

TEST_F(EditorWindow, TypedLinesAreReadBackAndDrawnWithLineNumbers) {
    frame();
    framesUntil([&] {
        const WindowState attributes = windowState();
        return attributes.viewable && attributes.width == 400;
    });
    editor().focus();
    XSetInputFocus(dpy, xWindow(), RevertToParent, CurrentTime);
    XSync(dpy, False);
    frame();

    xdotool("type --delay 15 'first line'");
    xdotool("key Return");
    xdotool("type --delay 15 'second line'");
    xdotool("key Up End");
    xdotool("type '!'");
    xdotool("key Down Left Left");
    xdotool("type 'X'");
    EXPECT_EQ(editor().getText(), "first line!\nsecond liXne");

    frame();
    XSync(dpy, False);
    XImage* image = XGetImage(dpy, xWindow(), 0, 0, 400, 240, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const vec2 origin = editor().globalOffset();
    const int left = static_cast<int>(origin.x);
    const int top = static_cast<int>(origin.y);
    Font& font = getFont("verdana.ttf", 11);
    const int row = font.ascender() - font.descender(); // the editor's line height
    ASSERT_GT(row, 5);
    auto bright = [](Rgb c) { return c[0] > 150 && c[1] > 150 && c[2] > 150; };
    auto numberInk = [](Rgb c) { return c[0] > 100 && c[0] < 220; };
    const int textLeft = left + 40; // after the number and symbol margins

    // The theme: the text background below the lines, the number margin
    // beside them, the caret's line (now the second) a shade lighter.
    const Rgb below = {0x2D, 0x2D, 0x2D};
    const Rgb margin = {0x38, 0x38, 0x38};
    const Rgb caretLine = {0x30, 0x30, 0x30};
    auto pixel = [&](int x, int y) { return rgbAt(image, x, y); };
    EXPECT_TRUE(near(pixel(left + 300, top + 5 * row), below));
    EXPECT_TRUE(near(pixel(left + 3, top + 5 * row), margin));
    EXPECT_TRUE(near(pixel(left + 300, top + row + row / 2), caretLine));
    EXPECT_TRUE(near(pixel(left + 300, top + row / 2), below));

    // Both lines drawn, nothing below them; a number beside each line.
    EXPECT_GT(countIn(image, textLeft, top, left + 380, top + row, bright), 20) << "first line";
    EXPECT_GT(countIn(image, textLeft, top + row, left + 380, top + 2 * row, bright), 20) << "second line";
    EXPECT_EQ(countIn(image, textLeft, top + 2 * row, left + 380, top + 6 * row, bright), 0) << "no third line";
    EXPECT_GT(countIn(image, left, top, left + 30, top + row, numberInk), 3) << "number 1";
    EXPECT_GT(countIn(image, left, top + row, left + 30, top + 2 * row, numberInk), 3) << "number 2";
    EXPECT_EQ(countIn(image, left, top + 2 * row + 1, left + 30, top + 6 * row, numberInk), 0) << "no number 3";
    XDestroyImage(image);
}

} // namespace
} // namespace zq::wendel::widgets
