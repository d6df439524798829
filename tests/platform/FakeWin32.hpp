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

    ZQ_WIN32_SERVICES(ZQ_WIN32_DECLARE_OVERRIDE)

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
