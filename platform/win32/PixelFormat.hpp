#pragma once
// Pixel formats over GLX: format n (from 1) is the n-th window-capable RGBA
// frame-buffer configuration of the display, in the order GLX lists them.
// ChoosePixelFormat, DescribePixelFormat and SetPixelFormat, and the
// queries of WGL_ARB_pixel_format, all work on that one list. A window gets
// the visual of its format when the format is set.

#include "platform/win32/Glx.hpp"
#include "platform/win32/Types.hpp"

#include <vector>

namespace win32 {

// WGL_ARB_pixel_format tokens.
constexpr int WGL_NUMBER_PIXEL_FORMATS_ARB = 0x2000;
constexpr int WGL_DRAW_TO_WINDOW_ARB = 0x2001;
constexpr int WGL_DRAW_TO_BITMAP_ARB = 0x2002;
constexpr int WGL_ACCELERATION_ARB = 0x2003;
constexpr int WGL_NEED_PALETTE_ARB = 0x2004;
constexpr int WGL_NEED_SYSTEM_PALETTE_ARB = 0x2005;
constexpr int WGL_SWAP_LAYER_BUFFERS_ARB = 0x2006;
constexpr int WGL_SWAP_METHOD_ARB = 0x2007;
constexpr int WGL_NUMBER_OVERLAYS_ARB = 0x2008;
constexpr int WGL_NUMBER_UNDERLAYS_ARB = 0x2009;
constexpr int WGL_TRANSPARENT_ARB = 0x200A;
constexpr int WGL_SHARE_DEPTH_ARB = 0x200C;
constexpr int WGL_SHARE_STENCIL_ARB = 0x200D;
constexpr int WGL_SHARE_ACCUM_ARB = 0x200E;
constexpr int WGL_SUPPORT_GDI_ARB = 0x200F;
constexpr int WGL_SUPPORT_OPENGL_ARB = 0x2010;
constexpr int WGL_DOUBLE_BUFFER_ARB = 0x2011;
constexpr int WGL_STEREO_ARB = 0x2012;
constexpr int WGL_PIXEL_TYPE_ARB = 0x2013;
constexpr int WGL_COLOR_BITS_ARB = 0x2014;
constexpr int WGL_RED_BITS_ARB = 0x2015;
constexpr int WGL_RED_SHIFT_ARB = 0x2016;
constexpr int WGL_GREEN_BITS_ARB = 0x2017;
constexpr int WGL_GREEN_SHIFT_ARB = 0x2018;
constexpr int WGL_BLUE_BITS_ARB = 0x2019;
constexpr int WGL_BLUE_SHIFT_ARB = 0x201A;
constexpr int WGL_ALPHA_BITS_ARB = 0x201B;
constexpr int WGL_ALPHA_SHIFT_ARB = 0x201C;
constexpr int WGL_ACCUM_BITS_ARB = 0x201D;
constexpr int WGL_ACCUM_RED_BITS_ARB = 0x201E;
constexpr int WGL_ACCUM_GREEN_BITS_ARB = 0x201F;
constexpr int WGL_ACCUM_BLUE_BITS_ARB = 0x2020;
constexpr int WGL_ACCUM_ALPHA_BITS_ARB = 0x2021;
constexpr int WGL_DEPTH_BITS_ARB = 0x2022;
constexpr int WGL_STENCIL_BITS_ARB = 0x2023;
constexpr int WGL_AUX_BUFFERS_ARB = 0x2024;
constexpr int WGL_NO_ACCELERATION_ARB = 0x2025;
constexpr int WGL_GENERIC_ACCELERATION_ARB = 0x2026;
constexpr int WGL_FULL_ACCELERATION_ARB = 0x2027;
constexpr int WGL_SWAP_EXCHANGE_ARB = 0x2028;
constexpr int WGL_SWAP_COPY_ARB = 0x2029;
constexpr int WGL_SWAP_UNDEFINED_ARB = 0x202A;
constexpr int WGL_TYPE_RGBA_ARB = 0x202B;
constexpr int WGL_TYPE_COLORINDEX_ARB = 0x202C;
constexpr int WGL_TRANSPARENT_RED_VALUE_ARB = 0x2037;
constexpr int WGL_TRANSPARENT_GREEN_VALUE_ARB = 0x2038;
constexpr int WGL_TRANSPARENT_BLUE_VALUE_ARB = 0x2039;
constexpr int WGL_TRANSPARENT_ALPHA_VALUE_ARB = 0x203A;
constexpr int WGL_TRANSPARENT_INDEX_VALUE_ARB = 0x203B;

constexpr DWORD PFD_STEREO = 0x00000002;
constexpr DWORD PFD_DOUBLEBUFFER_DONTCARE = 0x40000000;
constexpr DWORD PFD_STEREO_DONTCARE = 0x80000000;

// What a pixel format offers, read from its frame-buffer configuration.
struct PixelFormatInfo {
    int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
    int redShift = 0, greenShift = 0, blueShift = 0, alphaShift = 0;
    int depthBits = 0, stencilBits = 0;
    int accumRedBits = 0, accumGreenBits = 0, accumBlueBits = 0, accumAlphaBits = 0;
    int auxBuffers = 0;
    bool doubleBuffer = false;
    bool stereo = false;
    bool slow = false; // a caveat: no full acceleration
    // Bits per pixel of the colour buffer, as Windows counts them: those of
    // the X pixmap format of the visual's depth (32 for depths 24 and 32).
    int colorBits = 0;
    int accumBits() const { return accumRedBits + accumGreenBits + accumBlueBits + accumAlphaBits; }
};

// The formats of the display (index 0 is format 1); empty without a
// display or before the GLX entry points are loaded.
std::vector<PixelFormatInfo> pixelFormats();
// The configuration behind a format; null when there is no such format.
glx::FBConfig pixelFormatConfig(int format);

// The choices, on a given list, so they can be checked without a display.
// ChoosePixelFormat: the format closest to the descriptor; 0 for an empty list.
int chooseClosestFormat(const std::vector<PixelFormatInfo>& formats, const PIXELFORMATDESCRIPTOR& pfd);
// wglChoosePixelFormatARB: every format meeting the attribute pairs (a
// zero-terminated list, may be null), best first. False for an unknown attribute.
bool chooseMatchingFormats(const std::vector<PixelFormatInfo>& formats, const int* attributes,
                           std::vector<int>& chosen);
// One WGL_ARB_pixel_format attribute of format (1-based); false for an
// unknown attribute or format.
bool formatAttribute(const std::vector<PixelFormatInfo>& formats, int format, int attribute, int& value);
// The descriptor of a format.
PIXELFORMATDESCRIPTOR describeFormat(const PixelFormatInfo& info);

// The GDI calls.
int choosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd);
int describePixelFormat(HDC hdc, int format, UINT size, PIXELFORMATDESCRIPTOR* pfd);
// Also the WGL table's wglSetPixelFormat. A window's format can be set once.
BOOL setPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd);

// The WGL_ARB_pixel_format functions.
BOOL wglChoosePixelFormatARB(HDC hdc, const int* intAttributes, const float* floatAttributes, UINT maxFormats,
                             int* formats, UINT* numFormats);
BOOL wglGetPixelFormatAttribivARB(HDC hdc, int format, int layer, UINT count, const int* attributes, int* values);
BOOL wglGetPixelFormatAttribfvARB(HDC hdc, int format, int layer, UINT count, const int* attributes, float* values);

} // namespace win32
