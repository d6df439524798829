/*
 * Keeps a list of initialised modules in the order they were registered, so that shutdown can run
 * their finalisers backwards. A name on the list makes further initModule calls for it do nothing.
 */
#include "zq/core/Modules.hpp"

#include <string>
#include <vector>

namespace zq::core {

namespace {

struct Module {
    std::string name;
    ModuleFunction fini;
};

std::vector<Module>& modules() {
    static std::vector<Module> list;
    return list;
}

} // namespace

bool isModuleInitialised(const char* name) {
    for (const Module& m : modules())
        if (m.name == name) return true;
    return false;
}

void initModule(const char* name, ModuleFunction init, ModuleFunction fini) {
    if (isModuleInitialised(name)) return;
    // Registered before running, so an initialiser that re-enters is a no-op.
    modules().push_back({name, fini});
    if (init) init();
}

void shutdownModules() {
    std::vector<Module> list;
    // The registry is emptied before any finaliser runs, so a finaliser already sees every module
    // as uninitialised and cannot disturb the list being walked.
    list.swap(modules());
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->fini) it->fini();
}

} // namespace zq::core
