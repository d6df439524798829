// A FreeType-like library for the font tests: it forwards every entry point
// the fonts call to the system's FreeType, but has no FT_Library_SetLcdFilter,
// like a FreeType built without sub-pixel rendering support.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {
// Opens the system library on the first call and keeps the handle for the life of the process. A
// failed load aborts, so callers never receive null.
void* realFreeType() {
    static void* handle = [] {
        // RTLD_LOCAL keeps the library's symbols out of the global scope, so they are reached
        // through this handle.
        void* h = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            std::fprintf(stderr, "fake FreeType: %s\n", dlerror());
            std::abort();
        }
        return h;
    }();
    return handle;
}

template <typename F>
F real(const char* name) {
    // Searching by handle finds the system's function; an ordinary reference to the name could
    // resolve to the wrapper of the same name defined below.
    void* address = dlsym(realFreeType(), name);
    if (!address) {
        std::fprintf(stderr, "fake FreeType: no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(address);
}
} // namespace

// The name serves twice: decltype takes the function's type from the FreeType header, and #name is
// the symbol looked up. It expands to a return statement, which is also valid in a void function
// such as FT_Done_Glyph.
#define FORWARD(name, ...) return real<decltype(&::name)>(#name)(__VA_ARGS__)

extern "C" {
FT_Error FT_Init_FreeType(FT_Library* library) { FORWARD(FT_Init_FreeType, library); }
FT_Error FT_Done_FreeType(FT_Library library) { FORWARD(FT_Done_FreeType, library); }
FT_Error FT_Open_Face(FT_Library library, const FT_Open_Args* args, FT_Long index, FT_Face* face) {
    FORWARD(FT_Open_Face, library, args, index, face);
}
FT_Error FT_Done_Face(FT_Face face) { FORWARD(FT_Done_Face, face); }
FT_Error FT_Set_Pixel_Sizes(FT_Face face, FT_UInt width, FT_UInt height) {
    FORWARD(FT_Set_Pixel_Sizes, face, width, height);
}
FT_Long FT_MulFix(FT_Long a, FT_Long b) { FORWARD(FT_MulFix, a, b); }
FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong code) { FORWARD(FT_Get_Char_Index, face, code); }
FT_Error FT_Get_Kerning(FT_Face face, FT_UInt left, FT_UInt right, FT_UInt mode, FT_Vector* kerning) {
    FORWARD(FT_Get_Kerning, face, left, right, mode, kerning);
}
FT_Error FT_Load_Glyph(FT_Face face, FT_UInt index, FT_Int32 flags) { FORWARD(FT_Load_Glyph, face, index, flags); }
FT_Error FT_Get_Glyph(FT_GlyphSlot slot, FT_Glyph* glyph) { FORWARD(FT_Get_Glyph, slot, glyph); }
void FT_Done_Glyph(FT_Glyph glyph) { FORWARD(FT_Done_Glyph, glyph); }
FT_Error FT_Render_Glyph(FT_GlyphSlot slot, FT_Render_Mode mode) { FORWARD(FT_Render_Glyph, slot, mode); }
}
