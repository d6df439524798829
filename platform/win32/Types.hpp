/*
 * Gives the rest of the layer its Win32 vocabulary; nothing here keeps state or calls the system.
 * Messages travel as MSG records whose two parameters pack smaller values, so the word helpers at
 * the end work as pairs: MAKELPARAM puts two 16-bit halves together, and LOWORD, HIWORD and their
 * signed forms take them apart. The two records with asserted sizes have fixed layouts, so their
 * members may not be reordered or widened. The remaining constants are the numbers that callers
 * compare, mask or combine.
 */
#pragma once
// The Win32 types, records and constants that the window, GL context and
// input code works with. Handles are pointers to records of this layer; the
// message parameters are pointer-sized so a pointer fits in lParam.

#include <cstdint>

namespace win32 {

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ATOM = std::uint16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;

struct WindowRecord;    // Hwnd.hpp
struct DeviceContext;   // Hwnd.hpp
struct GLContextRecord; // the WGL side defines it
// The tags only keep handle types apart: an HICON passed where an HCURSOR is expected does not
// compile. HINSTANCE and HMODULE share one tag, so a module handle can be used as an instance
// handle.
struct InstanceTag;
struct MenuTag;
struct IconTag;
struct CursorTag;
struct BrushTag;
struct LayoutTag;

using HWND = WindowRecord*;
using HDC = DeviceContext*;
using HGLRC = GLContextRecord*;
using HINSTANCE = InstanceTag*;
using HMODULE = InstanceTag*;
using HMENU = MenuTag*;
using HICON = IconTag*;
using HCURSOR = CursorTag*;
using HBRUSH = BrushTag*;
using HKL = LayoutTag*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

// Right and bottom lie just outside the area, so width is right minus left: GetClientRect gives 0,
// 0, 800, 600 for an 800 by 600 window.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

// User32.cpp builds this record with designated initialisers, which must follow the order of
// declaration, so reordering the members breaks that code.
struct MSG {
    // Null for a message posted to no window; DispatchMessageA drops such a message.
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt{};
    // The X modifier and lock state when the event arrived; the keyboard
    // state is brought up to date from it when a key message is removed.
    UINT xState = 0;
};

struct WNDCLASSEXA {
    // Must be set to sizeof(WNDCLASSEXA) before registration; RegisterClassExA refuses other
    // values, including this default of 0.
    UINT cbSize = 0;
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
    HICON hIconSm = nullptr;
};

// WM_CREATE carries a pointer to this record in lParam. CreateWindowExA keeps the record on its
// stack, so a window procedure must copy what it wants to keep. Here cy comes before cx and y
// before x, which matters to anyone filling it by position.
struct CREATESTRUCTA {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// 40 bytes, as the pixel-format calls expect it.
struct PIXELFORMATDESCRIPTOR {
    // These members have no default values, unlike those of the records above, so a local
    // descriptor must be zeroed before single fields are set.
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
// Two WORDs (4), one DWORD (4), twenty BYTEs (20) and three DWORDs (12) make 40 without padding.
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

// 156 bytes, the display-mode record of ChangeDisplaySettingsA.
struct DEVMODEA {
    char dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    // A mask of DM_ flags naming the members that count. ChangeDisplaySettingsA ignores a width,
    // height or depth whose flag is not set here.
    DWORD dmFields;
    LONG dmPosition[4]; // position / orientation union
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    char dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
// The members add up without padding: 104 bytes up to and including dmLogPixels, then thirteen
// DWORDs (52).
static_assert(sizeof(DEVMODEA) == 156);

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM SIZE_MAXSHOW = 3;
constexpr WPARAM SIZE_MAXHIDE = 4;

// WM_SYSCOMMAND requests.
constexpr WPARAM SC_CLOSE = 0xF060;
// The low four bits of wParam are not part of the request, so mask with 0xFFF0 before comparing,
// as DefWindowProcA does.
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_MONITORPOWER = 0xF170;

// Mouse key-state flags of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
// One wheel notch. It travels in the high word of wParam, where -120 is stored as 0xFF88, so it
// must be read back with signedHiWord.
constexpr int WHEEL_DELTA = 120;

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// Two bits, so a test for a caption has to compare the masked style with the whole value, not just
// with zero.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_OWNDC = 0x0020;

// The smallest int, which cannot be mistaken for a real coordinate; CreateWindowExA turns it into
// 0 for x and y.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);
constexpr int GWL_STYLE = -16;
constexpr int GWL_USERDATA = -21;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;

// Zero, so it cannot be tested as a flag: code checks for PM_REMOVE instead.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Cursor resource id of the standard arrow.
constexpr std::uintptr_t IDC_ARROW = 32512;

// GetDeviceCaps indices.
constexpr int BITSPIXEL = 12;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;

// Pixel-format descriptor values.
constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr BYTE PFD_TYPE_RGBA = 0;

// Display settings.
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD CDS_FULLSCREEN = 0x00000004;
constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;

// FormatMessageA flags.
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// MapVirtualKeyA kinds.
constexpr UINT MAPVK_VK_TO_VSC = 0;
constexpr UINT MAPVK_VSC_TO_VK = 1;
constexpr UINT MAPVK_VK_TO_CHAR = 2;

// Error codes this layer reports through GetLastError.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;
// This code and the next have bit 29 set, which Win32 reserves for application-defined errors, so
// they cannot clash with system codes. X error 3, for example, becomes 0x20000103.
constexpr DWORD ERROR_NO_DISPLAY = 0x20000001; // the X display could not be opened
constexpr DWORD ERROR_X_PROTOCOL = 0x20000100; // + the X error code

// Virtual keys.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
// Letters and digits need no constants: their key codes are the ASCII codes of '0' to '9' and 'A'
// to 'Z'.
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_APPS = 0x5D;
// The keypad digits are consecutive, so digit 7 is VK_NUMPAD0 + 7 = 0x67.
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_NUMPAD9 = 0x69;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SEPARATOR = 0x6C;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
// Function keys are consecutive too: F10 is 0x70 + 9 = 0x79 and F24 is 0x70 + 23 = 0x87.
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F15 = 0x7E;
constexpr UINT VK_F24 = 0x87;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;
constexpr UINT VK_LMENU = 0xA4;
constexpr UINT VK_RMENU = 0xA5;
constexpr UINT VK_OEM_1 = 0xBA;      // ;
constexpr UINT VK_OEM_PLUS = 0xBB;   // =
constexpr UINT VK_OEM_COMMA = 0xBC;  // ,
constexpr UINT VK_OEM_MINUS = 0xBD;  // -
constexpr UINT VK_OEM_PERIOD = 0xBE; // .
constexpr UINT VK_OEM_2 = 0xBF;      // /
constexpr UINT VK_OEM_3 = 0xC0;      // `
constexpr UINT VK_OEM_4 = 0xDB;      // [
constexpr UINT VK_OEM_5 = 0xDC;      // backslash
constexpr UINT VK_OEM_6 = 0xDD;      // ]
constexpr UINT VK_OEM_7 = 0xDE;      // '
constexpr UINT VK_OEM_102 = 0xE2;    // < > on ISO keyboards

// Bits of a key message's lParam.
constexpr LPARAM KF_EXTENDED_BIT = 0x01000000;  // bit 24
// Set on a repeated press and also on a release, so on its own it does not mean auto-repeat.
constexpr LPARAM KF_PREVIOUS_DOWN = 0x40000000; // bit 30
// Where LPARAM has 64 bits this value is positive, so test the bit with & and not by the sign of
// lParam.
constexpr LPARAM KF_TRANSITION_UP = 0x80000000; // bit 31

inline constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// The signed halves of a word: pointer coordinates, wheel deltas.
inline constexpr std::int32_t signedLoWord(std::uintptr_t v) { return static_cast<std::int16_t>(LOWORD(v)); }
// The step through a 16-bit signed type restores the sign: 0xFF880000 has the high word 0xFF88,
// which becomes -120.
inline constexpr std::int32_t signedHiWord(std::uintptr_t v) { return static_cast<std::int16_t>(HIWORD(v)); }
// Masking lo keeps a negative value from filling the high half, and the 32-bit unsigned step keeps
// upper bits of a wider LPARAM zero. For (-5, 10) the result is 0x000AFFFB, from which
// signedLoWord gives -5 again. Values outside -32768 to 32767 do not survive the trip.
inline constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}

} // namespace win32
