/*
 * Connects the Scintilla library, opened at run time, to C++ editor and surface objects.
 * loadScintilla opens it, fills its callback tables and publishes its entry points; an editor
 * created afterwards gets a native side and forwards its calls through those entries. Calls in the
 * other direction carry the object's address as a Word, which the trampolines turn back into a
 * method call. Registries own the live editors and surfaces, while released surfaces wait in a
 * pool for reuse. Surfaces draw through currentRenderer.
 */
#include "zq/wendel/Scintilla.hpp"

#include "zq/core/SharedLibrary.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/GuiRenderer.hpp"
#include "zq/wendel/WendelException.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace zq::wendel {

// While this is null the drawing methods return without doing anything, but text measuring still
// works because it needs just the font.
GuiRenderer* currentRenderer = nullptr;

namespace {

// SCI_SETBUFFEREDDRAW and SCI_SETCODEPAGE, sent to every new editor.
constexpr unsigned setBufferedDraw = 2035;
constexpr unsigned setCodePage = 2037;
constexpr Word utf8CodePage = 65001;

// A doubly linked list threaded through the objects themselves. Ownership runs forward: first owns
// the head and each next owns its successor, while previous and last are plain pointers, so no
// ownership cycle forms. An object must not be in the list already when it is appended.
template <typename T>
struct Registry {
    std::mutex lock;
    std::shared_ptr<T> first;
    T* last = nullptr;

    void append(std::shared_ptr<T> object) {
        std::lock_guard guard(lock);
        object->previous = last;
        object->next = nullptr;
        // Taken before the moves below, which leave object empty; last needs the address
        // afterwards.
        T* raw = object.get();
        if (last)
            last->next = std::move(object);
        else
            first = std::move(object);
        last = raw;
    }
    // The object may go with its last owner here: the caller holds one.
    void unlink(T& object) {
        std::lock_guard guard(lock);
        // The head has no previous, so it is recognised by comparison with first. An object that
        // is not linked fails both tests, which makes a second unlink do nothing.
        const bool linked = object.previous || first.get() == &object;
        if (!linked) return;
        // Taking next out first keeps the rest of the chain alive when the link to object is
        // overwritten below. With A, B, C and B leaving, C.previous becomes A and A.next becomes
        // C; when the sole element leaves, first and last both become null.
        std::shared_ptr<T> next = std::move(object.next);
        T* previous = object.previous;
        if (next)
            next->previous = previous;
        else
            last = previous;
        // The linked test above relies on this reset: a stale previous would make a removed object
        // look linked.
        object.previous = nullptr;
        if (previous)
            previous->next = std::move(next);
        else
            first = std::move(next);
    }
};

Registry<WendelEditor>& editors() {
    static Registry<WendelEditor> registry;
    return registry;
}

Registry<VomSurface>& surfaces() {
    static Registry<VomSurface> registry;
    return registry;
}

// A stack of released surfaces: top owns the first one and each nextFree owns the one below it.
struct SurfacePool {
    std::mutex lock;
    std::shared_ptr<WendelSurface> top;
};

SurfacePool& pool() {
    static SurfacePool p;
    return p;
}

// Every load stays for the run: editors never go, and their native sides
// live in the library.
std::vector<std::unique_ptr<core::SharedLibrary>>& loadedLibraries() {
    static std::vector<std::unique_ptr<core::SharedLibrary>> libraries;
    return libraries;
}

// ---- the callback and factory tables ----

template <typename T>
Word objectWord(T* object) {
    // The word is the address of exactly the type passed in. The trampolines cast it back to
    // VomEditor or VomSurface, so callers must pass a pointer of that base type, not of a derived
    // one.
    return reinterpret_cast<Word>(object);
}

// Generates one free function per callback, with the object word as its leading parameter, that
// calls the method of the same name. The Editor and Surface suffixes keep the two sets apart where
// both have a callback of one name.
#define ZQ_SCINTILLA_EDITOR_TRAMPOLINE(entry, Type, name, Result, Params, Args)                                        \
    Result ZQ_VOM_CALL name##Editor ZQ_VOM_WITH_OBJECT Params {                                                        \
        return reinterpret_cast<VomEditor*>(object)->name Args;                                                        \
    }
ZQ_VOM_EDITOR_CALLBACKS(ZQ_SCINTILLA_EDITOR_TRAMPOLINE)
#undef ZQ_SCINTILLA_EDITOR_TRAMPOLINE

#define ZQ_SCINTILLA_SURFACE_TRAMPOLINE(entry, Type, name, Result, Params, Args)                                       \
    Result ZQ_VOM_CALL name##Surface ZQ_VOM_WITH_OBJECT Params {                                                       \
        return reinterpret_cast<VomSurface*>(object)->name Args;                                                       \
    }
ZQ_VOM_SURFACE_CALLBACKS(ZQ_SCINTILLA_SURFACE_TRAMPOLINE)
#undef ZQ_SCINTILLA_SURFACE_TRAMPOLINE

Word* ZQ_VOM_CALL factoryAllocateCell(Word) { return static_cast<Word*>(std::calloc(1, sizeof(Word))); }
// Cells come from calloc in factoryAllocateCell, so they must go back through free and not through
// delete.
void ZQ_VOM_CALL factoryFreeCell(Word* cell) { std::free(cell); }
// The shared_ptr that obtain returns ends with this call; the surface lives on because the surface
// registry owns it until it is released. The cast to VomSurface comes before the conversion to a
// word because the trampolines cast back to that type.
Word ZQ_VOM_CALL factoryObtainSurface(Word) {
    return objectWord(static_cast<VomSurface*>(WendelSurface::obtain(false).get()));
}
void ZQ_VOM_CALL factoryReleaseSurface(Word surface) {
    if (surface) reinterpret_cast<VomSurface*>(surface)->release();
}

// Slots and trampolines are expanded from the same callback lists, so an entry index cannot drift
// from its function. Every pointer is stored under one generic function type, and the library has
// to call each slot with the signature it really has.
void fillTables(scintilla::VomFuncs& funcs, scintilla::VomFactories& factories) {
#define ZQ_SCINTILLA_EDITOR_SLOT(entry, Type, name, Result, Params, Args)                                              \
    funcs.entries[entry] = reinterpret_cast<scintilla::VomAnyFunction>(&name##Editor);
    ZQ_VOM_EDITOR_CALLBACKS(ZQ_SCINTILLA_EDITOR_SLOT)
#undef ZQ_SCINTILLA_EDITOR_SLOT
#define ZQ_SCINTILLA_SURFACE_SLOT(entry, Type, name, Result, Params, Args)                                             \
    funcs.entries[entry] = reinterpret_cast<scintilla::VomAnyFunction>(&name##Surface);
    ZQ_VOM_SURFACE_CALLBACKS(ZQ_SCINTILLA_SURFACE_SLOT)
#undef ZQ_SCINTILLA_SURFACE_SLOT
    factories.entries[0] = reinterpret_cast<scintilla::VomAnyFunction>(&factoryAllocateCell);
    // The factory slots are set by hand, so their order is part of the contract with the library:
    // allocate cell, free cell, obtain surface, release surface.
    factories.entries[1] = reinterpret_cast<scintilla::VomAnyFunction>(&factoryFreeCell);
    factories.entries[2] = reinterpret_cast<scintilla::VomAnyFunction>(&factoryObtainSurface);
    factories.entries[3] = reinterpret_cast<scintilla::VomAnyFunction>(&factoryReleaseSurface);
}

// The library file in the first trusted folder that has it; the first
// folder's candidate when none has (its open fails with the system's text).
std::string libraryPath(const ScintillaLibraryPlace& place) {
    std::string first;
    for (const std::string& folder : place.folders) {
        if (folder.empty()) continue; // never the working directory or the system's search
        const std::string candidate = (std::filesystem::path(folder) / place.name).string();
        if (first.empty()) first = candidate;
        // With the error_code overload a folder that cannot be examined counts as not having the
        // file, and the search goes on instead of throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    // If every folder was empty, the name still gets a directory in front, because a bare file
    // name could send the open to the system's library search.
    return first.empty() ? (std::filesystem::path("/nonexistent") / place.name).string() : first;
}

// The cast is unchecked: Fn must match the real signature of the symbol.
template <typename Fn>
Fn lookup(const core::SharedLibrary& library, const char* name) {
    return reinterpret_cast<Fn>(library.symbol(name));
}

} // namespace

// ---- library ----

namespace {
// Lists the folder of the running executable first, then the build's ZQ_SCILEXER_DIR if that is
// defined. When the executable's link cannot be read, its folder is left out.
ScintillaLibraryPlace defaultPlace() {
    ScintillaLibraryPlace place;
    place.name = "libSciLexer.so";
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) place.folders.push_back(exe.parent_path().string());
#ifdef ZQ_SCILEXER_DIR
    // The emptiness test guards front(), and the comparison avoids looking in the same folder
    // twice.
    if (place.folders.empty() || place.folders.front() != ZQ_SCILEXER_DIR) place.folders.push_back(ZQ_SCILEXER_DIR);
#endif
    return place;
}
} // namespace

// Callers may change the returned record; loadScintilla reads it anew on each call, so a change
// affects later loads and not the library already in use.
ScintillaLibraryPlace& scintillaLibraryPlace() {
    static ScintillaLibraryPlace place = defaultPlace();
    return place;
}

// Replaces the whole record, the interpose hook included.
void resetScintillaLibraryPlace() { scintillaLibraryPlace() = defaultPlace(); }

// Entries are null until loadScintilla fills the table, and the code here tests for that before it
// calls one.
ScintillaApi& scintillaApi() {
    static ScintillaApi api;
    return api;
}

// Collects the entry points in a local table and publishes it near the end, so an exception while
// opening the library, looking up a symbol or interposing leaves the earlier table in force.
// Loading again replaces the table but keeps the earlier library loaded.
void loadScintilla() {
    std::unique_ptr<core::SharedLibrary> library = core::SharedLibrary::open(libraryPath(scintillaLibraryPlace()));
    ScintillaApi api;
    api.createVomEditor = lookup<scintilla::createVomEditorFn>(*library, "createVomEditor");
    api.createVomSurface = lookup<scintilla::createVomSurfaceFn>(*library, "createVomSurface");
    auto getFuncs = lookup<scintilla::getVomFuncsStructFn>(*library, "getVomFuncsStruct");
    auto getFactories = lookup<scintilla::getVomFactoriesStructFn>(*library, "getVomFactoriesStruct");
    scintilla::VomFuncs* funcs = getFuncs();
    scintilla::VomFactories* factories = getFactories();
    // The callbacks are in place before the entry points are published, so no editor made through
    // the new table can call back into unfilled slots. If either table is null, neither is filled.
    if (funcs && factories) fillTables(*funcs, *factories);
#define ZQ_SCINTILLA_BIND(Name, name, Result, Params, Args)                                                            \
    api.name = lookup<scintilla::Editor##Name##Fn>(*library, "Editor_" #Name);
    ZQ_VOM_EDITOR_ENTRIES(ZQ_SCINTILLA_BIND)
#undef ZQ_SCINTILLA_BIND
    if (scintillaLibraryPlace().interpose) scintillaLibraryPlace().interpose(api);
    scintillaApi() = api;
    loadedLibraries().push_back(std::move(library));
}

// ---- editors ----

namespace {
[[noreturn]] void throwUnbound(const char* entryPoint) {
    throwWendelException("The editing library is not loaded: no entry point {}", entryPoint);
}
} // namespace

// The native side is created while the base class is being constructed. Callbacks the library
// makes during that call get the answers of VomEditor, since a derived part does not exist yet.
VomEditor::VomEditor() { createNative(); }

void VomEditor::createNative() {
    // Without a loaded library the object is still constructed; a later call to one of the
    // forwarding methods then throws.
    if (!scintillaApi().createVomEditor) return;
    nativeEditor = scintillaApi().createVomEditor(objectWord(this));
}

// The library's editor callbacks: answers of an editor without a window.
void VomEditor::initialise() {}
void VomEditor::finalise() {}
// An empty rectangle, as there is no window; WendelEditor answers with its own width and height.
VomRect VomEditor::clientRectangle() { return VomRect{}; }
void VomEditor::scrollText(Word) {}
void VomEditor::updateSystemCaret() {}
void VomEditor::setVerticalScrollPos() {}
void VomEditor::setHorizontalScrollPos() {}
Word VomEditor::modifyScrollBars(Word, Word) { return 0; }
void VomEditor::reconfigureScrollBars() {}
void VomEditor::copy() {}
void VomEditor::paste() {}
Word VomEditor::canPaste() { return 1; }
void VomEditor::claimSelection() {}
void VomEditor::notifyChange() {}
void VomEditor::notifyFocus() {}
void VomEditor::setTicking(Word) {}
Word VomEditor::controlId() { return -1; }
void VomEditor::notifyParent(VomNotification) {}
void VomEditor::notifyDoubleClick(Word, Word, Word, Word, Word) {}
void VomEditor::cancelModes() {}
Word VomEditor::keyDefault(Word, Word) { return -1; }
void VomEditor::displayCursor(Word) {}
void VomEditor::setIdle(Word) {}
Word VomEditor::defaultWndProc(Word, Word, Word, Word) { return 0; }
void VomEditor::createCallTip() {}
void VomEditor::copyToClipboard(Word) {}
Word VomEditor::encodedFromUTF8(Word) { return 0; }
void VomEditor::setMouseCapture(bool) {}
bool VomEditor::haveMouseCapture() { return false; }
Word VomEditor::paintContains(Word, Word, Word, Word) { return 1; }
Word VomEditor::validCodePage(Word) { return 1; }
Word VomEditor::transformCase(Word, Word, Word) { return 0; }

// Puts the native handle in front of a forwarded argument list. __VA_OPT__ adds the comma only
// when there are arguments: () becomes (nativeEditor) and (a, b) becomes (nativeEditor, a, b).
#define ZQ_SCINTILLA_PASS_NATIVE(...) (nativeEditor __VA_OPT__(, ) __VA_ARGS__)
// Defines one VomEditor method per library entry point. Each checks its own entry, so the
// exception names the exact function that is absent.
#define ZQ_SCINTILLA_DEFINE_FORWARD(Name, name, Result, Params, Args)                                                  \
    Result VomEditor::name Params {                                                                                    \
        if (!scintillaApi().name) throwUnbound("Editor_" #Name);                                                       \
        return scintillaApi().name ZQ_SCINTILLA_PASS_NATIVE Args;                                                      \
    }
ZQ_VOM_EDITOR_ENTRIES(ZQ_SCINTILLA_DEFINE_FORWARD)
#undef ZQ_SCINTILLA_DEFINE_FORWARD
#undef ZQ_SCINTILLA_PASS_NATIVE

std::shared_ptr<WendelEditor> WendelEditor::create() {
    // Registration uses shared_from_this, which needs an owning shared_ptr, so it happens here and
    // not in the constructor. The registry then shares ownership, and the editor outlives the
    // caller's pointer until removeFromRegistry.
    std::shared_ptr<WendelEditor> editor(new WendelEditor());
    editor->addToRegistry();
    std::fputs("WendelEditor.ctor called\n", stdout);
    std::fflush(stdout);
    // Both messages go through the library's entry points, so loadScintilla must have run before
    // create. The first turns buffered drawing off; the second makes the editor treat its text as
    // UTF-8.
    editor->wndProc(setBufferedDraw, 0, 0);
    editor->wndProc(setCodePage, utf8CodePage, 0);
    return editor;
}

VomRect WendelEditor::clientRectangle() { return VomRect{0, 0, width, height}; }
void WendelEditor::setMouseCapture(bool on) { mouseCapture = on; }
bool WendelEditor::haveMouseCapture() { return mouseCapture; }

void WendelEditor::addToRegistry() { editors().append(shared_from_this()); }

void WendelEditor::removeFromRegistry() {
    // The registry may hold the last reference. This one keeps the object alive until unlink has
    // finished with it and let go of the lock.
    std::shared_ptr<WendelEditor> self = shared_from_this();
    editors().unlink(*this);
}

// The pointers returned here carry no ownership and are null when the registry is empty.
WendelEditor* firstEditor() { return editors().first.get(); }
WendelEditor* lastEditor() { return editors().last; }

// ---- surfaces ----

void VomSurface::addToRegistry() { surfaces().append(shared_from_this()); }

void VomSurface::removeFromRegistry() {
    // Keeps the surface alive while unlink drops the registry's reference.
    std::shared_ptr<VomSurface> self = shared_from_this();
    surfaces().unlink(*this);
}

// Registration comes first, so the surface already has an owner when the library receives its
// address. The native side is skipped when the library itself asked for the surface through its
// factory.
void VomSurface::attach(bool createNativeSide) {
    addToRegistry();
    if (createNativeSide) createNative();
}

void VomSurface::createNative() {
    if (scintillaApi().createVomSurface) nativeSurface = scintillaApi().createVomSurface(objectWord(this));
}

// The library's surface callbacks: a surface that draws nothing.
void VomSurface::release() { removeFromRegistry(); }
Word VomSurface::initialised() { return 1; }
void VomSurface::penColour(Word) {}
// At 72 pixels per inch one point is one pixel, which is why deviceHeightFont can return the
// points unchanged.
int VomSurface::logPixelsY() { return 72; }
int VomSurface::deviceHeightFont(int points) { return points; }
void VomSurface::moveTo(int, int) {}
void VomSurface::lineTo(int, int) {}
void VomSurface::polygon(VomPoint*, int, Word, Word) {}
void VomSurface::rectangleDraw(VomRect, Word, Word) {}
void VomSurface::fillRectangle(VomRect, Word) {}
void VomSurface::fillRectanglePattern(VomRect, Word) {}
void VomSurface::roundedRectangle(VomRect, Word, Word) {}
void VomSurface::alphaRectangle(VomRect, int, Word, int, Word, int, int) {}
void VomSurface::ellipse(VomRect, Word, Word) {}
void VomSurface::copyFrom(VomRect, VomPoint, Word) {}
void VomSurface::drawImage(Word, Word, Word, Word, Word, Word, Word, Word, Word) {}
void VomSurface::drawTextNoClip(VomRect, Word, int, const char*, int, Word, Word) {}
void VomSurface::drawTextClipped(VomRect, Word, int, const char*, int, Word, Word) {}
void VomSurface::drawTextTransparent(VomRect, Word, int, const char*, int, Word) {}
void VomSurface::measureWidths(Word, const char*, int, int*) {}
int VomSurface::widthText(Word, const char*, int) { return 0; }
int VomSurface::widthChar(Word, char) { return 0; }
int VomSurface::ascent(Word) { return 0; }
int VomSurface::descent(Word) { return 0; }
int VomSurface::internalLeading(Word) { return 0; }
int VomSurface::externalLeading(Word) { return 0; }
int VomSurface::height(Word) { return 0; }
int VomSurface::averageCharWidth(Word) { return 0; }
void VomSurface::setClip(VomRect) {}
void VomSurface::flushCachedState() {}
void VomSurface::setUnicodeMode(Word) {}
void VomSurface::setDbcsMode(Word) {}

VomSurface* firstSurface() { return surfaces().first.get(); }
VomSurface* lastSurface() { return surfaces().last; }

// Printed per construction, so a surface reused from the pool does not print it again.
WendelSurface::WendelSurface() {
    std::fputs("WendelSurface.ctor called\n", stdout);
    std::fflush(stdout);
}

std::shared_ptr<WendelSurface> WendelSurface::obtain(bool createNativeSide) {
    std::shared_ptr<WendelSurface> surface;
    {
        std::lock_guard guard(pool().lock);
        if (!pool().top) {
            surface.reset(new WendelSurface());
        } else {
            // Moving top out and then refilling it from nextFree also clears the link of the
            // surface taken. With A above B in the pool, A is handed out and B becomes the top.
            surface = std::move(pool().top);
            pool().top = std::move(surface->nextFree);
            surface->next = nullptr;
            surface->previous = nullptr;
            // Clears what the previous use left behind: a surface attached without a native side
            // must not keep an old handle, nor an old clip rectangle.
            surface->nativeSurface = 0;
            surface->clip = Rect::none();
        }
    }
    // Runs after the pool's lock is released. Creating the native side calls into the library, and
    // a request for another surface from there would block on the same lock.
    surface->attach(createNativeSide);
    return surface;
}

void WendelSurface::release() {
    // Between leaving the registry and entering the pool the surface may have no other owner, so
    // this reference bridges the gap.
    std::shared_ptr<VomSurface> self = shared_from_this();
    removeFromRegistry();
    releaseToPool();
}

void WendelSurface::releaseToPool() {
    std::shared_ptr<WendelSurface> self = std::static_pointer_cast<WendelSurface>(shared_from_this());
    std::lock_guard guard(pool().lock);
    // A surface released twice goes in once: twice would hand it out twice.
    for (const WendelSurface* free = pool().top.get(); free; free = free->nextFree.get())
        if (free == this) return;
    // The old top has to move into nextFree before top is overwritten, or the rest of the pool
    // would be lost.
    nextFree = std::move(pool().top);
    pool().top = std::move(self);
}

WendelSurface* surfacePoolTop() { return pool().top.get(); }

// Bits 16 to 23 go to x, 8 to 15 to y and 0 to 7 to z, each scaled to 0..1; higher bits are
// ignored. Scintilla keeps red in the lowest byte, so red ends up in z: 0x0080FF gives about (0,
// 0.5, 1).
vec3 WendelSurface::colourOf(Word value) {
    constexpr float scale = 1.0f / 255.0f;
    return vec3(static_cast<float>((value >> 16) & 0xFF) * scale, static_cast<float>((value >> 8) & 0xFF) * scale,
                static_cast<float>(value & 0xFF) * scale);
}

// The font words the library passes are ignored. Measuring and drawing share this one font, which
// keeps the reported positions in step with the drawn text.
Font& WendelSurface::surfaceFont() { return getFont("verdana.ttf", 11); }

void WendelSurface::setColour(GuiRenderer& renderer, Word value, float opacity) {
    const vec3 c = colourValue(value);
    // Passed in reverse order, z first, because the unpacked colour has red in z and blue in x.
    renderer.colorComponents(c.z, c.y, c.x, opacity);
}

// Runs the action with the renderer's clip narrowed to this surface's clip, if it has one. The pop
// is repeated in the catch branch so that pushes and pops stay balanced when the action throws.
void WendelSurface::runClipped(GuiRenderer& renderer, const std::function<void()>& action) {
    renderer.pushClip();
    if (!clip.isNone()) {
        // The clip is kept in surface coordinates and moved to window coordinates here: 10 to 50
        // with an offset of 100 becomes 110 to 150.
        const vec2 offset = renderer.getOffset();
        renderer.intersectClip(makeRect(vec2(clip.min.x + offset.x, clip.min.y + offset.y),
                                        vec2(clip.max.x + offset.x, clip.max.y + offset.y)));
    }
    try {
        action();
    } catch (...) {
        renderer.popClip();
        throw;
    }
    renderer.popClip();
}

namespace {
Rect rectOf(VomRect r) {
    return makeRect(vec2(static_cast<float>(r.left), static_cast<float>(r.top)),
                    vec2(static_cast<float>(r.right), static_cast<float>(r.bottom)));
}

// The pen of the text calls: the line's top-left corner, the baseline less
// the font's size above, in window pixels.
vec2i textPen(GuiRenderer& renderer, Font& font, VomRect rect, int baseline) {
    // The offset is added here because the pen is in window pixels, whereas rectangles are handed
    // to the renderer without it. With left 5, baseline 30, font size 11 and offset (100, 50) the
    // pen is (105, 69).
    const vec2 offset = renderer.getOffset();
    return vec2i(static_cast<int>(static_cast<float>(rect.left) + offset.x),
                 static_cast<int>(static_cast<float>(baseline - font.size()) + offset.y));
}
} // namespace

void WendelSurface::fill(VomRect rect, Word colour, float opacity) {
    GuiRenderer* renderer = currentRenderer;
    if (!renderer) return;
    renderer->setStyle(nullptr);
    renderer->resetState();
    runClipped(*renderer, [&] {
        setColour(*renderer, colour, opacity);
        renderer->rect(rectOf(rect));
    });
}

// Converts points at 72 pixels per inch, with half of 72 added for rounding. For 11 points this is
// 828 / 72, which integer division cuts to 11, in agreement with logPixelsY.
int WendelSurface::deviceHeightFont(int points) { return (points * 72 + 36) / 72; }

// Fills the whole area with the fore colour; no separate outline is drawn and the back colour is
// ignored.
void WendelSurface::rectangleDraw(VomRect rect, Word fore, Word) { fillRectangle(rect, fore); }

void WendelSurface::fillRectangle(VomRect rect, Word back) { fill(rect, back, 1.0f); }

// Corner size and outline are ignored. The alpha maps 0..255 to an opacity of 0..1, so 128 gives
// about 0.5; it is not clamped.
void WendelSurface::alphaRectangle(VomRect rect, int, Word fillColour, int fillAlpha, Word, int, int) {
    fill(rect, fillColour, static_cast<float>(fillAlpha) / 255.0f);
}

// Draws background and text directly, without runClipped, so the rectangle from setClip does not
// apply to either.
void WendelSurface::drawTextNoClip(VomRect rect, Word, int baseline, const char* text, int length, Word fore,
                                   Word back) {
    GuiRenderer* renderer = currentRenderer;
    if (!renderer) return;
    Font& font = surfaceFont();
    renderer->setStyle(nullptr);
    renderer->resetState();
    setColour(*renderer, back, 1.0f);
    renderer->rect(rectOf(rect));
    vec2i pen = textPen(*renderer, font, rect, baseline);
    renderer->resetState();
    setColour(*renderer, fore, 1.0f);
    // Null text or a negative length becomes an empty view; cast unchecked, a negative length
    // would turn into a huge size.
    font.print(std::string_view(text, text ? static_cast<std::size_t>(std::max(0, length)) : 0), pen);
}

void WendelSurface::drawTextClipped(VomRect rect, Word font, int baseline, const char* text, int length, Word fore,
                                    Word back) {
    // The background must come first, or it would cover the text. Each of the two steps applies
    // the surface's clip by itself.
    fillRectangle(rect, back);
    drawTextTransparent(rect, font, baseline, text, length, fore);
}

void WendelSurface::drawTextTransparent(VomRect rect, Word, int baseline, const char* text, int length, Word fore) {
    GuiRenderer* renderer = currentRenderer;
    if (!renderer) return;
    Font& font = surfaceFont();
    vec2i pen = textPen(*renderer, font, rect, baseline);
    renderer->resetState();
    runClipped(*renderer, [&] {
        setColour(*renderer, fore, 1.0f);
        font.print(std::string_view(text, text ? static_cast<std::size_t>(std::max(0, length)) : 0), pen);
    });
}

// Stores running right edges, not single widths: a glyph with its pen at 6 and an advance of 7
// stores 13. Only positions that layoutText reports are written, so other entries keep the
// caller's values.
void WendelSurface::measureWidths(Word, const char* text, int length, int* positions) {
    if (!text || !positions || length <= 0) return;
    surfaceFont().layoutText(std::string_view(text, static_cast<std::size_t>(length)),
                             [&](std::size_t position, char32_t, vec2i pen, const Glyph& glyph) {
                                 positions[position] = pen.x + glyph.advanceX;
                             });
}

int WendelSurface::widthText(Word, const char* text, int length) {
    // The length test has to precede the cast to an unsigned size.
    if (!text || length <= 0) return 0;
    return surfaceFont().textWidth(std::string_view(text, static_cast<std::size_t>(length)));
}

int WendelSurface::widthChar(Word, char character) { return surfaceFont().textWidth(std::string_view(&character, 1)); }

// The descender is negative for parts below the baseline, so adding it shortens the ascent. With
// ascender 11 and descender -2, the ascent is 9 and the descent 2.
int WendelSurface::ascent(Word) {
    Font& font = surfaceFont();
    return font.ascender() + font.descender();
}

int WendelSurface::descent(Word) { return -surfaceFont().descender(); }

// The descender cancels out in this sum, which leaves the font's ascender: 9 + 2 = 11 in the same
// example.
int WendelSurface::height(Word font) { return ascent(font) + descent(font); }

// The width of one letter serves as the average.
int WendelSurface::averageCharWidth(Word font) { return widthChar(font, 'n'); }

// Replaces the earlier clip instead of intersecting with it. It stays in force until the next call
// or until the surface is reused from the pool.
void WendelSurface::setClip(VomRect rect) { clip = rectOf(rect); }

} // namespace zq::wendel
