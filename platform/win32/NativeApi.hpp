#pragma once
// The Xlib-backed table of the Win32 services (User32.cpp, Keyboard.cpp,
// Gdi.cpp), and the keyboard bookkeeping the message queue shares.

#include "platform/win32/Api.hpp"

namespace win32 {

class NativeApi final : public Api {
public:
    ATOM RegisterClassExA(const WNDCLASSEXA* wc) override;
    BOOL UnregisterClassA(const char* name, HINSTANCE instance) override;
    HMODULE GetModuleHandleA(const char* name) override;
    HCURSOR LoadCursorA(HINSTANCE instance, std::uintptr_t id) override;
    HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) override;
    BOOL DestroyWindow(HWND hwnd) override;
    LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    LONG_PTR GetWindowLongA(HWND hwnd, int index) override;
    LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) override;
    BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) override;
    BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) override;
    BOOL ShowWindow(HWND hwnd, int cmd) override;
    BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) override;
    BOOL SetWindowTextA(HWND hwnd, const char* text) override;
    BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) override;
    LRESULT DispatchMessageA(const MSG* msg) override;
    BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) override;
    int ShowCursor(BOOL show) override;
    HWND SetCapture(HWND hwnd) override;
    BOOL ReleaseCapture() override;
    BOOL GetClientRect(HWND hwnd, RECT* rect) override;
    BOOL ClientToScreen(HWND hwnd, POINT* point) override;
    BOOL GetCursorPos(POINT* point) override;
    BOOL SetCursorPos(int x, int y) override;
    DWORD GetLastError() override;
    void SetLastError(DWORD code) override;
    DWORD FormatMessageA(DWORD flags, const void* source, DWORD code, DWORD language, char* buffer, DWORD size,
                         void* args) override;
    BOOL GetKeyboardState(BYTE* state) override;
    UINT MapVirtualKeyA(UINT code, UINT mapType) override;
    char* CharLowerA(char* text) override;
    HKL GetKeyboardLayout(DWORD thread) override;
    int ToUnicodeEx(UINT vk, UINT scanCode, const BYTE* state, char16_t* buffer, int size, UINT flags,
                    HKL layout) override;
    HDC GetDC(HWND hwnd) override;
    int ReleaseDC(HWND hwnd, HDC hdc) override;
    int GetDeviceCaps(HDC hdc, int index) override;
    BOOL SwapBuffers(HDC hdc) override;
    int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) override;
    BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd) override;
    int DescribePixelFormat(HDC hdc, int format, UINT size, PIXELFORMATDESCRIPTOR* pfd) override;
};

namespace keyboard {

// The virtual key, scan code and extended flag of an X key code in the
// modifier state of its event.
struct KeyCode {
    UINT vk = 0;
    UINT scanCode = 0;
    bool extended = false;
};
KeyCode describe(unsigned xKeyCode, unsigned xState);

// Brings the keyboard state up to date with a key message being removed
// from the queue.
void noteKeyMessage(const MSG& msg);

// Marks every key up; the lock toggles stay.
void releaseAllKeys();

} // namespace keyboard
} // namespace win32
