/*
 * Turns the display's GLX frame-buffer configurations into numbered formats and answers the GDI
 * and WGL format calls from them. configs() filters the GLX list, readInfo() copies each survivor
 * into a plain PixelFormatInfo, and the choosing and describing functions work on those copies
 * without touching the display. Nothing is cached: each public call that needs the list reads it
 * again, so a format number keeps its meaning between calls only while GLX lists the same
 * configurations in the same order. Failures go through failWith(), which records the error code
 * and text. setPixelFormat() is the step that changes state, giving the window its visual and then
 * storing the number in the device context.
 */
#include "platform/win32/PixelFormat.hpp"

#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>

namespace win32 {
namespace {

// The position of a channel's lowest set bit: a red mask of 0xFF0000 gives 16. An empty mask is
// handled apart because countr_zero(0) returns the full width of the type, not 0.
int shiftOf(unsigned long mask) { return mask ? std::countr_zero(mask) : 0; }

int attribute(_XDisplay* display, glx::FBConfig config, int name) {
    // The status of the query is not looked at; starting from 0 means that a query which writes
    // nothing reads as "none" or "false".
    int value = 0;
    glx::entryPoints().GetFBConfigAttrib(display, config, name, &value);
    return value;
}

// Decides which configurations get a number at all, so changing a condition here renumbers the
// formats after it. A visual ID is demanded because setPixelFormat() needs a visual to give to the
// window.
bool usable(_XDisplay* display, glx::FBConfig config) {
    return (attribute(display, config, glx::DRAWABLE_TYPE) & glx::WINDOW_BIT) &&
           (attribute(display, config, glx::RENDER_TYPE) & glx::RGBA_BIT) &&
           attribute(display, config, glx::X_RENDERABLE) && attribute(display, config, glx::VISUAL_ID);
}

PixelFormatInfo readInfo(_XDisplay* display, glx::FBConfig config) {
    PixelFormatInfo info;
    info.redBits = attribute(display, config, glx::RED_SIZE);
    info.greenBits = attribute(display, config, glx::GREEN_SIZE);
    info.blueBits = attribute(display, config, glx::BLUE_SIZE);
    info.alphaBits = attribute(display, config, glx::ALPHA_SIZE);
    info.depthBits = attribute(display, config, glx::DEPTH_SIZE);
    info.stencilBits = attribute(display, config, glx::STENCIL_SIZE);
    info.accumRedBits = attribute(display, config, glx::ACCUM_RED_SIZE);
    info.accumGreenBits = attribute(display, config, glx::ACCUM_GREEN_SIZE);
    info.accumBlueBits = attribute(display, config, glx::ACCUM_BLUE_SIZE);
    info.accumAlphaBits = attribute(display, config, glx::ACCUM_ALPHA_SIZE);
    info.auxBuffers = attribute(display, config, glx::AUX_BUFFERS);
    info.doubleBuffer = attribute(display, config, glx::DOUBLEBUFFER) != 0;
    info.stereo = attribute(display, config, glx::STEREO) != 0;
    info.slow = attribute(display, config, glx::CONFIG_CAVEAT) == glx::SLOW_CONFIG;
    // The shifts and the pixel size come from the X visual, as the GLX attributes read above give
    // only channel sizes. The returned XVisualInfo belongs to the caller and is released with
    // XFree below.
    if (auto* visual = static_cast<XVisualInfo*>(glx::entryPoints().GetVisualFromFBConfig(display, config))) {
        info.redShift = shiftOf(visual->red_mask);
        info.greenShift = shiftOf(visual->green_mask);
        info.blueShift = shiftOf(visual->blue_mask);
        unsigned long colour = visual->red_mask | visual->green_mask | visual->blue_mask;
        // Alpha is taken to sit just above the highest colour bit, since XVisualInfo has no alpha
        // mask. Masks 0xFF0000, 0xFF00 and 0xFF combine to 0xFFFFFF, whose bit width is 24, so
        // alpha starts at bit 24.
        info.alphaShift = info.alphaBits && colour ? std::bit_width(colour) : 0;
        info.colorBits = bitsPerPixel(visual->depth);
        XFree(visual);
    } else {
        // Without a visual the channel sizes are summed instead, so 8+8+8 with no alpha gives 24
        // here, where a visual of depth 24 would give 32. The shifts stay 0.
        info.colorBits = info.redBits + info.greenBits + info.blueBits + info.alphaBits;
    }
    return info;
}

// The usable configurations of the display, in GLX's order.
std::vector<glx::FBConfig> configs(_XDisplay* display) {
    std::vector<glx::FBConfig> out;
    // This check has to come first: the entry points are used below, and DefaultScreen reads
    // through the display pointer.
    if (!display || !glx::loaded()) return out;
    int count = 0;
    glx::FBConfig* list = glx::entryPoints().GetFBConfigs(display, DefaultScreen(display), &count);
    for (int i = 0; i < count; ++i)
        if (usable(display, list[i])) out.push_back(list[i]);
    // Only the array is freed; the configuration handles copied into the result stay valid.
    if (list) XFree(list);
    return out;
}

// Always returns false, so BOOL functions can return its result directly as 0. Functions returning
// a format number or count discard it with a comma and return 0.
bool failWith(DWORD code, const char* text) {
    setLastError(code, text);
    return false;
}

constexpr const char* invalidFormatText = "The pixel format is invalid.";
constexpr const char* noFormatsText = "The pixel format is invalid (no GLX pixel formats available).";

// Attributes compared as "at least"; every other one must match exactly.
bool isMinimumAttribute(int attribute) {
    switch (attribute) {
    case WGL_COLOR_BITS_ARB:
    case WGL_RED_BITS_ARB:
    case WGL_GREEN_BITS_ARB:
    case WGL_BLUE_BITS_ARB:
    case WGL_ALPHA_BITS_ARB:
    case WGL_ACCUM_BITS_ARB:
    case WGL_ACCUM_RED_BITS_ARB:
    case WGL_ACCUM_GREEN_BITS_ARB:
    case WGL_ACCUM_BLUE_BITS_ARB:
    case WGL_ACCUM_ALPHA_BITS_ARB:
    case WGL_DEPTH_BITS_ARB:
    case WGL_STENCIL_BITS_ARB:
    case WGL_AUX_BUFFERS_ARB:
    // formatAttribute() reports 0 for overlays and underlays, so asking for 0 accepts every format
    // and asking for 1 or more accepts none.
    case WGL_NUMBER_OVERLAYS_ARB:
    case WGL_NUMBER_UNDERLAYS_ARB: return true;
    default: return false;
    }
}

// Cost of a shortfall or an excess of bits against a request.
int bitsCost(int want, int have) { return have < want ? 1000 * (want - have) : have - want; }

} // namespace

// Built from the same configs() list that pixelFormatConfig() indexes, so element i here describes
// format i + 1 there.
std::vector<PixelFormatInfo> pixelFormats() {
    _XDisplay* display = glx::display();
    std::vector<PixelFormatInfo> out;
    for (glx::FBConfig config : configs(display)) out.push_back(readInfo(display, config));
    return out;
}

glx::FBConfig pixelFormatConfig(int format) {
    std::vector<glx::FBConfig> list = configs(glx::display());
    if (format < 1 || format > static_cast<int>(list.size())) return nullptr;
    return list[format - 1];
}

// Adds up a penalty for each format and keeps the cheapest. Nothing is ruled out, so a non-empty
// list always yields a format, even one that lacks something requested.
int chooseClosestFormat(const std::vector<PixelFormatInfo>& formats, const PIXELFORMATDESCRIPTOR& pfd) {
    int best = 0;
    long bestCost = 0;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const PixelFormatInfo& f = formats[i];
        long cost = 0;
        // A mismatch in buffering or stereo costs 1048576, more than a shortfall in any single bit
        // field can, as those requests are bytes and reach at most 255 * 1000. The DONTCARE flag
        // drops the comparison altogether.
        if (!(pfd.dwFlags & PFD_DOUBLEBUFFER_DONTCARE) && f.doubleBuffer != ((pfd.dwFlags & PFD_DOUBLEBUFFER) != 0))
            cost += 1L << 20;
        if (!(pfd.dwFlags & PFD_STEREO_DONTCARE) && f.stereo != ((pfd.dwFlags & PFD_STEREO) != 0)) cost += 1L << 20;
        // Zero colour bits means no preference here; otherwise deep formats would be charged for
        // their colour bits.
        if (pfd.cColorBits) cost += bitsCost(pfd.cColorBits, f.colorBits);
        cost += bitsCost(pfd.cAlphaBits, f.alphaBits);
        cost += bitsCost(pfd.cDepthBits, f.depthBits);
        cost += bitsCost(pfd.cStencilBits, f.stencilBits);
        cost += bitsCost(pfd.cAccumBits, f.accumBits()) + bitsCost(pfd.cAuxBuffers, f.auxBuffers);
        cost += f.slow ? 100 : 0;
        // best == 0 means that nothing has been kept yet. The strict comparison leaves ties with
        // the earlier format, so GLX's order decides between equals.
        if (best == 0 || cost < bestCost) {
            best = static_cast<int>(i) + 1;
            bestCost = cost;
        }
    }
    return best;
}

bool formatAttribute(const std::vector<PixelFormatInfo>& formats, int format, int attribute, int& value) {
    // Answered before the range check because the count belongs to the whole list: any format
    // number, even 0, is accepted for this one attribute.
    if (attribute == WGL_NUMBER_PIXEL_FORMATS_ARB) {
        value = static_cast<int>(formats.size());
        return true;
    }
    if (format < 1 || format > static_cast<int>(formats.size())) return false;
    const PixelFormatInfo& f = formats[format - 1];
    switch (attribute) {
    case WGL_DRAW_TO_WINDOW_ARB:
    // Constant, since usable() has already dropped configurations that cannot draw to a window.
    case WGL_SUPPORT_OPENGL_ARB: value = 1; return true;
    case WGL_DRAW_TO_BITMAP_ARB:
    case WGL_NEED_PALETTE_ARB:
    case WGL_NEED_SYSTEM_PALETTE_ARB:
    case WGL_SWAP_LAYER_BUFFERS_ARB:
    case WGL_NUMBER_OVERLAYS_ARB:
    case WGL_NUMBER_UNDERLAYS_ARB:
    case WGL_TRANSPARENT_ARB:
    case WGL_SHARE_DEPTH_ARB:
    case WGL_SHARE_STENCIL_ARB:
    case WGL_SHARE_ACCUM_ARB:
    case WGL_SUPPORT_GDI_ARB:
    case WGL_TRANSPARENT_RED_VALUE_ARB:
    case WGL_TRANSPARENT_GREEN_VALUE_ARB:
    case WGL_TRANSPARENT_BLUE_VALUE_ARB:
    case WGL_TRANSPARENT_ALPHA_VALUE_ARB:
    case WGL_TRANSPARENT_INDEX_VALUE_ARB: value = 0; return true;
    case WGL_ACCELERATION_ARB: value = f.slow ? WGL_NO_ACCELERATION_ARB : WGL_FULL_ACCELERATION_ARB; return true;
    case WGL_SWAP_METHOD_ARB: value = WGL_SWAP_UNDEFINED_ARB; return true;
    case WGL_DOUBLE_BUFFER_ARB: value = f.doubleBuffer; return true;
    case WGL_STEREO_ARB: value = f.stereo; return true;
    case WGL_PIXEL_TYPE_ARB: value = WGL_TYPE_RGBA_ARB; return true;
    case WGL_COLOR_BITS_ARB: value = f.colorBits; return true;
    case WGL_RED_BITS_ARB: value = f.redBits; return true;
    case WGL_RED_SHIFT_ARB: value = f.redShift; return true;
    case WGL_GREEN_BITS_ARB: value = f.greenBits; return true;
    case WGL_GREEN_SHIFT_ARB: value = f.greenShift; return true;
    case WGL_BLUE_BITS_ARB: value = f.blueBits; return true;
    case WGL_BLUE_SHIFT_ARB: value = f.blueShift; return true;
    case WGL_ALPHA_BITS_ARB: value = f.alphaBits; return true;
    case WGL_ALPHA_SHIFT_ARB: value = f.alphaShift; return true;
    case WGL_ACCUM_BITS_ARB: value = f.accumBits(); return true;
    case WGL_ACCUM_RED_BITS_ARB: value = f.accumRedBits; return true;
    case WGL_ACCUM_GREEN_BITS_ARB: value = f.accumGreenBits; return true;
    case WGL_ACCUM_BLUE_BITS_ARB: value = f.accumBlueBits; return true;
    case WGL_ACCUM_ALPHA_BITS_ARB: value = f.accumAlphaBits; return true;
    case WGL_DEPTH_BITS_ARB: value = f.depthBits; return true;
    case WGL_STENCIL_BITS_ARB: value = f.stencilBits; return true;
    case WGL_AUX_BUFFERS_ARB: value = f.auxBuffers; return true;
    default: return false;
    }
}

// Each format must satisfy all pairs to be ranked. With a null or empty attribute list every
// format matches with excess 0 and the list order is kept. When false is returned, chosen has not
// been touched.
bool chooseMatchingFormats(const std::vector<PixelFormatInfo>& formats, const int* attributes,
                           std::vector<int>& chosen) {
    std::vector<std::pair<long, int>> ranked; // (excess bits, format)
    for (int format = 1; format <= static_cast<int>(formats.size()); ++format) {
        bool matches = true;
        long excess = 0;
        for (const int* a = attributes; a && a[0]; a += 2) {
            int have = 0;
            // The format count is refused as a criterion because it says nothing about a single
            // format. The format number is always in range here, so a false from formatAttribute()
            // means an unknown attribute.
            if (a[0] == WGL_NUMBER_PIXEL_FORMATS_ARB || !formatAttribute(formats, format, a[0], have)) return false;
            if (isMinimumAttribute(a[0])) {
                matches = matches && have >= a[1];
                // May go negative when the format falls short, but such a format has already
                // failed the match and its excess is never used.
                excess += have - a[1];
            } else {
                matches = matches && have == a[1];
            }
        }
        if (matches) ranked.emplace_back(excess, format);
    }
    // Least surplus first: for a minimum depth of 16, a 16-bit format (excess 0) comes before a
    // 24-bit one (excess 8). The sort must be stable to keep GLX's order among equals.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    chosen.clear();
    for (const auto& r : ranked) chosen.push_back(r.second);
    return true;
}

PIXELFORMATDESCRIPTOR describeFormat(const PixelFormatInfo& f) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd.nVersion = 1;
    pfd.dwFlags =
        PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (f.doubleBuffer ? PFD_DOUBLEBUFFER : 0) | (f.stereo ? PFD_STEREO : 0);
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = static_cast<BYTE>(f.colorBits);
    pfd.cRedBits = static_cast<BYTE>(f.redBits);
    pfd.cRedShift = static_cast<BYTE>(f.redShift);
    pfd.cGreenBits = static_cast<BYTE>(f.greenBits);
    pfd.cGreenShift = static_cast<BYTE>(f.greenShift);
    pfd.cBlueBits = static_cast<BYTE>(f.blueBits);
    pfd.cBlueShift = static_cast<BYTE>(f.blueShift);
    pfd.cAlphaBits = static_cast<BYTE>(f.alphaBits);
    pfd.cAlphaShift = static_cast<BYTE>(f.alphaShift);
    pfd.cAccumBits = static_cast<BYTE>(f.accumBits());
    pfd.cAccumRedBits = static_cast<BYTE>(f.accumRedBits);
    pfd.cAccumGreenBits = static_cast<BYTE>(f.accumGreenBits);
    pfd.cAccumBlueBits = static_cast<BYTE>(f.accumBlueBits);
    pfd.cAccumAlphaBits = static_cast<BYTE>(f.accumAlphaBits);
    pfd.cDepthBits = static_cast<BYTE>(f.depthBits);
    pfd.cStencilBits = static_cast<BYTE>(f.stencilBits);
    pfd.cAuxBuffers = static_cast<BYTE>(f.auxBuffers);
    return pfd;
}

int choosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR* pfd) {
    if (!pfd) return failWith(ERROR_INVALID_PARAMETER, "The parameter is incorrect."), 0;
    std::vector<PixelFormatInfo> formats = pixelFormats();
    if (formats.empty()) return failWith(ERROR_INVALID_PIXEL_FORMAT, noFormatsText), 0;
    return chooseClosestFormat(formats, *pfd);
}

int describePixelFormat(HDC, int format, UINT size, PIXELFORMATDESCRIPTOR* pfd) {
    std::vector<PixelFormatInfo> formats = pixelFormats();
    if (formats.empty()) return failWith(ERROR_INVALID_PIXEL_FORMAT, noFormatsText), 0;
    // A null descriptor asks just for the number of formats, so neither format nor size is checked
    // then.
    if (pfd) {
        if (format < 1 || format > static_cast<int>(formats.size()))
            return failWith(ERROR_INVALID_PIXEL_FORMAT, invalidFormatText), 0;
        if (size < sizeof(PIXELFORMATDESCRIPTOR))
            return failWith(ERROR_INVALID_PARAMETER, "The parameter is incorrect."), 0;
        *pfd = describeFormat(formats[format - 1]);
    }
    return static_cast<int>(formats.size());
}

BOOL setPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
    if (!hdc || !hdc->window) return failWith(ERROR_INVALID_PARAMETER, "The parameter is incorrect.");
    if (!isWindow(hdc->window)) return failWith(ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.");
    glx::FBConfig config = pixelFormatConfig(format);
    // The lookup gives null both for a number out of range and for an empty list; loaded() serves
    // to pick the message.
    if (!config) return failWith(ERROR_INVALID_PIXEL_FORMAT, glx::loaded() ? invalidFormatText : noFormatsText);
    // Formats count from 1, so a nonzero value means one was already set. Setting the same one
    // again succeeds without touching the window; a different one is refused.
    if (hdc->pixelFormat)
        return hdc->pixelFormat == format ? 1 : failWith(ERROR_INVALID_PIXEL_FORMAT, invalidFormatText);
    auto* visual = static_cast<XVisualInfo*>(glx::entryPoints().GetVisualFromFBConfig(glx::display(), config));
    if (!visual) return failWith(ERROR_INVALID_PIXEL_FORMAT, invalidFormatText);
    bool applied = setWindowVisual(hdc->window, visual->visual, visual->depth);
    XFree(visual);
    // The number is stored only once the window has taken the visual, so after a failure the
    // context still counts as having no format and the call can be repeated.
    if (!applied) return false;
    hdc->pixelFormat = format;
    return 1;
}

BOOL wglChoosePixelFormatARB(HDC, const int* intAttributes, const float* floatAttributes, UINT maxFormats, int* formats,
                             UINT* numFormats) {
    // With maxFormats 0 the output array may be null, as nothing is copied into it.
    if (!numFormats || (maxFormats && !formats))
        return failWith(ERROR_INVALID_PARAMETER, "The parameter is incorrect.");
    std::vector<int> attributes;
    for (const int* a = intAttributes; a && a[0]; a += 2) attributes.insert(attributes.end(), {a[0], a[1]});
    // Float pairs are truncated to integers and appended to the integer ones, so 24.0 is compared
    // as 24 and both lists must be met together.
    for (const float* a = floatAttributes; a && a[0] != 0.0f; a += 2)
        attributes.insert(attributes.end(), {static_cast<int>(a[0]), static_cast<int>(a[1])});
    // Restores the terminator that chooseMatchingFormats() stops at; neither loop above copies it.
    attributes.push_back(0);
    std::vector<int> chosen;
    if (!chooseMatchingFormats(pixelFormats(), attributes.data(), chosen))
        return failWith(ERROR_INVALID_PARAMETER, "The parameter is incorrect.");
    // Matches beyond maxFormats are dropped from the end, so the caller receives the best ones,
    // and the reported number is that of the formats written.
    UINT count = std::min<UINT>(maxFormats, static_cast<UINT>(chosen.size()));
    std::copy_n(chosen.begin(), count, formats);
    *numFormats = count;
    return 1;
}

BOOL wglGetPixelFormatAttribivARB(HDC, int format, int layer, UINT count, const int* attributes, int* values) {
    if (layer != 0 || (count && (!attributes || !values)))
        return failWith(ERROR_INVALID_PARAMETER, "The parameter is incorrect.");
    // Read once, so that all the attributes are answered from the same list. A failure part way
    // leaves the values before it already written.
    std::vector<PixelFormatInfo> formats = pixelFormats();
    for (UINT i = 0; i < count; ++i)
        if (!formatAttribute(formats, format, attributes[i], values[i]))
            return failWith(ERROR_INVALID_PIXEL_FORMAT, invalidFormatText);
    return 1;
}

BOOL wglGetPixelFormatAttribfvARB(HDC hdc, int format, int layer, UINT count, const int* attributes, float* values) {
    // The integers go to a temporary array first, so the caller's floats are written only after
    // every attribute has been answered.
    std::vector<int> ints(count);
    if (!wglGetPixelFormatAttribivARB(hdc, format, layer, count, attributes, ints.data())) return 0;
    for (UINT i = 0; i < count; ++i) values[i] = static_cast<float>(ints[i]);
    return 1;
}

} // namespace win32
