#pragma once
// The one X connection of the process, opened on first use from DISPLAY,
// and the last-error bookkeeping that GetLastError/FormatMessageA report.

#include "platform/win32/Types.hpp"

#include <string>

struct _XDisplay; // Xlib's Display

namespace win32 {

// The connection, opened on first use (with detectable auto-repeat, so a
// held key repeats as presses only); null when no X server can be reached,
// with the last error set.
_XDisplay* xDisplay();
int xScreen();
// Counts the connections opened so far: what was read from the server on
// one connection is stale on the next.
unsigned xConnectionNumber();
unsigned long xRootWindow();
// The event type of XKB's notifications on the connection; -1 without XKB.
int xkbEventType();
// Atoms of the window-manager protocol.
unsigned long wmProtocolsAtom();
unsigned long wmDeleteWindowAtom();
// Bits per pixel of images of the given depth on the connection; the depth
// itself where the server lists no format for it.
int bitsPerPixel(int depth);
// Bits per pixel of the screen's default depth; 0 without a connection.
int screenBitsPerPixel();
// Keeps the (already loaded) shared library at path mapped until the
// connection is closed; for libraries that hook into the connection.
void holdLibraryWhileConnected(const std::string& path);
// Closes the connection, then lets the libraries held for it go; the next
// use opens a new connection.
void closeXDisplay();

// Sets the last error and the text FormatMessageA gives for its code.
void setLastError(DWORD code, const std::string& text);
DWORD lastError();
void setLastErrorCode(DWORD code);
// The text for an error code; empty when none is known.
std::string errorText(DWORD code);

} // namespace win32
