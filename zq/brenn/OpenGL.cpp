/*
 * Finds and opens the GL and GLU libraries, fills the entry-point tables from them, and answers
 * which extensions a context supports. loadOpenGL searches for GL and then GLU, and each library
 * that opens has its slots resolved at once. The open libraries and the table of registered checks
 * are shared by the whole process, while extension results and use counts live in the context's
 * handle. An extension has to be registered before extensionScope can accept its id.
 */
#include "zq/brenn/OpenGL.hpp"

#include "zq/brenn/Exceptions.hpp"
#include "zq/core/SharedLibrary.hpp"
#include "zq/brenn/platform/Win32.hpp"
#include "zq/core/Exception.hpp"

#include <fnmatch.h>

#include <filesystem>
#include <memory>
#include <mutex>

namespace zq::brenn {
using core::SharedLibLoadException;
using core::SharedLibrary;

namespace {

// Held by loadOpenGL and resetOpenGLLoading for their whole run. It is not recursive, so nothing
// they call may enter either of them again.
std::mutex openGLLoadLock;
bool openGLLoaded = false;
std::unique_ptr<SharedLibrary> glLibrary;
std::unique_ptr<SharedLibrary> gluLibrary;

bool matchesName(const std::string& fileName, const std::string& pattern) {
    // The name from the list is the pattern and case is ignored: "libgl.so*" matches a file called
    // "libGL.so.1".
    return fnmatch(pattern.c_str(), fileName.c_str(), FNM_CASEFOLD) == 0;
}

bool isFolder(const std::filesystem::directory_entry& entry) {
    try {
        return entry.is_directory();
    } catch (...) {
        return true; // an entry whose kind cannot be told is skipped like a folder
    }
}

bool tryLoad(std::unique_ptr<SharedLibrary>& library, void (*unload)(), const std::string& path) {
    // The library held so far goes first, along with its slots, so a failed attempt leaves none
    // loaded and a successful one starts with an empty table.
    unload();
    try {
        library = SharedLibrary::open(path);
    } catch (const SharedLibLoadException&) {
        // Only a load failure means "try the next candidate"; other exceptions end the search.
        return false;
    }
    return library != nullptr;
}

void unload(std::unique_ptr<SharedLibrary>& library, void (*clearSlots)()) {
    if (!library) return;
    // Slots are nulled while the library is still held, so none of them outlives the code it
    // points to.
    clearSlots();
    // Moving it out first makes the global null before release runs, even if release throws.
    std::unique_ptr<SharedLibrary> released = std::move(library);
    released->release();
}

void clearGLSlots() {
    // Both tables are resolved from the GL library, so both must be emptied when it goes.
    clearWGLEntryPoints();
    clearGLEntryPoints();
}

void* lookup(const std::unique_ptr<SharedLibrary>& library, const char* name) {
    void* address = library ? library->symbol(name) : nullptr;
    // Reached for a null symbol and also when no library is loaded. The throw stops the table
    // loader midway.
    if (!address) throwProcNotFound(name);
    return address;
}

// Returns null where lookup would throw, which lets an older GLU library load without the later
// additions.
void* getOptionalGLUProc(const char* name) { return gluLibrary ? gluLibrary->findSymbol(name) : nullptr; }

void resolveGLTables() {
    loadWGLEntryPoints(getGLProc);
    loadGLEntryPoints(getGLProc);
}

void resolveGLUTable() { loadGLUEntryPoints(getGLUProc, getOptionalGLUProc); }

} // namespace

void loadOpenGL() {
    std::lock_guard<std::mutex> guard(openGLLoadLock);
    if (openGLLoaded) return;
    findLibrary(glLibraryNames, resolveGLTables, tryLoadGLLibrary);
    findLibrary(gluLibraryNames, resolveGLUTable, tryLoadGLULibrary);
    // Set only after both searches succeed. If one throws, the flag stays false and the next call
    // searches for both libraries again.
    openGLLoaded = true;
}

void findLibrary(const std::vector<std::string>& names, const std::function<void()>& onFound,
                 const std::function<bool(const std::string& path)>& tryLoad) {
    namespace fs = std::filesystem;
    // Folders are tried in list order, and the first library that opens ends the search. An
    // exception from onFound passes to the caller; no further candidate is tried.
    for (const std::string& folder : librarySearchPaths) {
        // An empty folder entry hands the names to tryLoad as they stand, without a path or
        // pattern matching, so here the order of names decides.
        if (folder.empty()) {
            for (const std::string& name : names) {
                if (tryLoad(name)) {
                    onFound();
                    return;
                }
            }
            continue;
        }
        if (!fs::is_directory(folder)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (isFolder(entry)) continue;
            const std::string fileName = entry.path().filename().string();
            // Inside a folder the directory listing is the outer loop, so the file listed first
            // wins over a name earlier in the list. A file that matches but fails to open is tried
            // again for each further name it matches.
            for (const std::string& name : names) {
                if (matchesName(fileName, name) && tryLoad(folder + "/" + fileName)) {
                    onFound();
                    return;
                }
            }
        }
    }
    throwLibraryNotFound(names, librarySearchPaths);
}

bool tryLoadGLLibrary(const std::string& path) { return tryLoad(glLibrary, unloadGLLibrary, path); }
bool tryLoadGLULibrary(const std::string& path) { return tryLoad(gluLibrary, unloadGLULibrary, path); }

void unloadGLLibrary() { unload(glLibrary, clearGLSlots); }
void unloadGLULibrary() { unload(gluLibrary, clearGLUEntryPoints); }

void* getGLProc(const char* name) { return lookup(glLibrary, name); }
void* getGLUProc(const char* name) { return lookup(gluLibrary, name); }

std::string openGLLibraryPath() { return glLibrary ? glLibrary->path() : std::string(); }
std::string openGLULibraryPath() { return gluLibrary ? gluLibrary->path() : std::string(); }

void detail::resetOpenGLLoading() {
    std::lock_guard<std::mutex> guard(openGLLoadLock);
    // GLU goes before GL because GLU itself calls into GL.
    unloadGLULibrary();
    unloadGLLibrary();
    openGLLoaded = false;
}

// ---- extension support ----

std::vector<ExtensionSupportCheck> extensionSupportChecks;

void registerExtension(std::uint32_t id, ExtensionSupportCheck check) {
    // Ids index the table directly. Registering id 7 in an empty table grows it to 8 entries with
    // 0 to 6 null, which extensionScope treats as unsupported. Registering an id again replaces
    // its check.
    if (extensionSupportChecks.size() <= id) extensionSupportChecks.resize(id + 1);
    extensionSupportChecks[id] = check;
}

namespace {
// The cached answer, if the extension was checked on this handle.
bool cachedSupport(const GLHandle& handle, std::uint32_t id, bool& supported) {
    // An empty inner list means "not checked yet"; a checked extension has at least one element,
    // and a null first element records it as unsupported.
    if (handle.extensionEntryPoints.size() <= id || handle.extensionEntryPoints[id].empty()) return false;
    supported = handle.extensionEntryPoints[id][0] != nullptr;
    return true;
}
} // namespace

bool checkExtensionSupport(const GL& gl, std::uint32_t id, ExtensionDetection detect) {
    if (!gl.handle) return false;
    GLHandle& handle = *gl.handle;
    bool supported = false;
    if (cachedSupport(handle, id, supported)) return supported;
    std::lock_guard<std::recursive_mutex> guard(handle.lock);
    // Asked again under the lock, since another thread may have finished the detection while this
    // one waited.
    if (cachedSupport(handle, id, supported)) return supported;
    if (handle.extensionEntryPoints.size() <= id) {
        // Both vectors grow together, so an id that has been checked here also has a use count,
        // starting at 0.
        handle.extensionEntryPoints.resize(id + 1);
        handle.extensionUseCounts.resize(id + 1, 0);
    }
    // Runs with the handle's lock held; as the lock is recursive, detect may check other
    // extensions on the same handle. The result is stored by index afterwards, so a resize during
    // detect does no harm.
    std::vector<void*> entryPoints = detect(gl);
    if (entryPoints.empty()) entryPoints.push_back(nullptr); // stored as checked: unsupported
    supported = entryPoints[0] != nullptr;
    handle.extensionEntryPoints[id] = std::move(entryPoints);
    return supported;
}

void* extensionEntryPoint(const GL& gl, std::uint32_t id, std::size_t index, const char* callName) {
    const GLHandle* handle = gl.handle.get();
    // Element 0 decides whether the extension as a whole is supported, so it must be set even when
    // another index is asked for. The requested entry can be null on its own, and that throws too.
    if (!handle || handle->extensionEntryPoints.size() <= id || handle->extensionEntryPoints[id].size() <= index ||
        !handle->extensionEntryPoints[id][0] || !handle->extensionEntryPoints[id][index])
        throw zq::core::Exception(std::string("Extension function not available on this context: ") + callName);
    return handle->extensionEntryPoints[id][index];
}

void ExtensionScope::changeUseCounts(int delta) const {
    // There is no bounds check: the vector must already reach every id, as it does after
    // checkExtensionSupport has run for it. With a count of 0 the handle is not touched.
    for (std::uint16_t i = 0; i < count; ++i) handle->extensionUseCounts[ids[i]] += delta;
}

ExtensionScope extensionScope(const GL& gl, const std::uint16_t* ids, std::size_t count) {
    // Keeps the copy into the scope's fixed array within bounds.
    if (count > maxScopeExtensions) throw zq::core::Exception("An extension scope holds at most 30 extensions");
    ExtensionScope scope;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t id = ids[i];
        ExtensionSupportCheck check = id < extensionSupportChecks.size() ? extensionSupportChecks[id] : nullptr;
        // One unregistered or unsupported id is enough to return the scope as constructed, with no
        // handle or ids stored. The scope is filled in only after the whole list has passed, so it
        // never holds part of the list.
        if (!check || !check(gl)) return scope;
    }
    scope.valid = true;
    scope.handle = gl.handle;
    std::copy(ids, ids + count, scope.ids.begin());
    scope.count = static_cast<std::uint16_t>(count);
    return scope;
}

void initOpenGLModule() {}

} // namespace zq::brenn
