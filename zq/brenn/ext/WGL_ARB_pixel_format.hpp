/*
 * Gives access to three WGL functions that are looked up at run time, together with the tokens for
 * their attribute lists. Register the extension first, then open an extension scope with its id.
 * The scope's support check runs detection when the context has no cached answer yet, and the
 * three calls take their entry points from what detection stored.
 */
#pragma once
// The WGL_ARB_pixel_format extension: choosing pixel formats by attribute
// lists and querying their attributes. Supported on a context when its
// extensions string names it and all three functions resolve.

#include "zq/brenn/Common.hpp"
#include "platform/win32/PixelFormat.hpp"
#include "platform/win32/Types.hpp"

#include <cstdint>
#include <vector>

namespace zq::brenn::ext {

// The id selects the slot in extensionSupportChecks and the cached answer of a context, so no
// other extension may share it. Extension scopes hold ids as 16-bit values, so it must also stay
// below 65536.
constexpr std::uint32_t WGL_ARB_pixel_format = 338;

// The extension's tokens.
using win32::WGL_NUMBER_PIXEL_FORMATS_ARB;
using win32::WGL_DRAW_TO_WINDOW_ARB;
using win32::WGL_DRAW_TO_BITMAP_ARB;
using win32::WGL_ACCELERATION_ARB;
using win32::WGL_NEED_PALETTE_ARB;
using win32::WGL_NEED_SYSTEM_PALETTE_ARB;
using win32::WGL_SWAP_LAYER_BUFFERS_ARB;
using win32::WGL_SWAP_METHOD_ARB;
using win32::WGL_NUMBER_OVERLAYS_ARB;
using win32::WGL_NUMBER_UNDERLAYS_ARB;
using win32::WGL_TRANSPARENT_ARB;
using win32::WGL_SHARE_DEPTH_ARB;
using win32::WGL_SHARE_STENCIL_ARB;
using win32::WGL_SHARE_ACCUM_ARB;
using win32::WGL_SUPPORT_GDI_ARB;
using win32::WGL_SUPPORT_OPENGL_ARB;
using win32::WGL_DOUBLE_BUFFER_ARB;
using win32::WGL_STEREO_ARB;
using win32::WGL_PIXEL_TYPE_ARB;
using win32::WGL_COLOR_BITS_ARB;
using win32::WGL_RED_BITS_ARB;
using win32::WGL_RED_SHIFT_ARB;
using win32::WGL_GREEN_BITS_ARB;
using win32::WGL_GREEN_SHIFT_ARB;
using win32::WGL_BLUE_BITS_ARB;
using win32::WGL_BLUE_SHIFT_ARB;
using win32::WGL_ALPHA_BITS_ARB;
using win32::WGL_ALPHA_SHIFT_ARB;
using win32::WGL_ACCUM_BITS_ARB;
using win32::WGL_ACCUM_RED_BITS_ARB;
using win32::WGL_ACCUM_GREEN_BITS_ARB;
using win32::WGL_ACCUM_BLUE_BITS_ARB;
using win32::WGL_ACCUM_ALPHA_BITS_ARB;
using win32::WGL_DEPTH_BITS_ARB;
using win32::WGL_STENCIL_BITS_ARB;
using win32::WGL_AUX_BUFFERS_ARB;
using win32::WGL_NO_ACCELERATION_ARB;
using win32::WGL_GENERIC_ACCELERATION_ARB;
using win32::WGL_FULL_ACCELERATION_ARB;
using win32::WGL_SWAP_EXCHANGE_ARB;
using win32::WGL_SWAP_COPY_ARB;
using win32::WGL_SWAP_UNDEFINED_ARB;
using win32::WGL_TYPE_RGBA_ARB;
using win32::WGL_TYPE_COLORINDEX_ARB;
using win32::WGL_TRANSPARENT_RED_VALUE_ARB;
using win32::WGL_TRANSPARENT_GREEN_VALUE_ARB;
using win32::WGL_TRANSPARENT_BLUE_VALUE_ARB;
using win32::WGL_TRANSPARENT_ALPHA_VALUE_ARB;
using win32::WGL_TRANSPARENT_INDEX_VALUE_ARB;

// Entry points 0 "wglChoosePixelFormatARB", 1 "wglGetPixelFormatAttribfvARB",
// 2 "wglGetPixelFormatAttribivARB".
std::vector<void*> detectPixelFormatExtension(const GL& gl);
// The context of the argument must be current, because a first check looks up functions on it.
// Later checks on the same context return the stored answer.
bool checkPixelFormatExtension(const GL& gl);
// Run this before opening a scope with the id; until then the scope counts the extension as
// unsupported and skips its block.
void registerPixelFormatExtension();

// The checked calls; make them only inside a valid extension scope over
// WGL_ARB_pixel_format on gl's context.
std::int32_t wglChoosePixelFormat(const GL& gl, win32::HDC hdc, const std::int32_t* intAttributes,
                                  const float* floatAttributes, std::uint32_t maxFormats, std::int32_t* formats,
                                  std::uint32_t* numFormats);
// attributes and values are parallel arrays of at least count elements: the answer to
// attributes[i] is written to values[i]. Pixel format indexes start at 1, and layer 0 is the main
// plane.
std::int32_t wglGetPixelFormatAttribiv(const GL& gl, win32::HDC hdc, std::int32_t format, std::int32_t layer,
                                       std::uint32_t count, const std::int32_t* attributes, std::int32_t* values);
// Takes the same arguments as the integer query, with the answers delivered as floats.
std::int32_t wglGetPixelFormatAttribfv(const GL& gl, win32::HDC hdc, std::int32_t format, std::int32_t layer,
                                       std::uint32_t count, const std::int32_t* attributes, float* values);

} // namespace zq::brenn::ext
