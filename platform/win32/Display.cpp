/*
 * Owns the X connection together with the values read from it, and separately the last error code
 * with one text per code. The screen, root window and atom getters go through xDisplay(), so
 * merely asking can open the connection; they fall back to 0 when that fails. Closing resets the
 * connection record, while the connection count and the error texts carry on.
 */
#include "platform/win32/Display.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace win32 {
namespace {

struct Connection {
    ::Display* display = nullptr;
    Atom wmProtocols = 0;
    Atom wmDeleteWindow = 0;
    std::map<std::string, void*> heldLibraries; // path -> extra dlopen handle
    int xkbEventType = -1;
};

Connection connection;
unsigned connectionsOpened = 0;
DWORD lastErrorCode = ERROR_SUCCESS;
std::map<DWORD, std::string> errorTexts;

// X errors arrive asynchronously; each becomes the last error with the
// server's own text.
int onXError(::Display* display, XErrorEvent* error) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text - 1);
    // Adding the X error code to the base gives each kind of X error its own entry in errorTexts;
    // a later error of the same kind replaces the text.
    setLastError(ERROR_X_PROTOCOL + error->error_code,
                 std::string(text) + " (X request " + std::to_string(error->request_code) + ")");
    return 0;
}

} // namespace

_XDisplay* xDisplay() {
    if (connection.display) return connection.display;
    static std::once_flag errorHandlerSet;
    // The handler is process-wide, so it is installed once, ahead of the first connection. Xlib's
    // default handler would end the process on a protocol error.
    std::call_once(errorHandlerSet, [] { XSetErrorHandler(onXError); });
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) {
        setLastError(ERROR_NO_DISPLAY, "cannot open the X display (is DISPLAY set?)");
        return nullptr;
    }
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    // Layout changes (setxkbmap, a desktop's layout switch) are reported.
    int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(display, &opcode, &connection.xkbEventType, &errorBase, &major, &minor)) {
        constexpr unsigned long changes = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(display, XkbUseCoreKbd, changes, changes);
    }
    connection.display = display;
    ++connectionsOpened;
    connection.wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    connection.wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    return display;
}

unsigned xConnectionNumber() { return connectionsOpened; }

int xScreen() { return xDisplay() ? DefaultScreen(connection.display) : 0; }

unsigned long xRootWindow() {
    return xDisplay() ? RootWindow(connection.display, DefaultScreen(connection.display)) : 0;
}

int xkbEventType() { return xDisplay() ? connection.xkbEventType : -1; }

unsigned long wmProtocolsAtom() { return xDisplay() ? connection.wmProtocols : 0; }
unsigned long wmDeleteWindowAtom() { return xDisplay() ? connection.wmDeleteWindow : 0; }

int bitsPerPixel(int depth) {
    int bits = depth;
    int count = 0;
    // Without a connection or a list, count stays 0 and the loop is skipped. The lookup matters
    // because pixels may be padded: depth 24 is commonly stored in 32 bits.
    XPixmapFormatValues* formats = xDisplay() ? XListPixmapFormats(connection.display, &count) : nullptr;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    if (formats) XFree(formats);
    return bits;
}

int screenBitsPerPixel() {
    return xDisplay() ? bitsPerPixel(DefaultDepth(connection.display, DefaultScreen(connection.display))) : 0;
}

void holdLibraryWhileConnected(const std::string& path) {
    if (!connection.display || connection.heldLibraries.count(path)) return;
    // RTLD_NOLOAD never loads anything: it only adds a reference to a library that is already
    // mapped. Each path is held once, to match the single dlclose() in closeXDisplay().
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) connection.heldLibraries[path] = handle;
}

void closeXDisplay() {
    // The libraries' close-display hooks run inside XCloseDisplay.
    if (connection.display) XCloseDisplay(connection.display);
    // Released only after the close, since an earlier dlclose() could unmap hooks that
    // XCloseDisplay() still has to call.
    for (auto& [path, handle] : connection.heldLibraries) dlclose(handle);
    // Drops the old atoms and handles and puts the XKB event type back to -1.
    connection = {};
}

void setLastError(DWORD code, const std::string& text) {
    lastErrorCode = code;
    errorTexts[code] = text;
}

DWORD lastError() { return lastErrorCode; }
// Changes the code alone, so a text recorded earlier for that code is still what errorText()
// returns.
void setLastErrorCode(DWORD code) { lastErrorCode = code; }

std::string errorText(DWORD code) {
    auto it = errorTexts.find(code);
    return it == errorTexts.end() ? std::string() : it->second;
}

} // namespace win32
