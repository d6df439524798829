#pragma once
// Run-time loading of the OpenGL and GLU libraries with every WGL, OpenGL
// 1.1 and GLU entry point, and the per-context extension support: whether
// an extension is supported on a context, cached with its entry points in
// the context's GLHandle, and extension scopes that run a block only when
// all their extensions are supported.

#include "zq/brenn/Common.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace zq::brenn {

// Opens both libraries and resolves all three tables, once per process;
// returns at once after a successful run. Throws "OpenGL library not found.
// Tried [...] in [...]" when no candidate of a library opens, or the lookup
// error of a missing entry point; the next call then searches again.
void loadOpenGL();

// Tries each candidate of names in each of librarySearchPaths in turn (a
// folder's files by case-insensitive name match, the empty path by bare
// name) until tryLoad opens one, then runs onFound. Throws
// throwLibraryNotFound when none opens.
void findLibrary(const std::vector<std::string>& names, const std::function<void()>& onFound,
                 const std::function<bool(const std::string& path)>& tryLoad);

// Candidate tests of the two searches: release the library opened before,
// then open path; false when it cannot be opened.
bool tryLoadGLLibrary(const std::string& path);
bool tryLoadGLULibrary(const std::string& path);
// Release the library and clear every slot resolved from it.
void unloadGLLibrary();
void unloadGLULibrary();

// The resolvers: the address of a symbol of the open library; a missing
// symbol raises the shared-library error.
void* getGLProc(const char* name);
void* getGLUProc(const char* name);

// The path of the open OpenGL / GLU library; empty when none is open.
std::string openGLLibraryPath();
std::string openGLULibraryPath();

namespace detail {
// Unloads both libraries and forgets a successful load, so tests can load
// again from another place.
void resetOpenGLLoading();
} // namespace detail

// ---- extension support ----

// Takes a GL value whose context is current; answers whether the extension
// is supported there.
using ExtensionSupportCheck = bool (*)(const GL& gl);
// Finds an extension's entry points on the current context; entry 0 null
// means unsupported.
using ExtensionDetection = std::vector<void*> (*)(const GL& gl);

// Support checks by extension id; empty slots for ids nobody registered.
extern std::vector<ExtensionSupportCheck> extensionSupportChecks;
void registerExtension(std::uint32_t id, ExtensionSupportCheck check);

// The support check of an extension: its cached answer on gl's context, or
// detection once (under the handle's lock) and the answer stored.
bool checkExtensionSupport(const GL& gl, std::uint32_t id, ExtensionDetection detect);

// Entry point index of an extension on gl's context, as detection stored
// it; throws when the extension was not found supported there.
void* extensionEntryPoint(const GL& gl, std::uint32_t id, std::size_t index, const char* callName);

constexpr std::size_t maxScopeExtensions = 30;

struct ExtensionScope {
    std::shared_ptr<GLHandle> handle;
    std::array<std::uint16_t, maxScopeExtensions> ids{};
    std::uint16_t count = 0;
    bool valid = false;

    // Runs block when every extension is supported, with their use counts
    // raised meanwhile; returns whether it ran.
    template <typename Block>
    bool run(Block&& block) const {
        if (!valid) return false;
        struct Use {
            const ExtensionScope& scope;
            explicit Use(const ExtensionScope& s) : scope(s) { scope.changeUseCounts(+1); }
            ~Use() { scope.changeUseCounts(-1); }
        } use(*this);
        block();
        return true;
    }

    void changeUseCounts(int delta) const;
};

// Checks the extensions in order, stopping at the first unsupported one (the
// scope is then not valid). Throws for more than 30 ids; an id no extension
// registered counts as unsupported.
ExtensionScope extensionScope(const GL& gl, const std::uint16_t* ids, std::size_t count);
inline ExtensionScope extensionScope(const GL& gl, std::initializer_list<std::uint16_t> ids) {
    return extensionScope(gl, ids.begin(), ids.size());
}

// Module initialiser of the loader (nothing to do but be ordered).
void initOpenGLModule();

} // namespace zq::brenn
