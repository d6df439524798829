// Choosing and describing pixel formats over a given list of formats.

#include "platform/win32/PixelFormat.hpp"

#include <gtest/gtest.h>

namespace win32 {
namespace {

// Checks the choosing and describing of pixel formats against a fixed table of six made-up
// formats, so no display is needed. format() builds the table's entries and request() the
// descriptors a caller would pass; the tests then cover the closest match, the filtering and
// ordering by an attribute list, and the read-out of one format. Formats are numbered from 1, so
// formats[2] is format 3, and 0 means none was found. Moving or inserting entries changes the
// numbers that the tests expect.
PixelFormatInfo format(int rgb, int alpha, int depth, int stencil, bool doubleBuffer = true) {
    PixelFormatInfo f;
    f.redBits = f.greenBits = f.blueBits = rgb;
    f.alphaBits = alpha;
    f.depthBits = depth;
    f.stencilBits = stencil;
    f.doubleBuffer = doubleBuffer;
    // Alpha plays no part here: 8-bit channels count as 32 colour bits even in format 1, which has
    // no alpha, and 5-bit ones count as 16.
    f.colorBits = rgb == 8 ? 32 : 16;
    return f;
}

const std::vector<PixelFormatInfo> formats = {
    format(8, 0, 0, 0, false), // 1
    format(8, 0, 24, 8),       // 2
    format(8, 8, 24, 8),       // 3
    format(8, 0, 16, 0),       // 4
    format(8, 8, 0, 0),        // 5
    format(5, 0, 16, 0),       // 6: 16 colour bits
};

PIXELFORMATDESCRIPTOR request(int color, int alpha, int depth, int stencil, DWORD flags) {
    // Zeroing matters beyond tidiness: iPixelType becomes PFD_TYPE_RGBA, whose value is 0.
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = flags;
    pfd.cColorBits = static_cast<BYTE>(color);
    pfd.cAlphaBits = static_cast<BYTE>(alpha);
    pfd.cDepthBits = static_cast<BYTE>(depth);
    pfd.cStencilBits = static_cast<BYTE>(stencil);
    return pfd;
}

TEST(PixelFormat, ChoosePixelFormatTakesTheClosestFormat) {
    const DWORD window = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    struct Case {
        PIXELFORMATDESCRIPTOR pfd;
        int expected;
    };
    // In the first row format 4 fits exactly, while 2 and 3 also satisfy the request but carry
    // more depth and stencil than asked.
    const Case cases[] = {
        {request(32, 0, 16, 0, window), 4},
        {request(32, 8, 16, 0, window), 3}, // alpha outweighs the extra depth
        {request(32, 0, 24, 8, window), 2},
        {request(0, 0, 16, 0, window), 4}, // 0 colour bits: any depth of colour
        {request(16, 0, 16, 0, window), 6},
        {request(24, 0, 16, 0, window), 4}, // more colour bits rather than fewer
        {request(32, 0, 0, 0, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL), 1},
        {request(32, 8, 0, 0, PFD_DOUBLEBUFFER_DONTCARE), 5},
        {request(32, 0, 32, 8, window), 2}, // nothing has 32 depth bits: the closest
    };
    for (const Case& c : cases) EXPECT_EQ(chooseClosestFormat(formats, c.pfd), c.expected);
    // With no formats to choose from the result is 0, which is not a valid format number.
    EXPECT_EQ(chooseClosestFormat({}, request(32, 0, 16, 0, window)), 0);
}

TEST(PixelFormat, ArbChoiceKeepsMatchingFormatsBestFirst) {
    struct Case {
        std::vector<int> attributes;
        bool understood;
        std::vector<int> chosen;
    };
    // Sizes are minimums, with the smaller surplus first; attributes not asked for leave the list
    // order alone. Depth 16 with colour 16 gives 6 (exact), 4 (more colour), then 2 and 3 (more
    // depth too).
    const Case cases[] = {
        {{WGL_DRAW_TO_WINDOW_ARB, 1, WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB, WGL_COLOR_BITS_ARB, 32,
          WGL_ALPHA_BITS_ARB, 0, WGL_DEPTH_BITS_ARB, 16, WGL_STENCIL_BITS_ARB, 0, WGL_DOUBLE_BUFFER_ARB, 1, 0, 0},
         true,
         {4, 2, 3}},
        {{WGL_ALPHA_BITS_ARB, 8, 0}, true, {3, 5}},
        {{WGL_DOUBLE_BUFFER_ARB, 0, 0}, true, {1}},
        {{WGL_DEPTH_BITS_ARB, 32, 0}, true, {}},
        {{WGL_PIXEL_TYPE_ARB, WGL_TYPE_COLORINDEX_ARB, 0}, true, {}},
        {{0}, true, {1, 2, 3, 4, 5, 6}},
        {{WGL_DEPTH_BITS_ARB, 16, WGL_COLOR_BITS_ARB, 16, 0}, true, {6, 4, 2, 3}},
        {{0x7777, 1, 0}, false, {}},
    };
    for (const Case& c : cases) {
        // The stale 99 shows whether the call empties the vector, which the cases expecting no
        // formats depend on.
        std::vector<int> chosen = {99};
        EXPECT_EQ(chooseMatchingFormats(formats, c.attributes.data(), chosen), c.understood);
        if (c.understood) {
            EXPECT_EQ(chosen, c.chosen);
        }
    }
}

TEST(PixelFormat, AttributesAndDescriptorDescribeTheFormat) {
    int value = 0;
    // The format count belongs to no single format, so number 0 is accepted for this query.
    ASSERT_TRUE(formatAttribute(formats, 0, WGL_NUMBER_PIXEL_FORMATS_ARB, value));
    EXPECT_EQ(value, 6);
    const std::pair<int, int> expected[] = {
        {WGL_COLOR_BITS_ARB, 32},
        {WGL_ALPHA_BITS_ARB, 8},
        {WGL_DEPTH_BITS_ARB, 24},
        {WGL_STENCIL_BITS_ARB, 8},
        {WGL_DOUBLE_BUFFER_ARB, 1},
        {WGL_SUPPORT_OPENGL_ARB, 1},
        {WGL_PIXEL_TYPE_ARB, WGL_TYPE_RGBA_ARB},
        {WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB},
    };
    for (const auto& [attribute, v] : expected) {
        ASSERT_TRUE(formatAttribute(formats, 3, attribute, value));
        EXPECT_EQ(value, v) << std::hex << attribute;
    }
    // Six formats exist, so 7 is the first number out of range.
    EXPECT_FALSE(formatAttribute(formats, 7, WGL_COLOR_BITS_ARB, value));
    EXPECT_FALSE(formatAttribute(formats, 3, 0x7777, value));

    const PIXELFORMATDESCRIPTOR pfd = describeFormat(formats[2]);
    EXPECT_EQ(pfd.nSize, 40);
    EXPECT_EQ(pfd.dwFlags, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER);
    EXPECT_EQ(pfd.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(pfd.cColorBits, 32);
    EXPECT_EQ(pfd.cAlphaBits, 8);
    EXPECT_EQ(pfd.cDepthBits, 24);
    EXPECT_EQ(pfd.cStencilBits, 8);
}

} // namespace
} // namespace win32
