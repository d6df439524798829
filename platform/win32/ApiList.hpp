#pragma once
// The one list of the Win32 window, message, keyboard, GDI and pixel-format
// services behind the replaceable table. It generates the table's pure
// virtual methods and the free forwarders (Api.hpp), the Xlib table's
// declarations (NativeApi.hpp) and the test fake's declarations.

#include "platform/win32/Types.hpp"

// ZQ_WIN32_SERVICES(F): F(result, name, (parameters), argument names...).
// Types are written with their namespace so the list expands anywhere.
// clang-format off
#define ZQ_WIN32_SERVICES(F) \
    /* windows, classes and messages */ \
    F(win32::ATOM, RegisterClassExA, (const win32::WNDCLASSEXA* wc), wc) \
    F(win32::BOOL, UnregisterClassA, (const char* name, win32::HINSTANCE instance), name, instance) \
    F(win32::HMODULE, GetModuleHandleA, (const char* name), name) \
    F(win32::HCURSOR, LoadCursorA, (win32::HINSTANCE instance, std::uintptr_t id), instance, id) \
    F(win32::HWND, CreateWindowExA, (win32::DWORD exStyle, const char* className, const char* title, win32::DWORD style, int x, int y, int width, int height, win32::HWND parent, win32::HMENU menu, win32::HINSTANCE instance, void* param), exStyle, className, title, style, x, y, width, height, parent, menu, instance, param) \
    F(win32::BOOL, DestroyWindow, (win32::HWND hwnd), hwnd) \
    F(win32::LRESULT, DefWindowProcA, (win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam), hwnd, msg, wParam, lParam) \
    F(win32::LONG_PTR, GetWindowLongA, (win32::HWND hwnd, int index), hwnd, index) \
    F(win32::LONG_PTR, SetWindowLongA, (win32::HWND hwnd, int index, win32::LONG_PTR value), hwnd, index, value) \
    F(win32::BOOL, AdjustWindowRectEx, (win32::RECT* rect, win32::DWORD style, win32::BOOL menu, win32::DWORD exStyle), rect, style, menu, exStyle) \
    F(win32::BOOL, SetWindowPos, (win32::HWND hwnd, win32::HWND after, int x, int y, int cx, int cy, win32::UINT flags), hwnd, after, x, y, cx, cy, flags) \
    F(win32::BOOL, ShowWindow, (win32::HWND hwnd, int cmd), hwnd, cmd) \
    F(win32::BOOL, MoveWindow, (win32::HWND hwnd, int x, int y, int width, int height, win32::BOOL repaint), hwnd, x, y, width, height, repaint) \
    F(win32::BOOL, SetWindowTextA, (win32::HWND hwnd, const char* text), hwnd, text) \
    F(win32::BOOL, PeekMessageA, (win32::MSG* msg, win32::HWND hwnd, win32::UINT min, win32::UINT max, win32::UINT remove), msg, hwnd, min, max, remove) \
    F(win32::LRESULT, DispatchMessageA, (const win32::MSG* msg), msg) \
    F(win32::BOOL, PostMessageA, (win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam), hwnd, msg, wParam, lParam) \
    F(win32::LONG, ChangeDisplaySettingsA, (win32::DEVMODEA* mode, win32::DWORD flags), mode, flags) \
    /* pointer */ \
    F(int, ShowCursor, (win32::BOOL show), show) \
    F(win32::HWND, SetCapture, (win32::HWND hwnd), hwnd) \
    F(win32::BOOL, ReleaseCapture, ()) \
    F(win32::BOOL, GetClientRect, (win32::HWND hwnd, win32::RECT* rect), hwnd, rect) \
    F(win32::BOOL, ClientToScreen, (win32::HWND hwnd, win32::POINT* point), hwnd, point) \
    F(win32::BOOL, GetCursorPos, (win32::POINT* point), point) \
    F(win32::BOOL, SetCursorPos, (int x, int y), x, y) \
    /* errors */ \
    F(win32::DWORD, GetLastError, ()) \
    F(void, SetLastError, (win32::DWORD code), code) \
    F(win32::DWORD, FormatMessageA, (win32::DWORD flags, const void* source, win32::DWORD code, win32::DWORD language, char* buffer, win32::DWORD size, void* args), flags, source, code, language, buffer, size, args) \
    /* keyboard */ \
    F(win32::BOOL, GetKeyboardState, (win32::BYTE* state), state) \
    F(win32::UINT, MapVirtualKeyA, (win32::UINT code, win32::UINT mapType), code, mapType) \
    F(char*, CharLowerA, (char* text), text) \
    F(win32::HKL, GetKeyboardLayout, (win32::DWORD thread), thread) \
    F(int, ToUnicodeEx, (win32::UINT vk, win32::UINT scanCode, const win32::BYTE* state, char16_t* buffer, int size, win32::UINT flags, win32::HKL layout), vk, scanCode, state, buffer, size, flags, layout) \
    /* device contexts and pixel formats */ \
    F(win32::HDC, GetDC, (win32::HWND hwnd), hwnd) \
    F(int, ReleaseDC, (win32::HWND hwnd, win32::HDC hdc), hwnd, hdc) \
    F(int, GetDeviceCaps, (win32::HDC hdc, int index), hdc, index) \
    F(win32::BOOL, SwapBuffers, (win32::HDC hdc), hdc) \
    F(int, ChoosePixelFormat, (win32::HDC hdc, const win32::PIXELFORMATDESCRIPTOR* pfd), hdc, pfd) \
    F(win32::BOOL, SetPixelFormat, (win32::HDC hdc, int format, const win32::PIXELFORMATDESCRIPTOR* pfd), hdc, format, pfd) \
    F(int, DescribePixelFormat, (win32::HDC hdc, int format, win32::UINT size, win32::PIXELFORMATDESCRIPTOR* pfd), hdc, format, size, pfd)
// clang-format on

// Declares one service as an overriding method (for the tables that
// implement the list).
#define ZQ_WIN32_DECLARE_OVERRIDE(result, name, params, ...) result name params override;
