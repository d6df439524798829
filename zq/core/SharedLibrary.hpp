#pragma once
// Opening shared libraries at run time and looking their symbols up.

#include "zq/core/Exception.hpp"

#include <memory>
#include <string>

namespace zq::core {

// A failure of the facility: a missing symbol or a failed release.
class SharedLibException : public Exception {
public:
    using Exception::Exception;
    const char* typeName() const noexcept override { return "zq.core.SharedLibrary.SharedLibException"; }
};

// A library that could not be opened.
class SharedLibLoadException : public SharedLibException {
public:
    using SharedLibException::SharedLibException;
    const char* typeName() const noexcept override { return "zq.core.SharedLibrary.SharedLibLoadException"; }
};

// One user of an opened library; the system shares the library between
// users of the same path and closes it when the last one releases it.
class SharedLibrary {
public:
    // Throws SharedLibLoadException "Couldn't load shared library '<path>' : <reason>".
    static std::unique_ptr<SharedLibrary> open(const std::string& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Throws SharedLibException "Couldn't load symbol '<name>' from shared
    // library '<path>' : <reason>" when the symbol is missing.
    void* symbol(const char* name) const;
    // The symbol's address, or null when the library has none of that name.
    void* findSymbol(const char* name) const noexcept;
    // Drops this user; throws SharedLibException when the system refuses.
    void release();

    const std::string& path() const noexcept { return path_; }

private:
    SharedLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    void* handle_;
    std::string path_;
};

} // namespace zq::core
