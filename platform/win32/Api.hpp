#pragma once
// The Win32 window, message, keyboard and GDI services as one replaceable
// table. The free functions with the Win32 names call the current table:
// by default the one over Xlib (and GLX for the pixel formats), while unit
// tests install a fake with setApi() to drive every path without a display.

#include "platform/win32/Types.hpp"

namespace win32 {

class Api {
public:
    virtual ~Api() = default;

    // Windows, classes and messages.
    virtual ATOM RegisterClassExA(const WNDCLASSEXA* wc) = 0;
    virtual BOOL UnregisterClassA(const char* name, HINSTANCE instance) = 0;
    virtual HMODULE GetModuleHandleA(const char* name) = 0;
    virtual HCURSOR LoadCursorA(HINSTANCE instance, std::uintptr_t id) = 0;
    virtual HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                                 int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) = 0;
    virtual BOOL DestroyWindow(HWND hwnd) = 0;
    virtual LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual LONG_PTR GetWindowLongA(HWND hwnd, int index) = 0;
    virtual LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) = 0;
    virtual BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) = 0;
    virtual BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) = 0;
    virtual BOOL ShowWindow(HWND hwnd, int cmd) = 0;
    virtual BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) = 0;
    virtual BOOL SetWindowTextA(HWND hwnd, const char* text) = 0;
    virtual BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) = 0;
    virtual LRESULT DispatchMessageA(const MSG* msg) = 0;
    virtual BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) = 0;

    // Pointer.
    virtual int ShowCursor(BOOL show) = 0;
    virtual HWND SetCapture(HWND hwnd) = 0;
    virtual BOOL ReleaseCapture() = 0;
    virtual BOOL GetClientRect(HWND hwnd, RECT* rect) = 0;
    virtual BOOL ClientToScreen(HWND hwnd, POINT* point) = 0;
    virtual BOOL GetCursorPos(POINT* point) = 0;
    virtual BOOL SetCursorPos(int x, int y) = 0;

    // Errors.
    virtual DWORD GetLastError() = 0;
    virtual void SetLastError(DWORD code) = 0;
    virtual DWORD FormatMessageA(DWORD flags, const void* source, DWORD code, DWORD language, char* buffer, DWORD size,
                                 void* args) = 0;

    // Keyboard.
    virtual BOOL GetKeyboardState(BYTE* state) = 0;
    virtual UINT MapVirtualKeyA(UINT code, UINT mapType) = 0;
    virtual char* CharLowerA(char* text) = 0;
    virtual HKL GetKeyboardLayout(DWORD thread) = 0;
    virtual int ToUnicodeEx(UINT vk, UINT scanCode, const BYTE* state, char16_t* buffer, int size, UINT flags,
                            HKL layout) = 0;

    // Device contexts and pixel formats.
    virtual HDC GetDC(HWND hwnd) = 0;
    virtual int ReleaseDC(HWND hwnd, HDC hdc) = 0;
    virtual int GetDeviceCaps(HDC hdc, int index) = 0;
    virtual BOOL SwapBuffers(HDC hdc) = 0;
    virtual int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) = 0;
    virtual BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd) = 0;
    virtual int DescribePixelFormat(HDC hdc, int format, UINT size, PIXELFORMATDESCRIPTOR* pfd) = 0;
};

// The table in use; the Xlib one until setApi() installs another.
Api& api();
// Installs a table (null: back to the Xlib one) and returns the previous one.
Api* setApi(Api* table);
// The Xlib-backed table.
Api& nativeApi();

inline ATOM RegisterClassExA(const WNDCLASSEXA* wc) { return api().RegisterClassExA(wc); }
inline BOOL UnregisterClassA(const char* name, HINSTANCE instance) { return api().UnregisterClassA(name, instance); }
inline HMODULE GetModuleHandleA(const char* name) { return api().GetModuleHandleA(name); }
inline HCURSOR LoadCursorA(HINSTANCE instance, std::uintptr_t id) { return api().LoadCursorA(instance, id); }
inline HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    return api().CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu, instance, param);
}
inline BOOL DestroyWindow(HWND hwnd) { return api().DestroyWindow(hwnd); }
inline LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return api().DefWindowProcA(hwnd, msg, wParam, lParam);
}
inline LONG_PTR GetWindowLongA(HWND hwnd, int index) { return api().GetWindowLongA(hwnd, index); }
inline LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) {
    return api().SetWindowLongA(hwnd, index, value);
}
inline BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    return api().AdjustWindowRectEx(rect, style, menu, exStyle);
}
inline BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    return api().SetWindowPos(hwnd, after, x, y, cx, cy, flags);
}
inline BOOL ShowWindow(HWND hwnd, int cmd) { return api().ShowWindow(hwnd, cmd); }
inline BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return api().MoveWindow(hwnd, x, y, width, height, repaint);
}
inline BOOL SetWindowTextA(HWND hwnd, const char* text) { return api().SetWindowTextA(hwnd, text); }
inline BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
    return api().PeekMessageA(msg, hwnd, min, max, remove);
}
inline LRESULT DispatchMessageA(const MSG* msg) { return api().DispatchMessageA(msg); }
inline BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return api().PostMessageA(hwnd, msg, wParam, lParam);
}
inline LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) { return api().ChangeDisplaySettingsA(mode, flags); }
inline int ShowCursor(BOOL show) { return api().ShowCursor(show); }
inline HWND SetCapture(HWND hwnd) { return api().SetCapture(hwnd); }
inline BOOL ReleaseCapture() { return api().ReleaseCapture(); }
inline BOOL GetClientRect(HWND hwnd, RECT* rect) { return api().GetClientRect(hwnd, rect); }
inline BOOL ClientToScreen(HWND hwnd, POINT* point) { return api().ClientToScreen(hwnd, point); }
inline BOOL GetCursorPos(POINT* point) { return api().GetCursorPos(point); }
inline BOOL SetCursorPos(int x, int y) { return api().SetCursorPos(x, y); }
inline DWORD GetLastError() { return api().GetLastError(); }
inline void SetLastError(DWORD code) { api().SetLastError(code); }
inline DWORD FormatMessageA(DWORD flags, const void* source, DWORD code, DWORD language, char* buffer, DWORD size,
                            void* args) {
    return api().FormatMessageA(flags, source, code, language, buffer, size, args);
}
inline BOOL GetKeyboardState(BYTE* state) { return api().GetKeyboardState(state); }
inline UINT MapVirtualKeyA(UINT code, UINT mapType) { return api().MapVirtualKeyA(code, mapType); }
inline char* CharLowerA(char* text) { return api().CharLowerA(text); }
inline HKL GetKeyboardLayout(DWORD thread) { return api().GetKeyboardLayout(thread); }
inline int ToUnicodeEx(UINT vk, UINT scanCode, const BYTE* state, char16_t* buffer, int size, UINT flags, HKL layout) {
    return api().ToUnicodeEx(vk, scanCode, state, buffer, size, flags, layout);
}
inline HDC GetDC(HWND hwnd) { return api().GetDC(hwnd); }
inline int ReleaseDC(HWND hwnd, HDC hdc) { return api().ReleaseDC(hwnd, hdc); }
inline int GetDeviceCaps(HDC hdc, int index) { return api().GetDeviceCaps(hdc, index); }
inline BOOL SwapBuffers(HDC hdc) { return api().SwapBuffers(hdc); }
inline int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) { return api().ChoosePixelFormat(hdc, pfd); }
inline BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd) {
    return api().SetPixelFormat(hdc, format, pfd);
}
inline int DescribePixelFormat(HDC hdc, int format, UINT size, PIXELFORMATDESCRIPTOR* pfd) {
    return api().DescribePixelFormat(hdc, format, size, pfd);
}

} // namespace win32
