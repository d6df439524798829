#pragma once
// The binding to the external editing library the text editor drives:
// loading "libSciLexer.so" from the program's own folder or the build
// folder (never the working directory), binding its 4 extra and 155 editor
// entry points, filling its 64-entry callback table and 4-entry factory
// table, the editor and surface objects the library calls back with their
// registries and the surface pool, and surfaces that draw through the GUI
// renderer and the fonts.
//
// The registries own every editor and surface the library may still call
// back, so those stay alive while it refers to them. Surface drawing uses
// currentRenderer, set only while a text editor paints; outside that the
// drawing entries draw nothing.

#include "platform/scintilla/VomApi.hpp"
#include "zq/numra/core/LinearAlgebra.hpp"
#include "zq/wendel/Math.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zq::wendel {

class Font;
class GuiRenderer;

using vec3 = zq::numra::core::vec3;
using scintilla::VomNotification;
using scintilla::VomPoint;
using scintilla::VomRect;
using scintilla::Word;

struct ScintillaApi;

// Where the library is looked for: its Linux file name and the trusted
// folders, in order (the executable's folder, then the build folder).
// interpose, when set, sees the freshly bound entry points before they are
// used: tests put recorders in between.
struct ScintillaLibraryPlace {
    std::string name;
    std::vector<std::string> folders;
    std::function<void(ScintillaApi&)> interpose;
};
ScintillaLibraryPlace& scintillaLibraryPlace();
// Back to the defaults above. For tests.
void resetScintillaLibraryPlace();

// The entry points bound by the last successful load; the editor objects
// call the editor entry points through it.
struct ScintillaApi {
    scintilla::createVomEditorFn createVomEditor = nullptr;
    scintilla::createVomSurfaceFn createVomSurface = nullptr;
#define ZQ_SCINTILLA_API_FIELD(Name, name, Result, Params, Args) scintilla::Editor##Name##Fn name = nullptr;
    ZQ_VOM_EDITOR_ENTRIES(ZQ_SCINTILLA_API_FIELD)
#undef ZQ_SCINTILLA_API_FIELD
};
ScintillaApi& scintillaApi();

// Loads the library (one more user of it for the rest of the run), fills its
// callback and factory tables and binds the editor entry points. Throws
// SharedLibLoadException "Couldn't load shared library '…' : …" or
// SharedLibException "Couldn't load symbol '…' from shared library '…' : …";
// after a failure the entry points bound before stay as they were.
void loadScintilla();

// The renderer a text editor is painting with; null outside its paint.
extern GuiRenderer* currentRenderer;

// The editor side: the library's native editor and the operations its
// callbacks reach (entries 0 to 31), then one forwarding operation per
// editor entry point.
class VomEditor {
public:
    VomEditor();
    virtual ~VomEditor() = default;
    VomEditor(const VomEditor&) = delete;
    VomEditor& operator=(const VomEditor&) = delete;

    // nativeEditor := createVomEditor(this).
    virtual void createNative();

#define ZQ_SCINTILLA_DECLARE_OPERATION(entry, Type, name, Result, Params, Args) virtual Result name Params;
    ZQ_VOM_EDITOR_CALLBACKS(ZQ_SCINTILLA_DECLARE_OPERATION)
#undef ZQ_SCINTILLA_DECLARE_OPERATION

    // Each calls the editor entry point of its name with nativeEditor first.
#define ZQ_SCINTILLA_DECLARE_FORWARD(Name, name, Result, Params, Args) virtual Result name Params;
    ZQ_VOM_EDITOR_ENTRIES(ZQ_SCINTILLA_DECLARE_FORWARD)
#undef ZQ_SCINTILLA_DECLARE_FORWARD

    Word nativeEditor = 0;
};

// The editor object of one text-editor widget, registered for the run.
class WendelEditor : public VomEditor, public std::enable_shared_from_this<WendelEditor> {
public:
    // Creates the native editor, registers the object, prints
    // "WendelEditor.ctor called\n" and turns buffered drawing off and the
    // code page to UTF-8.
    static std::shared_ptr<WendelEditor> create();

    VomRect clientRectangle() override;
    void setMouseCapture(bool on) override;
    bool haveMouseCapture() override;

    // Appends to / unlinks from the editor registry.
    void addToRegistry();
    void removeFromRegistry();

    std::shared_ptr<WendelEditor> next;
    WendelEditor* previous = nullptr;
    bool mouseCapture = false;
    int width = 0;
    int height = 0;

protected:
    WendelEditor() = default;
};

// The surface side: registry links and the library's native surface, and the
// operations its callbacks reach (entries 32 to 63); those draw nothing here.
class VomSurface : public std::enable_shared_from_this<VomSurface> {
public:
    virtual ~VomSurface() = default;
    VomSurface(const VomSurface&) = delete;
    VomSurface& operator=(const VomSurface&) = delete;

    // Appends to / unlinks from the surface registry.
    virtual void addToRegistry();
    virtual void removeFromRegistry();
    // addToRegistry, then createNative when createNativeSide.
    virtual void attach(bool createNativeSide);
    // nativeSurface := createVomSurface(this).
    virtual void createNative();

#define ZQ_SCINTILLA_DECLARE_OPERATION(entry, Type, name, Result, Params, Args) virtual Result name Params;
    ZQ_VOM_SURFACE_CALLBACKS(ZQ_SCINTILLA_DECLARE_OPERATION)
#undef ZQ_SCINTILLA_DECLARE_OPERATION

    std::shared_ptr<VomSurface> next;
    VomSurface* previous = nullptr;
    Word nativeSurface = 0;

protected:
    VomSurface() = default;
};

// A surface drawing through currentRenderer with the 11-pixel
// "verdana.ttf" font, whatever font the library names.
class WendelSurface : public VomSurface {
public:
    // Takes a surface from the pool (reset) or makes one (printing
    // "WendelSurface.ctor called\n"), then attaches it.
    static std::shared_ptr<WendelSurface> obtain(bool createNativeSide);

    // Unregisters, then goes back to the pool.
    void release() override;
    Word initialised() override { return 1; }
    int logPixelsY() override { return 72; }
    int deviceHeightFont(int points) override;
    void rectangleDraw(VomRect rect, Word fore, Word back) override;
    void fillRectangle(VomRect rect, Word back) override;
    void alphaRectangle(VomRect rect, int cornerSize, Word fill, int fillAlpha, Word outline, int outlineAlpha,
                        int flags) override;
    void drawTextNoClip(VomRect rect, Word font, int baseline, const char* text, int length, Word fore,
                        Word back) override;
    void drawTextClipped(VomRect rect, Word font, int baseline, const char* text, int length, Word fore,
                         Word back) override;
    void drawTextTransparent(VomRect rect, Word font, int baseline, const char* text, int length, Word fore) override;
    // The right edge of each character with a glyph at its first byte's
    // offset; other positions are left as they are.
    void measureWidths(Word font, const char* text, int length, int* positions) override;
    int widthText(Word font, const char* text, int length) override;
    int widthChar(Word font, char character) override;
    // The font's ascender plus its descender (a negative number).
    int ascent(Word font) override;
    int descent(Word font) override;
    int height(Word font) override;
    int averageCharWidth(Word font) override;
    void setClip(VomRect rect) override;

    // Pushes this surface on the pool.
    virtual void releaseToPool();
    // (red, green, blue) of 0xRRGGBB, each 0 to 1.
    static vec3 colourOf(Word value);
    virtual vec3 colourValue(Word value) const { return colourOf(value); }
    virtual Font& surfaceFont();
    // action between pushClip and popClip, clipped to clip moved by the
    // renderer's offset.
    virtual void runClipped(GuiRenderer& renderer, const std::function<void()>& action);

    std::shared_ptr<WendelSurface> nextFree;
    Rect clip = Rect::none();

protected:
    WendelSurface();

private:
    void fill(VomRect rect, Word colour, float opacity);
    void setColour(GuiRenderer& renderer, Word value, float opacity);
};

// The registries and the pool, for tests: first and last of each.
WendelEditor* firstEditor();
WendelEditor* lastEditor();
VomSurface* firstSurface();
VomSurface* lastSurface();
WendelSurface* surfacePoolTop();

} // namespace zq::wendel
