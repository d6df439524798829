/*
 * Wraps the dlopen family in an owning object whose failures become exceptions carrying the
 * system's reason text. dlerror is cleared before the calls whose error is read, so an older
 * failure is not reported.
 */
#include "zq/core/SharedLibrary.hpp"

#include <dlfcn.h>

namespace zq::core {

namespace {
std::string lastError() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}
} // namespace

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& path) {
    dlerror();
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the symbols from serving libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw SharedLibLoadException("Couldn't load shared library '" + path + "' : " + lastError());
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, path));
}

SharedLibrary::~SharedLibrary() {
    if (handle_) dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const {
    dlerror();
    void* address = dlsym(handle_, name);
    // A symbol's address may itself be null, so the error text decides, not the address.
    if (const char* error = dlerror())
        throw SharedLibException("Couldn't load symbol '" + std::string(name) + "' from shared library '" + path_ +
                                 "' : " + error);
    return address;
}

void* SharedLibrary::findSymbol(const char* name) const noexcept { return dlsym(handle_, name); }

void SharedLibrary::release() {
    void* handle = handle_;
    // Cleared before closing, so the destructor does not close the handle again, even when this
    // throws.
    handle_ = nullptr;
    dlerror();
    if (handle && dlclose(handle) != 0)
        throw SharedLibException("Couldn't release shared library '" + path_ + "' : " + lastError());
}

} // namespace zq::core
