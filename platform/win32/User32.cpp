// Windows, window classes, the message queue, pointer and display settings
// over Xlib. A window is an X top-level window whose size is its client
// area (there is no frame of our own); X events become the window messages
// that PeekMessageA hands out.

#include "platform/win32/Display.hpp"
#include "platform/win32/Hwnd.hpp"
#include "platform/win32/NativeApi.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>

namespace win32 {
namespace {

// The stored wc.lpszClassName points into name of the same entry, so an entry must stay where it
// is once registered. A copy would still point at the first entry's text.
struct ClassEntry {
    std::string name;
    WNDCLASSEXA wc;
};

// The windows map owns the records; byXWindow, queue and capture hold plain pointers to them.
// Whatever ends a window must therefore clear those three before it erases the record, as
// DestroyWindow does. There is no lock, so the calls belong on one thread.
struct State {
    std::map<std::string, ClassEntry> classes;
    std::map<HWND, std::unique_ptr<WindowRecord>> windows;
    std::map<unsigned long, HWND> byXWindow;
    std::deque<MSG> queue;
    std::set<unsigned> keysDown; // X key codes held, for the previous-state bit
    HWND capture = nullptr;
    // The cursor is hidden while this is below zero, and shown at zero and above.
    int cursorCount = 0;
    Cursor invisibleCursor = 0;
};

State& state() {
    static State s;
    return s;
}

// Only the addresses of these two matter: they serve as distinct non-null handles and must not be
// read through the handle type.
int moduleTag;
int arrowCursorTag;

// StructureNotifyMask brings the configure, map, unmap and destroy events that translate handles.
// Client messages, such as a close request, arrive without being selected.
constexpr long eventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                           StructureNotifyMask | FocusChangeMask;

// Looks the pointer up without following it, so a handle whose window is already gone can be
// tested. Null and unknown handles both give null.
HWND alive(HWND hwnd) { return hwnd && state().windows.count(hwnd) ? hwnd : nullptr; }

// Made on first use and kept for all windows. The bitmap has 8 by 8 one-bit pixels, hence 8 bytes,
// and serves as both shape and mask; with no mask bit set, no pixel is drawn. The bitmap can be
// freed at once because the server's cursor does not depend on it.
Cursor invisibleCursor() {
    State& s = state();
    if (!s.invisibleCursor) {
        char empty[8] = {};
        Pixmap bitmap = XCreateBitmapFromData(xDisplay(), xRootWindow(), empty, 8, 8);
        XColor black{};
        s.invisibleCursor = XCreatePixmapCursor(xDisplay(), bitmap, bitmap, &black, &black, 0, 0);
        XFreePixmap(xDisplay(), bitmap);
    }
    return s.invisibleCursor;
}

// Undefining the cursor makes the window show that of its parent again, so no visible cursor has
// to be created here.
void applyCursor(HWND hwnd) {
    if (state().cursorCount < 0)
        XDefineCursor(xDisplay(), hwnd->xWindow, invisibleCursor());
    else
        XUndefineCursor(xDisplay(), hwnd->xWindow);
}

// Asks a window manager, where there is one, for no decorations on pop-up
// windows.
void applyDecorations(HWND hwnd) {
    // Xlib takes property data of format 32 as an array of longs, even where a long has 64 bits.
    // The members must therefore stay long-sized, and the 5 passed below must match their number.
    struct {
        unsigned long flags, functions, decorations;
        long inputMode;
        unsigned long status;
    } hints{2, 0, (hwnd->style & WS_POPUP) ? 0UL : 1UL, 0, 0};
    Atom atom = XInternAtom(xDisplay(), "_MOTIF_WM_HINTS", False);
    XChangeProperty(xDisplay(), hwnd->xWindow, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&hints), 5);
}

// The title goes both as the legacy name, in the encoding X expects there
// (Latin-1, else compound text; UTF-8 where compound text would lose a
// character), and as the window manager's UTF-8 name; texts here are UTF-8.
void applyTitle(HWND hwnd) {
    const auto* text = reinterpret_cast<const unsigned char*>(hwnd->title.c_str());
    const int length = static_cast<int>(hwnd->title.size());
    Atom utf8 = XInternAtom(xDisplay(), "UTF8_STRING", False);
    char* list[] = {hwnd->title.data()};
    XTextProperty legacy{};
    // A positive result means that some characters could not be converted. Only exact success
    // counts here, so a title that would lose characters takes the UTF-8 branch.
    if (Xutf8TextListToTextProperty(xDisplay(), list, 1, XStdICCTextStyle, &legacy) == Success)
        XSetWMName(xDisplay(), hwnd->xWindow, &legacy);
    else
        XChangeProperty(xDisplay(), hwnd->xWindow, XA_WM_NAME, utf8, 8, PropModeReplace, text, length);
    // Checked apart from the result, because a partly failed conversion can also leave an
    // allocated value.
    if (legacy.value) XFree(legacy.value);
    Atom name = XInternAtom(xDisplay(), "_NET_WM_NAME", False);
    XChangeProperty(xDisplay(), hwnd->xWindow, name, utf8, 8, PropModeReplace, text, length);
}

// The instance name of the program, as X resources know it: RESOURCE_NAME
// when set, else the program's file name.
std::string resourceName() {
    const char* name = std::getenv("RESOURCE_NAME");
    // An empty variable counts as unset. That keeps the name non-empty, which applyClassAndHints
    // relies on when it changes the first character.
    if (name && *name) return name;
    return *program_invocation_short_name ? program_invocation_short_name : "zq";
}

// What a desktop reads to group, name and focus the window: the instance
// and class names (the class is the instance name capitalised), and that
// the window takes keyboard input.
void applyClassAndHints(HWND hwnd) {
    std::string instance = resourceName();
    std::string className = instance;
    // An instance name "viewer" gives the class "Viewer". The cast to unsigned char is needed
    // because toupper is undefined for negative values, which non-ASCII bytes can be in a plain
    // char.
    className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
    XClassHint classHint{instance.data(), className.data()};
    XSetClassHint(xDisplay(), hwnd->xWindow, &classHint);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(xDisplay(), hwnd->xWindow, &hints);
}

// Properties belong to the X window and not to our record, so they are set again for the
// replacement that setWindowVisual makes. Both callers do this before the window is mapped, which
// is when a window manager reads them. hwnd->xWindow must already be set.
void applyProperties(HWND hwnd) {
    Atom deleteWindow = wmDeleteWindowAtom();
    // With this protocol announced, a window manager asks for a close with a client message, which
    // translate turns into WM_CLOSE. Without it the manager may simply cut the connection.
    XSetWMProtocols(xDisplay(), hwnd->xWindow, &deleteWindow, 1);
    applyClassAndHints(hwnd);
    applyTitle(hwnd);
    // Without this hint a window manager may place the window itself.
    XSizeHints size{};
    size.flags = USPosition | USSize;
    size.x = hwnd->x;
    size.y = hwnd->y;
    size.width = hwnd->width;
    size.height = hwnd->height;
    XSetWMNormalHints(xDisplay(), hwnd->xWindow, &size);
    applyDecorations(hwnd);
    applyCursor(hwnd);
}

// A shown window takes the keyboard focus, as an activated window does on
// Windows, so keys reach it without a window manager and wherever the
// pointer is. Only a viewable window can have it.
void takeFocus(HWND hwnd) {
    XWindowAttributes a{};
    // The server answers a focus request for a window that is not viewable with an error, hence
    // the query first.
    if (XGetWindowAttributes(xDisplay(), hwnd->xWindow, &a) && a.map_state == IsViewable)
        XSetInputFocus(xDisplay(), hwnd->xWindow, RevertToParent, CurrentTime);
}

// Returns the new window without storing it, but does overwrite hwnd->colormap when a visual is
// given, so a caller that replaces a window must save the old colormap first. A visual or depth
// unlike the root's needs its own colormap and an explicit border pixel; the inherited defaults
// would make the server reject the window.
unsigned long makeXWindow(HWND hwnd, Visual* visual, int depth) {
    XSetWindowAttributes attributes{};
    unsigned long mask = CWEventMask | CWBorderPixel;
    attributes.event_mask = eventMask;
    attributes.border_pixel = 0;
    if (visual) {
        hwnd->colormap = XCreateColormap(xDisplay(), xRootWindow(), visual, AllocNone);
        attributes.colormap = hwnd->colormap;
        mask |= CWColormap;
    }
    // X refuses a width or height of zero, hence the lower limit of 1.
    return XCreateWindow(xDisplay(), xRootWindow(), hwnd->x, hwnd->y, static_cast<unsigned>(std::max(1, hwnd->width)),
                         static_cast<unsigned>(std::max(1, hwnd->height)), 0, visual ? depth : CopyFromParent,
                         InputOutput, visual ? visual : CopyFromParent, mask, &attributes);
}

// Calls the procedure directly, so it has returned before the caller goes on, and it may have
// destroyed the window. A class without a procedure answers 0, which CreateWindowExA takes as
// consent.
LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return hwnd->proc ? hwnd->proc(hwnd, msg, wParam, lParam) : 0;
}

// Appends without checking the handle; that is left to the callers. Messages that do not come from
// the keyboard keep an xState of 0.
void post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT xState = 0) {
    state().queue.push_back(MSG{.hwnd = hwnd, .message = msg, .wParam = wParam, .lParam = lParam, .xState = xState});
}

// Tells the window procedure of a changed position or client size, once
// per change, either at once (moves and resizes we make) or through the
// queue (those X reports).
void reportGeometry(HWND hwnd, bool synchronous) {
    auto deliver = [&](UINT msg, WPARAM w, LPARAM l) {
        if (synchronous)
            send(hwnd, msg, w, l);
        else
            post(hwnd, msg, w, l);
    };
    // The sent values are updated before delivery. If the procedure calls SetWindowPos from within
    // WM_SIZE, the nested call then compares with the size being reported and does not send it a
    // second time.
    if (hwnd->width != hwnd->sentWidth || hwnd->height != hwnd->sentHeight) {
        hwnd->sentWidth = hwnd->width;
        hwnd->sentHeight = hwnd->height;
        deliver(WM_SIZE, SIZE_RESTORED, MAKELPARAM(hwnd->width, hwnd->height));
    }
    if (hwnd->x != hwnd->sentX || hwnd->y != hwnd->sentY) {
        hwnd->sentX = hwnd->x;
        hwnd->sentY = hwnd->y;
        deliver(WM_MOVE, 0, MAKELPARAM(hwnd->x, hwnd->y));
    }
}

// X numbers the middle button 2 and the right button 3, so the flags do not follow the button
// numbers.
WPARAM mouseKeys(unsigned xState) {
    WPARAM keys = 0;
    if (xState & Button1Mask) keys |= MK_LBUTTON;
    if (xState & Button2Mask) keys |= MK_MBUTTON;
    if (xState & Button3Mask) keys |= MK_RBUTTON;
    if (xState & ShiftMask) keys |= MK_SHIFT;
    if (xState & ControlMask) keys |= MK_CONTROL;
    return keys;
}

// The previous state has to be read before the set is changed. A key with scan code 0x1E and no
// Alt gives lParam 0x001E0001 on its first press, 0x401E0001 on a repeat and 0xC01E0001 on
// release; the low 1 is the repeat count.
void translateKey(HWND hwnd, const XKeyEvent& ev, bool press) {
    keyboard::KeyCode key = keyboard::describe(ev.keycode, ev.state);
    State& s = state();
    bool wasDown = s.keysDown.count(ev.keycode) != 0;
    if (press)
        s.keysDown.insert(ev.keycode);
    else
        s.keysDown.erase(ev.keycode);
    // X reports the modifiers as they were before the event, so the press that puts Alt down does
    // not show Mod1 yet; the key itself is checked as well.
    bool altHeld = (ev.state & Mod1Mask) != 0 || key.vk == VK_MENU;
    bool system = altHeld || key.vk == VK_F10;
    UINT msg = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM l = 1 | static_cast<LPARAM>((key.scanCode & 0xFF) << 16);
    if (key.extended) l |= KF_EXTENDED_BIT;
    if (altHeld) l |= 0x20000000; // context code: Alt held
    if (!press || wasDown) l |= KF_PREVIOUS_DOWN;
    if (!press) l |= KF_TRANSITION_UP;
    post(hwnd, msg, key.vk, l, ev.state);
}

// Where the server cannot report auto-repeat as presses only, it sends a
// release immediately followed by a press of the same key at the same time:
// that release is no release.
bool isRepeatRelease(const XKeyEvent& release) {
    // XPeekEvent blocks on an empty queue, so this test must come first. Peeking leaves the press
    // in place: it is translated next, finds its key still in keysDown and so carries the
    // previous-down bit.
    if (!XEventsQueued(xDisplay(), QueuedAfterReading)) return false;
    XEvent next;
    XPeekEvent(xDisplay(), &next);
    return next.type == KeyPress && next.xkey.window == release.window && next.xkey.keycode == release.keycode &&
           next.xkey.time == release.time;
}

// Another client destroyed the X window: nothing may go to it any more. The
// window procedure hears of it as a close, and the window ends as a
// destroyed one whatever the procedure did with the close.
void lostXWindow(HWND hwnd) {
    // The mapping and the X id go first, so that DestroyWindow, called here or by the procedure
    // during WM_CLOSE, does not destroy an X window that no longer exists. The record itself stays
    // valid until then.
    State& s = state();
    s.byXWindow.erase(hwnd->xWindow);
    hwnd->xWindow = 0;
    if (s.capture == hwnd) s.capture = nullptr;
    send(hwnd, WM_CLOSE, 0, 0);
    // The procedure may have destroyed the window already while handling WM_CLOSE.
    if (alive(hwnd)) DestroyWindow(hwnd);
}

void translate(XEvent& ev) {
    HWND hwnd = windowOfXWindow(ev.xany.window);
    // Events still on their way for an X window that was destroyed or replaced find no record and
    // are dropped.
    if (!hwnd) return;
    switch (ev.type) {
    case KeyPress: translateKey(hwnd, ev.xkey, true); break;
    case KeyRelease:
        if (!isRepeatRelease(ev.xkey)) translateKey(hwnd, ev.xkey, false);
        break;
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& b = ev.xbutton;
        bool press = ev.type == ButtonPress;
        LPARAM at = MAKELPARAM(b.x, b.y);
        WPARAM keys = mouseKeys(b.state);
        switch (b.button) {
        case Button1: post(hwnd, press ? WM_LBUTTONDOWN : WM_LBUTTONUP, keys, at); break;
        case Button2: post(hwnd, press ? WM_MBUTTONDOWN : WM_MBUTTONUP, keys, at); break;
        case Button3: post(hwnd, press ? WM_RBUTTONDOWN : WM_RBUTTONUP, keys, at); break;
        case Button4:
        case Button5:
        case 6:
        case 7:
            // Wheel notches come as press/release pairs: one message per press.
            if (press) {
                // Buttons 4 and 7 are up and right, which are positive; 5 and 6 are down and left.
                // Button 5 gives -120, masked to 0xFF88 so that its sign bits do not spill beyond
                // the high word of wParam.
                int delta = (b.button == Button4 || b.button == 7) ? WHEEL_DELTA : -WHEEL_DELTA;
                UINT msg = b.button <= Button5 ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
                // Wheel messages carry screen coordinates, hence the root position; the button
                // messages above use the client position.
                post(hwnd, msg, keys | (static_cast<WPARAM>(delta & 0xFFFF) << 16), MAKELPARAM(b.x_root, b.y_root));
            }
            break;
        default: break;
        }
        break;
    }
    case MotionNotify:
        post(hwnd, WM_MOUSEMOVE, mouseKeys(ev.xmotion.state), MAKELPARAM(ev.xmotion.x, ev.xmotion.y));
        break;
    case ConfigureNotify: {
        // An echo of an older request of ours: the window has changed since.
        if (ev.xconfigure.serial < hwnd->geometryRequest) break;
        // A window manager may have put the window into a frame: the
        // position is the client area's corner on the screen.
        int x = ev.xconfigure.x, y = ev.xconfigure.y;
        ::Window child = 0;
        // A real event gives the position relative to the parent, which may be a frame, so it is
        // translated to the root. One sent by a window manager already holds root coordinates.
        if (!ev.xconfigure.send_event)
            XTranslateCoordinates(xDisplay(), hwnd->xWindow, xRootWindow(), 0, 0, &x, &y, &child);
        hwnd->x = x;
        hwnd->y = y;
        hwnd->width = ev.xconfigure.width;
        hwnd->height = ev.xconfigure.height;
        // Posts only what differs from the last report, so the event that confirms our own
        // SetWindowPos adds no second message.
        reportGeometry(hwnd, false);
        break;
    }
    case UnmapNotify:
        // ShowWindow clears shown before it unmaps, so hiding a window ourselves is not taken for
        // minimising.
        if (hwnd->shown && !hwnd->minimised) {
            hwnd->minimised = true;
            post(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    case MapNotify:
        // With a window manager the mapping can come after ShowWindow has returned, when its own
        // attempt to take the focus was too early.
        if (hwnd->shown) takeFocus(hwnd);
        if (hwnd->minimised) {
            hwnd->minimised = false;
            post(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(hwnd->width, hwnd->height));
        }
        break;
    case FocusIn: post(hwnd, WM_SETFOCUS, 0, 0); break;
    case FocusOut:
        // Keys released while another window has the focus are never
        // reported here: forget them, so their next press is a fresh one.
        state().keysDown.clear();
        keyboard::releaseAllKeys();
        post(hwnd, WM_KILLFOCUS, 0, 0);
        break;
    case DestroyNotify:
        if (ev.xdestroywindow.window == hwnd->xWindow) lostXWindow(hwnd);
        break;
    case ClientMessage:
        if (ev.xclient.message_type == wmProtocolsAtom() &&
            static_cast<unsigned long>(ev.xclient.data.l[0]) == wmDeleteWindowAtom())
            post(hwnd, WM_CLOSE, 0, 0);
        break;
    default: break;
    }
}

// Empties the X queue into the message queue. XPending also flushes our buffered requests before
// it looks for input.
void pumpXEvents() {
    ::Display* display = xDisplay();
    if (!display || state().windows.empty()) return;
    while (XPending(display)) {
        XEvent ev;
        XNextEvent(display, &ev);
        // Keyboard mapping changes concern no single window, so they are handled before translate,
        // which would drop them for want of a record.
        if (ev.type == MappingNotify || ev.type == xkbEventType()) {
            if (ev.type == MappingNotify) XRefreshKeyboardMapping(&ev.xmapping);
            keyboard::mappingChanged();
            continue;
        }
        translate(ev);
    }
}

// The range includes both ends: 0x0200 to 0x020E lets mouse messages through and holds back keys.
// Zero for both means no range, and a null hwnd accepts messages for all windows and for none.
bool matches(const MSG& m, HWND hwnd, UINT min, UINT max) {
    if (hwnd && m.hwnd != hwnd) return false;
    if (min == 0 && max == 0) return true;
    return m.message >= min && m.message <= max;
}

} // namespace

bool isWindow(HWND hwnd) { return alive(hwnd) != nullptr; }

unsigned long xWindowOf(HDC hdc) { return hdc && alive(hdc->window) ? hdc->window->xWindow : 0; }

HWND windowOfXWindow(unsigned long xWindow) {
    auto it = state().byXWindow.find(xWindow);
    return it == state().byXWindow.end() ? nullptr : it->second;
}

// X fixes the visual when a window is created, so changing it means replacing the X window while
// the HWND stays the same. X ids obtained through xWindowOf before the call are no longer valid
// after it.
bool setWindowVisual(HWND hwnd, void* visual, int depth) {
    if (!alive(hwnd) || !xDisplay()) return false;
    unsigned long oldWindow = hwnd->xWindow;
    // Read before makeXWindow, which may put a new colormap in its place.
    unsigned long oldColormap = hwnd->colormap;
    unsigned long newWindow = makeXWindow(hwnd, static_cast<Visual*>(visual), depth);
    if (!newWindow) return false;
    State& s = state();
    // The old id is unmapped from the record before its window is destroyed; otherwise the
    // resulting DestroyNotify would reach lostXWindow and end the window.
    s.byXWindow.erase(oldWindow);
    hwnd->xWindow = newWindow;
    s.byXWindow[newWindow] = hwnd;
    applyProperties(hwnd);
    if (s.capture == hwnd) XUngrabPointer(xDisplay(), CurrentTime);
    XDestroyWindow(xDisplay(), oldWindow);
    if (oldColormap) XFreeColormap(xDisplay(), oldColormap);
    if (hwnd->shown) XMapWindow(xDisplay(), newWindow);
    // Waits until the server has handled the requests above, so errors they cause are reported
    // before the caller uses the new window.
    XSync(xDisplay(), False);
    return true;
}

ATOM NativeApi::RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || !wc->lpszClassName || wc->cbSize != sizeof(WNDCLASSEXA)) {
        setLastError(ERROR_INVALID_PARAMETER, "The parameter is incorrect.");
        return 0;
    }
    State& s = state();
    std::string name = wc->lpszClassName;
    if (s.classes.count(name)) {
        setLastError(ERROR_CLASS_ALREADY_EXISTS, "Class already exists.");
        return 0;
    }
    ClassEntry& entry = s.classes[name];
    entry.name = name;
    entry.wc = *wc;
    // The caller's string may go away after the call, so the stored copy points at our own text.
    // Map entries keep their address when others are added or removed.
    entry.wc.lpszClassName = entry.name.c_str();
    return static_cast<ATOM>(0xC000 + s.classes.size());
}

// Windows that already exist go on working, because CreateWindowExA copied the class name and the
// procedure into their records.
BOOL NativeApi::UnregisterClassA(const char* name, HINSTANCE) {
    if (!name || !state().classes.erase(name)) {
        setLastError(ERROR_CLASS_DOES_NOT_EXIST, "Class does not exist.");
        return 0;
    }
    return 1;
}

HMODULE NativeApi::GetModuleHandleA(const char*) { return reinterpret_cast<HMODULE>(&moduleTag); }

HCURSOR NativeApi::LoadCursorA(HINSTANCE, std::uintptr_t id) {
    return id == IDC_ARROW ? reinterpret_cast<HCURSOR>(&arrowCursorTag) : nullptr;
}

// The record goes into the maps before WM_CREATE is sent, because the procedure may call functions
// that accept only handles alive knows. The result is null if the class is unknown, there is no
// display, the procedure refuses, or it destroys the window itself.
HWND NativeApi::CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                                int width, int height, HWND, HMENU menu, HINSTANCE instance, void* param) {
    State& s = state();
    auto cls = className ? s.classes.find(className) : s.classes.end();
    if (cls == s.classes.end()) {
        setLastError(ERROR_CLASS_DOES_NOT_EXIST, "Class does not exist.");
        return nullptr;
    }
    if (!xDisplay()) return nullptr;
    auto record = std::make_unique<WindowRecord>();
    HWND hwnd = record.get();
    hwnd->className = cls->second.name;
    hwnd->proc = cls->second.wc.lpfnWndProc;
    hwnd->style = style;
    hwnd->exStyle = exStyle;
    hwnd->title = title ? title : "";
    hwnd->x = x == CW_USEDEFAULT ? 0 : x;
    hwnd->y = y == CW_USEDEFAULT ? 0 : y;
    hwnd->width = std::max(1, width);
    hwnd->height = std::max(1, height);
    hwnd->dc.window = hwnd;
    hwnd->xWindow = makeXWindow(hwnd, nullptr, 0);
    if (!hwnd->xWindow) return nullptr;
    s.windows[hwnd] = std::move(record);
    s.byXWindow[hwnd->xWindow] = hwnd;
    applyProperties(hwnd);
    XFlush(xDisplay());

    CREATESTRUCTA cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.cx = hwnd->width;
    cs.cy = hwnd->height;
    cs.x = hwnd->x;
    cs.y = hwnd->y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = hwnd->title.c_str();
    cs.lpszClass = hwnd->className.c_str();
    cs.dwExStyle = exStyle;
    // A return of -1 refuses the window. The error is set after DestroyWindow, so that nothing
    // done during the destruction can overwrite it.
    if (send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        setLastError(ERROR_INVALID_WINDOW_HANDLE, "The window procedure refused WM_CREATE.");
        return nullptr;
    }
    // A window destroyed during WM_CREATE without a refusal must not be touched again; both lines
    // therefore look the handle up anew.
    if (alive(hwnd)) reportGeometry(hwnd, true);
    return alive(hwnd);
}

BOOL NativeApi::DestroyWindow(HWND hwnd) {
    State& s = state();
    if (!alive(hwnd)) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.");
        return 0;
    }
    send(hwnd, WM_DESTROY, 0, 0);
    if (!alive(hwnd)) return 1; // destroyed from inside its WM_DESTROY
    if (s.capture == hwnd) ReleaseCapture();
    // Zero when another client destroyed the X window, since lostXWindow has cleared it.
    if (hwnd->xWindow) {
        s.byXWindow.erase(hwnd->xWindow);
        XDestroyWindow(xDisplay(), hwnd->xWindow);
    }
    if (hwnd->colormap) XFreeColormap(xDisplay(), hwnd->colormap);
    XFlush(xDisplay());
    // Queued messages hold the plain pointer, so they must go before the record is freed by the
    // erase below. That also ends the device context stored within it.
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                  s.queue.end());
    s.windows.erase(hwnd);
    return 1;
}

LRESULT NativeApi::DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    if (!alive(hwnd)) return 0;
    if (msg == WM_CLOSE) DestroyWindow(hwnd);
    // The close is posted, so the window procedure sees WM_CLOSE and can decide about it before
    // anything is destroyed. The mask drops the low four bits: 0xF063 still counts as SC_CLOSE.
    if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) PostMessageA(hwnd, WM_CLOSE, 0, 0);
    return 0;
}

LONG_PTR NativeApi::GetWindowLongA(HWND hwnd, int index) {
    if (!alive(hwnd)) return 0;
    if (index == GWL_USERDATA) return hwnd->userData;
    if (index == GWL_STYLE) return static_cast<LONG_PTR>(hwnd->style);
    return 0;
}

// A new style is only stored. The decorations follow when SetWindowPos is called with
// SWP_FRAMECHANGED.
LONG_PTR NativeApi::SetWindowLongA(HWND hwnd, int index, LONG_PTR value) {
    if (!alive(hwnd)) return 0;
    LONG_PTR previous = GetWindowLongA(hwnd, index);
    if (index == GWL_USERDATA) hwnd->userData = value;
    if (index == GWL_STYLE) hwnd->style = static_cast<DWORD>(value);
    return previous;
}

// Windows here have no frame of their own: the outer rectangle is the
// client rectangle whatever the style.
BOOL NativeApi::AdjustWindowRectEx(RECT* rect, DWORD, BOOL, DWORD) { return rect != nullptr; }

// The record is changed first and the procedure is told before the call returns, without waiting
// for the server. Stacking order and activation are left as they are, whatever the flags say.
BOOL NativeApi::SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    if (!alive(hwnd)) return 0;
    if (!(flags & SWP_NOMOVE)) {
        hwnd->x = x;
        hwnd->y = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        hwnd->width = std::max(1, cx);
        hwnd->height = std::max(1, cy);
    }
    if (flags & SWP_FRAMECHANGED) applyDecorations(hwnd);
    // This is the serial of the move request on the next line, so no other request may come
    // between the two. If it is 120, a ConfigureNotify with serial 118 describes an older state
    // and translate skips it.
    hwnd->geometryRequest = NextRequest(xDisplay());
    XMoveResizeWindow(xDisplay(), hwnd->xWindow, hwnd->x, hwnd->y, static_cast<unsigned>(hwnd->width),
                      static_cast<unsigned>(hwnd->height));
    XFlush(xDisplay());
    reportGeometry(hwnd, true);
    return 1;
}

BOOL NativeApi::ShowWindow(HWND hwnd, int cmd) {
    if (!alive(hwnd)) return 0;
    BOOL wasShown = hwnd->shown;
    hwnd->shown = cmd != SW_HIDE;
    // Cleared before mapping, so the MapNotify that follows does not post a WM_SIZE for a return
    // from the minimised state.
    hwnd->minimised = false;
    if (hwnd->shown) {
        XMapWindow(xDisplay(), hwnd->xWindow);
        takeFocus(hwnd); // at once without a window manager; else when it maps the window
    } else {
        XUnmapWindow(xDisplay(), hwnd->xWindow);
    }
    XFlush(xDisplay());
    return wasShown;
}

BOOL NativeApi::MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL NativeApi::SetWindowTextA(HWND hwnd, const char* text) {
    if (!alive(hwnd)) return 0;
    hwnd->title = text ? text : "";
    applyTitle(hwnd);
    XFlush(xDisplay());
    return 1;
}

// Takes the oldest message that passes the filter, so later ones can overtake those that do not.
// It returns 0 at once when nothing fits and does not wait.
BOOL NativeApi::PeekMessageA(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
    pumpXEvents();
    State& s = state();
    auto it = std::find_if(s.queue.begin(), s.queue.end(), [&](const MSG& m) { return matches(m, hwnd, min, max); });
    if (it == s.queue.end()) return 0;
    *msg = *it;
    if (remove & PM_REMOVE) {
        s.queue.erase(it);
        // The keyboard state advances when a message is removed and not when its X event arrives,
        // so it matches the keys the program has been told of. Merely looking at a message leaves
        // it unchanged.
        keyboard::noteKeyMessage(*msg);
    }
    return 1;
}

LRESULT NativeApi::DispatchMessageA(const MSG* msg) {
    // The window may have been destroyed after the message was taken from the queue; then there is
    // nobody left to call.
    if (!msg || !alive(msg->hwnd)) return 0;
    return send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL NativeApi::PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A null handle is accepted and posts a message that belongs to no window; PeekMessageA
    // returns it when called without a window filter.
    if (hwnd && !alive(hwnd)) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.");
        return 0;
    }
    post(hwnd, msg, wParam, lParam);
    return 1;
}

// The X server's mode cannot be switched here: a request for the mode the
// screen already has succeeds, any other fails, and restoring always works.
LONG NativeApi::ChangeDisplaySettingsA(DEVMODEA* mode, DWORD) {
    if (!mode) return DISP_CHANGE_SUCCESSFUL;
    if (!xDisplay()) return DISP_CHANGE_FAILED;
    int screen = xScreen();
    // Stays true unless a flagged member differs. On a 1920 by 1080 screen, a request flagging
    // only width 1920 succeeds whatever height it holds, and one flagging height 720 fails.
    bool same = true;
    if (mode->dmFields & DM_PELSWIDTH)
        same = same && static_cast<int>(mode->dmPelsWidth) == DisplayWidth(xDisplay(), screen);
    if (mode->dmFields & DM_PELSHEIGHT)
        same = same && static_cast<int>(mode->dmPelsHeight) == DisplayHeight(xDisplay(), screen);
    if (mode->dmFields & DM_BITSPERPEL) same = same && static_cast<int>(mode->dmBitsPerPel) == screenBitsPerPixel();
    return same ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
}

// Calls are counted: after two hides from 0 the count is -2, and the cursor returns only with the
// second show. The windows are touched only when the count crosses between -1 and 0.
int NativeApi::ShowCursor(BOOL show) {
    State& s = state();
    bool wasHidden = s.cursorCount < 0;
    s.cursorCount += show ? 1 : -1;
    if (wasHidden != (s.cursorCount < 0) && xDisplay()) {
        for (auto& [hwnd, record] : s.windows) applyCursor(hwnd);
        XFlush(xDisplay());
    }
    return s.cursorCount;
}

HWND NativeApi::SetCapture(HWND hwnd) {
    State& s = state();
    HWND previous = s.capture;
    if (!alive(hwnd)) return previous;
    // The True lets events over our own windows still go to the window under the pointer; those
    // elsewhere are reported to the capturing window.
    XGrabPointer(xDisplay(), hwnd->xWindow, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XFlush(xDisplay());
    s.capture = hwnd;
    return previous;
}

BOOL NativeApi::ReleaseCapture() {
    State& s = state();
    if (s.capture && xDisplay()) {
        XUngrabPointer(xDisplay(), CurrentTime);
        XFlush(xDisplay());
    }
    s.capture = nullptr;
    return 1;
}

BOOL NativeApi::GetClientRect(HWND hwnd, RECT* rect) {
    if (!alive(hwnd) || !rect) return 0;
    *rect = RECT{0, 0, hwnd->width, hwnd->height};
    return 1;
}

BOOL NativeApi::ClientToScreen(HWND hwnd, POINT* point) {
    if (!alive(hwnd) || !point) return 0;
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(xDisplay(), hwnd->xWindow, xRootWindow(), point->x, point->y, &x, &y, &child);
    point->x = x;
    point->y = y;
    return 1;
}

// The query is made on the root window, so the result is in screen coordinates whichever window is
// under the pointer.
BOOL NativeApi::GetCursorPos(POINT* point) {
    if (!point || !xDisplay()) return 0;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(xDisplay(), xRootWindow(), &root, &child, &rootX, &rootY, &x, &y, &mask);
    point->x = rootX;
    point->y = rootY;
    return 1;
}

BOOL NativeApi::SetCursorPos(int x, int y) {
    if (!xDisplay()) return 0;
    // With no source window the pointer moves unconditionally, and the root as destination makes x
    // and y screen coordinates.
    XWarpPointer(xDisplay(), None, xRootWindow(), 0, 0, 0, 0, x, y);
    XFlush(xDisplay());
    return 1;
}

DWORD NativeApi::GetLastError() { return lastError(); }
void NativeApi::SetLastError(DWORD code) { setLastErrorCode(code); }

DWORD NativeApi::FormatMessageA(DWORD, const void*, DWORD code, DWORD, char* buffer, DWORD size, void*) {
    std::string text = errorText(code);
    if (text.empty() || !buffer || size == 0) return 0;
    // One byte is kept for the terminator: a 30-byte text in a 16-byte buffer is cut to 15 bytes,
    // and 15 is returned. The count leaves out the terminator, and 0 means that nothing was
    // written.
    DWORD n = std::min<DWORD>(static_cast<DWORD>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

Api& nativeApi() {
    static NativeApi table;
    return table;
}

namespace {
// Null stands for the native table, so api() works before setApi has been called.
Api* current = nullptr;
}

Api& api() { return current ? *current : nativeApi(); }

// Passing the returned pointer back restores the earlier table, also when it is null, which
// selects the native one. The table is not owned here and must outlive its use.
Api* setApi(Api* table) {
    Api* previous = current;
    current = table;
    return previous;
}

} // namespace win32
