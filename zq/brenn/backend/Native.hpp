#pragma once
// The native backend of this platform: the Win32 window with its WGL context.

#include "zq/brenn/backend/native/Win32.hpp"

namespace zq::brenn::backend {

using GLWindow = native::GLWindow;

} // namespace zq::brenn::backend
