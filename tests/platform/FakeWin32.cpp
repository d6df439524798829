/*
 * Keeps a small model of the window system in memory and records calls to it as text, so that a
 * test can check what the code under test asked for. Creating an object puts it in place through
 * setApi, and destroying it restores the one before. A logged call writes its line before it
 * decides on failure, so refused calls show up in the log too. Windows come from registered
 * classes and reach their procedure through send, either directly from create and destroy or from
 * the queue by way of PeekMessageA and DispatchMessageA. Window records are kept after destruction
 * and only marked dead, which keeps handles and their log names stable.
 */
#include "tests/platform/FakeWin32.hpp"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace zq::test {

using namespace win32;

namespace {
// Only the addresses of these tags are used. They give non-null handles that differ from each
// other and can be compared.
int moduleTag;
int cursorTag;
int layoutTag;
} // namespace

// Writes lower-case digits without padding: 31 becomes "0x1f" and 0 becomes "0x0". Expected log
// lines must use the same form.
std::string hex(std::uint64_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

// Because each object remembers what it replaced, nested fakes must be destroyed in reverse order
// of creation, or the wrong services end up installed.
FakeWin32::FakeWin32() { previous_ = setApi(this); }

FakeWin32::~FakeWin32() { setApi(previous_); }

// The "(" added to the name makes this a match on the whole call name: "GetDC" finds
// "GetDC(hwnd1)" but not "GetDeviceCaps(...)". The result keeps call order, and a name given twice
// yields its calls twice.
std::vector<std::string> FakeWin32::callsNamed(std::initializer_list<const char*> names) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        for (const char* n : names)
            if (c.rfind(std::string(n) + "(", 0) == 0) out.push_back(c);
    return out;
}

// Compares the pointer without reading through it, so null, unknown and destroyed handles can be
// looked up and give null. The returned pointer goes into windows_ and is invalid once that vector
// grows.
FakeWin32::Window* FakeWin32::find(HWND hwnd) {
    for (Window& w : windows_)
        if (w.record.get() == hwnd && w.alive) return &w;
    return nullptr;
}

const FakeWin32::Window* FakeWin32::find(HWND hwnd) const { return const_cast<FakeWin32*>(this)->find(hwnd); }

std::vector<HWND> FakeWin32::liveWindows() const {
    std::vector<HWND> out;
    for (const Window& w : windows_)
        if (w.alive) out.push_back(w.record.get());
    return out;
}

// Looks at dead windows as well, unlike find, so a second DestroyWindow on the same handle still
// logs "hwnd1" rather than "hwnd?".
std::string FakeWin32::name(HWND hwnd) const {
    if (!hwnd) return "null";
    for (const Window& w : windows_)
        if (w.record.get() == hwnd) return "hwnd" + std::to_string(w.number);
    return "hwnd?";
}

std::string FakeWin32::name(HDC hdc) const {
    if (!hdc) return "null";
    if (hdc == &screenDC_) return "screenDC";
    for (const Window& w : windows_)
        if (&w.record->dc == hdc) return "hdc" + std::to_string(w.number);
    return "hdc?";
}

// Reads the procedure straight from the record and does not ask whether the window is alive.
// DispatchMessageA makes that check itself before it calls here.
LRESULT FakeWin32::send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return hwnd && hwnd->proc ? hwnd->proc(hwnd, msg, wParam, lParam) : 0;
}

ATOM FakeWin32::RegisterClassExA(const WNDCLASSEXA* wc) {
    log(std::string("RegisterClassExA(") + wc->lpszClassName + ", " + hex(wc->style) + ")");
    if (fails("RegisterClassExA")) return 0;
    // Stores a copy under the class name, so the caller's structure may go away. Registering the
    // same name again replaces the entry.
    classes_[wc->lpszClassName] = *wc;
    return 1;
}

BOOL FakeWin32::UnregisterClassA(const char* name, HINSTANCE) {
    log(std::string("UnregisterClassA(") + name + ")");
    return classes_.erase(name) ? 1 : 0;
}

HMODULE FakeWin32::GetModuleHandleA(const char*) { return reinterpret_cast<HMODULE>(&moduleTag); }

HCURSOR FakeWin32::LoadCursorA(HINSTANCE, std::uintptr_t id) {
    return id == IDC_ARROW ? reinterpret_cast<HCURSOR>(&cursorTag) : nullptr;
}

HWND FakeWin32::CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                                int width, int height, HWND, HMENU, HINSTANCE, void* param) {
    log("CreateWindowExA(" + hex(exStyle) + ", " + className + ", " + title + ", " + hex(style) + ", " +
        std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(width) + ", " + std::to_string(height) +
        ")");
    auto cls = classes_.find(className);
    if (fails("CreateWindowExA") || cls == classes_.end()) return nullptr;
    Window w;
    w.record = std::make_unique<WindowRecord>();
    // Windows are never removed from the vector, so numbers start at 1, follow creation order and
    // are not reused.
    w.number = static_cast<int>(windows_.size()) + 1;
    // The record lives on the heap, so this handle stays valid when the Window that owns it is
    // moved into the vector or the vector grows.
    HWND hwnd = w.record.get();
    hwnd->proc = cls->second.lpfnWndProc;
    hwnd->style = style;
    hwnd->exStyle = exStyle;
    hwnd->title = title;
    hwnd->width = width;
    hwnd->height = height;
    hwnd->dc.window = hwnd;
    // The window must be in the list before WM_CREATE goes out, because the procedure may call
    // services such as SetWindowLongA, which work only on windows that find can see.
    windows_.push_back(std::move(w));
    // This structure lives on the stack, so the procedure may read it only while it handles
    // WM_CREATE and must copy what it wants to keep.
    CREATESTRUCTA cs;
    cs.lpCreateParams = param;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.lpszName = title;
    cs.lpszClass = className;
    send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    return hwnd;
}

BOOL FakeWin32::DestroyWindow(HWND hwnd) {
    log("DestroyWindow(" + name(hwnd) + ")");
    Window* w = find(hwnd);
    if (!w) return 0;
    // WM_DESTROY is sent while the window still counts as alive, so the procedure can still read
    // its user data. Only afterwards is it marked dead.
    send(hwnd, WM_DESTROY, 0, 0);
    w->alive = false;
    // Runs after the procedure, so messages it posted to this window during WM_DESTROY are dropped
    // too. Messages for other windows keep their order.
    queue.erase(std::remove_if(queue.begin(), queue.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                queue.end());
    return 1;
}

LRESULT FakeWin32::DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    log("DefWindowProcA(" + name(hwnd) + ", " + hex(msg) + ", " + hex(wParam) + ", " +
        hex(static_cast<std::uint64_t>(lParam)) + ")");
    return 0;
}

LONG_PTR FakeWin32::GetWindowLongA(HWND hwnd, int index) {
    Window* w = find(hwnd);
    if (!w) return 0;
    // Only the user data and the style are modelled; other indexes read as 0.
    return index == GWL_USERDATA ? hwnd->userData : index == GWL_STYLE ? static_cast<LONG_PTR>(hwnd->style) : 0;
}

LONG_PTR FakeWin32::SetWindowLongA(HWND hwnd, int index, LONG_PTR value) {
    // Only style changes are logged. User data is stored silently, which keeps this bookkeeping
    // out of the calls a test compares.
    if (index == GWL_STYLE)
        log("SetWindowLongA(" + name(hwnd) + ", GWL_STYLE, " + hex(static_cast<std::uint64_t>(value)) + ")");
    if (!find(hwnd)) return 0;
    // The old value has to be read before the writes below, since it is the return value.
    LONG_PTR previous = GetWindowLongA(hwnd, index);
    if (index == GWL_USERDATA) hwnd->userData = value;
    if (index == GWL_STYLE) hwnd->style = static_cast<DWORD>(value);
    return previous;
}

// Pretends a caption of 20 pixels and a border of 3 for captioned styles.
BOOL FakeWin32::AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    log("AdjustWindowRectEx(" + hex(style) + ", " + std::to_string(menu) + ", " + hex(exStyle) + ")");
    // The whole WS_CAPTION mask is compared, so a style with only some of its bits gets no frame.
    // A client area of 0, 0, 640, 480 becomes -3, -23, 643, 483, which is 646 by 506.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        rect->left -= 3;
        rect->right += 3;
        rect->top -= 23;
        rect->bottom += 3;
    }
    return 1;
}

// Only logs and checks the handle. The record's size stays as created, and GetClientRect goes on
// answering from clientRect; the same holds for MoveWindow.
BOOL FakeWin32::SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    log("SetWindowPos(" + name(hwnd) + ", " + name(after) + ", " + std::to_string(x) + ", " + std::to_string(y) + ", " +
        std::to_string(cx) + ", " + std::to_string(cy) + ", " + hex(flags) + ")");
    return find(hwnd) ? 1 : 0;
}

BOOL FakeWin32::ShowWindow(HWND hwnd, int cmd) {
    log("ShowWindow(" + name(hwnd) + ", " + std::to_string(cmd) + ")");
    if (Window* w = find(hwnd)) w->record->shown = cmd != SW_HIDE;
    return 0;
}

BOOL FakeWin32::MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    log("MoveWindow(" + name(hwnd) + ", " + std::to_string(x) + ", " + std::to_string(y) + ", " +
        std::to_string(width) + ", " + std::to_string(height) + ", " + std::to_string(repaint) + ")");
    return find(hwnd) ? 1 : 0;
}

BOOL FakeWin32::SetWindowTextA(HWND hwnd, const char* text) {
    log("SetWindowTextA(" + name(hwnd) + ", " + text + ")");
    if (!find(hwnd)) return 0;
    hwnd->title = text;
    return 1;
}

BOOL FakeWin32::PeekMessageA(MSG* msg, HWND hwnd, UINT, UINT, UINT remove) {
    log("PeekMessageA(" + name(hwnd) + ", " + hex(remove) + ")");
    // A null handle takes the first message of all; otherwise messages for other windows are
    // skipped and stay queued. The message range arguments are ignored.
    auto it = std::find_if(queue.begin(), queue.end(), [&](const MSG& m) { return !hwnd || m.hwnd == hwnd; });
    if (it == queue.end()) return 0;
    *msg = *it;
    // Without PM_REMOVE the message stays in place, and the next call with the same filter finds
    // it again.
    if (remove & PM_REMOVE) queue.erase(it);
    return 1;
}

LRESULT FakeWin32::DispatchMessageA(const MSG* msg) {
    log("DispatchMessageA(" + name(msg->hwnd) + ", " + hex(msg->message) + ")");
    return find(msg->hwnd) ? send(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL FakeWin32::PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Posting only queues, without a log line; the procedure runs when the message is dispatched.
    // The handle is not checked, so thread messages with a null window can be queued.
    queue.push_back(MSG{.hwnd = hwnd, .message = msg, .wParam = wParam, .lParam = lParam});
    return 1;
}

LONG FakeWin32::ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
    // Recorded on both paths, so a test can tell a reset (null mode) from a mode change.
    // displayChange answers only mode changes; a reset succeeds whatever it holds.
    lastDisplayModeNull = mode == nullptr;
    if (mode) {
        lastDisplayMode = *mode;
        log("ChangeDisplaySettingsA(" + std::to_string(mode->dmPelsWidth) + "x" + std::to_string(mode->dmPelsHeight) +
            "x" + std::to_string(mode->dmBitsPerPel) + ", " + hex(mode->dmFields) + ", " + hex(flags) + ")");
        return displayChange;
    }
    log("ChangeDisplaySettingsA(null, " + hex(flags) + ")");
    return DISP_CHANGE_SUCCESSFUL;
}

int FakeWin32::ShowCursor(BOOL show) {
    log("ShowCursor(" + std::to_string(show) + ")");
    // A running count rather than a flag: from 0, one hide returns -1, and two hides need two
    // shows to get back to 0.
    cursorCount += show ? 1 : -1;
    return cursorCount;
}

HWND FakeWin32::SetCapture(HWND hwnd) {
    log("SetCapture(" + name(hwnd) + ")");
    HWND previous = capture;
    capture = hwnd;
    return previous;
}

BOOL FakeWin32::ReleaseCapture() {
    log("ReleaseCapture()");
    capture = nullptr;
    return 1;
}

// The window is ignored, so one clientRect serves all of them.
BOOL FakeWin32::GetClientRect(HWND, RECT* rect) {
    *rect = clientRect;
    return 1;
}

BOOL FakeWin32::ClientToScreen(HWND, POINT* point) {
    point->x += clientOrigin.x;
    point->y += clientOrigin.y;
    return 1;
}

BOOL FakeWin32::GetCursorPos(POINT* point) {
    *point = cursor;
    return 1;
}

BOOL FakeWin32::SetCursorPos(int x, int y) {
    log("SetCursorPos(" + std::to_string(x) + ", " + std::to_string(y) + ")");
    cursor = POINT{x, y};
    return 1;
}

// Simulated failures do not touch this code. It stays at what the test or SetLastError put there.
DWORD FakeWin32::GetLastError() { return lastError; }
void FakeWin32::SetLastError(DWORD code) { lastError = code; }

DWORD FakeWin32::FormatMessageA(DWORD flags, const void*, DWORD code, DWORD language, char* buffer, DWORD size, void*) {
    log("FormatMessageA(" + hex(flags) + ", " + std::to_string(code) + ", " + hex(language) + ", " +
        std::to_string(size) + ")");
    if (fails("FormatMessageA")) return 0;
    // Leaves room for the terminator, so size must be at least 1. With the 17 characters of
    // "Access is denied." and a size of 10, 9 are copied and 9 is returned.
    DWORD n = std::min<DWORD>(static_cast<DWORD>(errorMessage.size()), size - 1);
    std::memcpy(buffer, errorMessage.data(), n);
    buffer[n] = '\0';
    return n;
}

BOOL FakeWin32::GetKeyboardState(BYTE* state) {
    if (fails("GetKeyboardState")) return 0;
    std::memcpy(state, keyState, sizeof keyState);
    return 1;
}

UINT FakeWin32::MapVirtualKeyA(UINT code, UINT mapType) {
    if (mapType == MAPVK_VK_TO_VSC && code == VK_RSHIFT) return rightShiftScanCode;
    if (mapType == MAPVK_VK_TO_CHAR) {
        auto it = vkChars.find(code);
        return it == vkChars.end() ? 0 : it->second;
    }
    return 0;
}

char* FakeWin32::CharLowerA(char* text) {
    // The pointer's value is taken as a character, not as an address: 0x41 ('A') comes back as
    // 0x61 ('a'). Other values, real string addresses among them, return unchanged and their text
    // is not read.
    auto value = reinterpret_cast<std::uintptr_t>(text);
    if (value >= 'A' && value <= 'Z') value += 0x20;
    return reinterpret_cast<char*>(value);
}

HKL FakeWin32::GetKeyboardLayout(DWORD) { return reinterpret_cast<HKL>(&layoutTag); }

int FakeWin32::ToUnicodeEx(UINT vk, UINT scanCode, const BYTE* state, char16_t* buffer, int size, UINT flags,
                           HKL layout) {
    log("ToUnicodeEx(" + hex(vk) + ", " + hex(scanCode) + ", " + std::to_string(size) + ", " + std::to_string(flags) +
        ", " + (layout == reinterpret_cast<HKL>(&layoutTag) ? "layout" : "?") + ")");
    // Copies all 256 key bytes before any answer is chosen, so a test can inspect them even when
    // the key is dead or has no text.
    lastToUnicodeState.assign(state, state + 256);
    // Dead keys win over an entry in vkText, and the buffer is left as it was.
    if (deadKeys.count(vk)) return -1;
    auto it = vkText.find(vk);
    if (it == vkText.end()) return 0;
    // Text longer than the buffer is cut to size units, and no terminator is written, so callers
    // must rely on the returned count.
    int n = std::min<int>(size, static_cast<int>(it->second.size()));
    std::copy_n(it->second.data(), n, buffer);
    return n;
}

HDC FakeWin32::GetDC(HWND hwnd) {
    log("GetDC(" + name(hwnd) + ")");
    if (fails("GetDC")) return nullptr;
    // The failure switch is tested first, so naming "GetDC" in failing refuses the screen's
    // context as well as those of windows.
    if (!hwnd) return &screenDC_;
    return find(hwnd) ? &hwnd->dc : nullptr;
}

int FakeWin32::ReleaseDC(HWND hwnd, HDC hdc) {
    log("ReleaseDC(" + name(hwnd) + ", " + name(hdc) + ")");
    return 1;
}

int FakeWin32::GetDeviceCaps(HDC hdc, int index) {
    log("GetDeviceCaps(" + name(hdc) + ", " + std::to_string(index) + ")");
    return index == BITSPIXEL ? bitsPerPixel : 0;
}

BOOL FakeWin32::SwapBuffers(HDC hdc) {
    log("SwapBuffers(" + name(hdc) + ")");
    return 1;
}

int FakeWin32::ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) {
    log("ChoosePixelFormat(" + name(hdc) + ", size " + std::to_string(pfd->nSize) + ", flags " + hex(pfd->dwFlags) +
        ", color " + std::to_string(pfd->cColorBits) + ", alpha " + std::to_string(pfd->cAlphaBits) + ", depth " +
        std::to_string(pfd->cDepthBits) + ", stencil " + std::to_string(pfd->cStencilBits) + ")");
    // Saved before the failure check, so the requested format can be examined after a refused call
    // too.
    lastChosenDescriptor = *pfd;
    return fails("ChoosePixelFormat") ? 0 : pixelFormat;
}

BOOL FakeWin32::SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
    log("SetPixelFormat(" + name(hdc) + ", " + std::to_string(format) + ")");
    if (fails("SetPixelFormat")) return 0;
    // The format is kept in the device context itself, so hdc must be one that GetDC returned.
    hdc->pixelFormat = format;
    return 1;
}

int FakeWin32::DescribePixelFormat(HDC hdc, int format, UINT, PIXELFORMATDESCRIPTOR*) {
    log("DescribePixelFormat(" + name(hdc) + ", " + std::to_string(format) + ")");
    return 0;
}

} // namespace zq::test
