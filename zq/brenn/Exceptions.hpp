#pragma once
// Throwers of the OpenGL library loader's two errors (an entry point or the
// library not found) and the quoting their messages use. Both throw the base
// Exception: this module declares no exception class.

#include <string>
#include <vector>

namespace zq::brenn {

// A new list of the items, each between double quotes.
std::vector<std::string> quoteEach(const std::vector<std::string>& items);

// Throws Exception "Proc not found: <name>".
[[noreturn]] void throwProcNotFound(const char* name);

// Throws Exception "OpenGL library not found. Tried [<names>] in [<paths>]",
// each name and path in double quotes.
[[noreturn]] void throwLibraryNotFound(const std::vector<std::string>& names, const std::vector<std::string>& paths);

} // namespace zq::brenn
