#pragma once
// The Win32 window, message, keyboard and GDI services as one replaceable
// table. The free functions with the Win32 names call the current table:
// by default the one over Xlib (and GLX for the pixel formats), while unit
// tests install a fake with setApi() to drive every path without a display.

#include "platform/win32/ApiList.hpp"

namespace win32 {

class Api {
public:
    virtual ~Api() = default;

#define ZQ_WIN32_DECLARE_PURE(result, name, params, ...) virtual result name params = 0;
    ZQ_WIN32_SERVICES(ZQ_WIN32_DECLARE_PURE)
#undef ZQ_WIN32_DECLARE_PURE
};

// The table in use; the Xlib one until setApi() installs another.
Api& api();
// Installs a table (null: back to the Xlib one) and returns the previous one.
Api* setApi(Api* table);
// The Xlib-backed table.
Api& nativeApi();

// The free functions with the Win32 names call the table in use.
#define ZQ_WIN32_FORWARD(result, name, params, ...)                                                                    \
    inline result name params { return api().name(__VA_ARGS__); }
ZQ_WIN32_SERVICES(ZQ_WIN32_FORWARD)
#undef ZQ_WIN32_FORWARD

} // namespace win32
