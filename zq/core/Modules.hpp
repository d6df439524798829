#pragma once
// Explicit, ordered module initialisation. Each library exposes one
// initialiser function that first initialises the libraries it builds on,
// then runs its own modules' initialisers in import order through
// initModule(). Nothing relies on the order of C++ static initialisation,
// and nothing is lost when a static library drops an unused object file.

namespace zq::core {

using ModuleFunction = void (*)();

// Runs init once per name (later calls with the same name do nothing) and
// remembers fini, which shutdownModules() runs in reverse order.
void initModule(const char* name, ModuleFunction init, ModuleFunction fini = nullptr);

// Runs the finalisers of every initialised module, last initialised first,
// and forgets them all, so initialisation can run again (tests use that).
void shutdownModules();

// Whether a module of that name has been initialised.
bool isModuleInitialised(const char* name);

} // namespace zq::core
