#pragma once
// The GLX entry points that the WGL and pixel-format stand-ins are built on,
// resolved from the loaded OpenGL library (never linked), and the GLX
// constants they use. GLX objects are handled as opaque pointers.

#include <functional>

struct _XDisplay;

namespace win32::glx {

using FBConfig = void*;
using Context = void*;

struct EntryPoints {
    FBConfig* (*GetFBConfigs)(_XDisplay*, int screen, int* count) = nullptr;
    int (*GetFBConfigAttrib)(_XDisplay*, FBConfig, int attribute, int* value) = nullptr;
    // An XVisualInfo* to XFree, or null.
    void* (*GetVisualFromFBConfig)(_XDisplay*, FBConfig) = nullptr;
    Context (*CreateNewContext)(_XDisplay*, FBConfig, int renderType, Context share, int direct) = nullptr;
    void (*DestroyContext)(_XDisplay*, Context) = nullptr;
    int (*MakeContextCurrent)(_XDisplay*, unsigned long draw, unsigned long read, Context) = nullptr;
    void (*SwapBuffers)(_XDisplay*, unsigned long drawable) = nullptr;
};

// Looks a symbol up by name; raises when it is missing.
using Resolver = std::function<void*(const char* name)>;

// Resolves every entry point in declaration order; a missing one ends it
// with the resolver's error, the earlier ones stay set.
void load(const Resolver& resolve);
// Back to all null (the library they came from is being closed).
void clear();
// The X connection for GLX calls (null without one). GLX hooks itself into
// every connection it is used on, with handlers inside the OpenGL library,
// so the library the entry points came from is kept mapped for as long as
// that connection stays open, even when the loader releases it.
_XDisplay* display();
// Whether every entry point is set.
bool loaded();
const EntryPoints& entryPoints();

// GLX attribute names and values.
constexpr int AUX_BUFFERS = 7;
constexpr int DOUBLEBUFFER = 5;
constexpr int STEREO = 6;
constexpr int RED_SIZE = 8;
constexpr int GREEN_SIZE = 9;
constexpr int BLUE_SIZE = 10;
constexpr int ALPHA_SIZE = 11;
constexpr int DEPTH_SIZE = 12;
constexpr int STENCIL_SIZE = 13;
constexpr int ACCUM_RED_SIZE = 14;
constexpr int ACCUM_GREEN_SIZE = 15;
constexpr int ACCUM_BLUE_SIZE = 16;
constexpr int ACCUM_ALPHA_SIZE = 17;
constexpr int CONFIG_CAVEAT = 0x20;
constexpr int SLOW_CONFIG = 0x8001;
constexpr int DRAWABLE_TYPE = 0x8010;
constexpr int RENDER_TYPE = 0x8011;
constexpr int X_RENDERABLE = 0x8012;
constexpr int VISUAL_ID = 0x800B;
constexpr int WINDOW_BIT = 0x0001;
constexpr int RGBA_BIT = 0x0001;
constexpr int RGBA_TYPE = 0x8014;

} // namespace win32::glx
