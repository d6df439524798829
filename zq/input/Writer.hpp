#pragma once
// The input writer of the native window.

#include "zq/input/writer/Win32.hpp"
