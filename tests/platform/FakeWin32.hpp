#pragma once
// A scripted stand-in for the Win32 services: installed for its lifetime,
// it logs every call with its arguments, answers from fields the test sets,
// fails the calls named in `failing`, and runs window procedures the way
// the system does (WM_CREATE inside CreateWindowExA, messages through
// PeekMessageA/DispatchMessageA).

#include "platform/win32/Api.hpp"
#include "platform/win32/Hwnd.hpp"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zq::test {

class FakeWin32 : public win32::Api {
public:
    FakeWin32();
    ~FakeWin32() override;
    FakeWin32(const FakeWin32&) = delete;
    FakeWin32& operator=(const FakeWin32&) = delete;

    // Calls in order, e.g. "CreateWindowExA(0x40000, BrennWindow, t, 0x6ca0000, 0, 0, 640, 480)".
    std::vector<std::string> calls;
    // Only the calls whose names start with one of these prefixes.
    std::vector<std::string> callsNamed(std::initializer_list<const char*> names) const;
    // Names of calls that fail (return 0 / null / false).
    std::set<std::string> failing;

    // Answers.
    win32::DWORD lastError = 5;
    std::string errorMessage = "Access is denied.";
    int pixelFormat = 7;   // ChoosePixelFormat's result
    int bitsPerPixel = 32; // GetDeviceCaps(BITSPIXEL)
    win32::LONG displayChange = win32::DISP_CHANGE_SUCCESSFUL;
    win32::RECT clientRect{0, 0, 800, 600};
    win32::POINT clientOrigin{100, 50}; // ClientToScreen adds it
    win32::POINT cursor{0, 0};          // GetCursorPos; SetCursorPos moves it
    win32::BYTE keyState[256] = {};
    win32::UINT rightShiftScanCode = 0x36;
    std::map<win32::UINT, win32::UINT> vkChars; // MapVirtualKeyA(vk, MAPVK_VK_TO_CHAR)
    // ToUnicodeEx: the UTF-16 text for a virtual key (absent: 0 units; a
    // negative entry in deadKeys: a dead key).
    std::map<win32::UINT, std::u16string> vkText;
    std::set<win32::UINT> deadKeys;
    int cursorCount = 0;

    // State.
    win32::HWND capture = nullptr;
    std::deque<win32::MSG> queue;
    std::vector<win32::HWND> liveWindows() const;
    // Last arguments of interest.
    win32::PIXELFORMATDESCRIPTOR lastChosenDescriptor{};
    win32::DEVMODEA lastDisplayMode{};
    bool lastDisplayModeNull = false;
    std::vector<win32::BYTE> lastToUnicodeState;

    // Sends a message to a window through its class's procedure, as the
    // system would, and returns the procedure's result.
    win32::LRESULT send(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam);

    win32::ATOM RegisterClassExA(const win32::WNDCLASSEXA* wc) override;
    win32::BOOL UnregisterClassA(const char* name, win32::HINSTANCE instance) override;
    win32::HMODULE GetModuleHandleA(const char* name) override;
    win32::HCURSOR LoadCursorA(win32::HINSTANCE instance, std::uintptr_t id) override;
    win32::HWND CreateWindowExA(win32::DWORD exStyle, const char* className, const char* title, win32::DWORD style,
                                int x, int y, int width, int height, win32::HWND parent, win32::HMENU menu,
                                win32::HINSTANCE instance, void* param) override;
    win32::BOOL DestroyWindow(win32::HWND hwnd) override;
    win32::LRESULT DefWindowProcA(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam,
                                  win32::LPARAM lParam) override;
    win32::LONG_PTR GetWindowLongA(win32::HWND hwnd, int index) override;
    win32::LONG_PTR SetWindowLongA(win32::HWND hwnd, int index, win32::LONG_PTR value) override;
    win32::BOOL AdjustWindowRectEx(win32::RECT* rect, win32::DWORD style, win32::BOOL menu,
                                   win32::DWORD exStyle) override;
    win32::BOOL SetWindowPos(win32::HWND hwnd, win32::HWND after, int x, int y, int cx, int cy,
                             win32::UINT flags) override;
    win32::BOOL ShowWindow(win32::HWND hwnd, int cmd) override;
    win32::BOOL MoveWindow(win32::HWND hwnd, int x, int y, int width, int height, win32::BOOL repaint) override;
    win32::BOOL SetWindowTextA(win32::HWND hwnd, const char* text) override;
    win32::BOOL PeekMessageA(win32::MSG* msg, win32::HWND hwnd, win32::UINT min, win32::UINT max,
                             win32::UINT remove) override;
    win32::LRESULT DispatchMessageA(const win32::MSG* msg) override;
    win32::BOOL PostMessageA(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam, win32::LPARAM lParam) override;
    win32::LONG ChangeDisplaySettingsA(win32::DEVMODEA* mode, win32::DWORD flags) override;
    int ShowCursor(win32::BOOL show) override;
    win32::HWND SetCapture(win32::HWND hwnd) override;
    win32::BOOL ReleaseCapture() override;
    win32::BOOL GetClientRect(win32::HWND hwnd, win32::RECT* rect) override;
    win32::BOOL ClientToScreen(win32::HWND hwnd, win32::POINT* point) override;
    win32::BOOL GetCursorPos(win32::POINT* point) override;
    win32::BOOL SetCursorPos(int x, int y) override;
    win32::DWORD GetLastError() override;
    void SetLastError(win32::DWORD code) override;
    win32::DWORD FormatMessageA(win32::DWORD flags, const void* source, win32::DWORD code, win32::DWORD language,
                                char* buffer, win32::DWORD size, void* args) override;
    win32::BOOL GetKeyboardState(win32::BYTE* state) override;
    win32::UINT MapVirtualKeyA(win32::UINT code, win32::UINT mapType) override;
    char* CharLowerA(char* text) override;
    win32::HKL GetKeyboardLayout(win32::DWORD thread) override;
    int ToUnicodeEx(win32::UINT vk, win32::UINT scanCode, const win32::BYTE* state, char16_t* buffer, int size,
                    win32::UINT flags, win32::HKL layout) override;
    win32::HDC GetDC(win32::HWND hwnd) override;
    int ReleaseDC(win32::HWND hwnd, win32::HDC hdc) override;
    int GetDeviceCaps(win32::HDC hdc, int index) override;
    win32::BOOL SwapBuffers(win32::HDC hdc) override;
    int ChoosePixelFormat(win32::HDC hdc, const win32::PIXELFORMATDESCRIPTOR* pfd) override;
    win32::BOOL SetPixelFormat(win32::HDC hdc, int format, const win32::PIXELFORMATDESCRIPTOR* pfd) override;
    int DescribePixelFormat(win32::HDC hdc, int format, win32::UINT size, win32::PIXELFORMATDESCRIPTOR* pfd) override;

    // Names for handles in the log: "hwnd1", "hdc1", "screenDC", "null".
    std::string name(win32::HWND hwnd) const;
    std::string name(win32::HDC hdc) const;

private:
    bool fails(const char* call) const { return failing.count(call) != 0; }
    void log(std::string line) { calls.push_back(std::move(line)); }

    struct Window {
        std::unique_ptr<win32::WindowRecord> record;
        int number = 0;
        bool alive = true;
    };
    std::map<std::string, win32::WNDCLASSEXA> classes_;
    std::vector<Window> windows_;
    win32::DeviceContext screenDC_;
    win32::Api* previous_ = nullptr;
    Window* find(win32::HWND hwnd);
    const Window* find(win32::HWND hwnd) const;
};

// "0x1f" style hex.
std::string hex(std::uint64_t value);

} // namespace zq::test
