/*
 * Opens font faces with a FreeType library loaded at run time, rasterises glyphs into RGBA bitmaps
 * and draws text as textured quads. A font request brings the library up, then returns the cached
 * font or reads the face through the virtual file system. A glyph is rasterised on first request
 * and kept in its font; its first drawing uploads the pixels to the icon cache and drops the
 * memory copy. Library, function table, font cache and renderer pointer are process-wide: a
 * renderer must be set before text is drawn, and resetting the fonts ends every reference handed
 * out by the cache.
 */
#include "zq/wendel/Font.hpp"

#include "zq/core/SharedLibrary.hpp"
#include "zq/wendel/FontRenderer.hpp"
#include "zq/wendel/IconCache.hpp"
#include "zq/wendel/Vfs.hpp"
#include "zq/wendel/WendelException.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_LCD_FILTER_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace zq::wendel {

namespace {

// FreeType's entry points, resolved by name from the library opened at run
// time (the product links no FreeType). Only the LCD-filter setting and the
// two release calls may be missing.
struct FreeTypeApi {
    // decltype takes just the type from FreeType's headers and evaluates nothing, so these members
    // create no link-time reference.
    decltype(&::FT_Init_FreeType) initFreeType = nullptr;
    decltype(&::FT_Done_FreeType) doneFreeType = nullptr;
    decltype(&::FT_Open_Face) openFace = nullptr;
    decltype(&::FT_Done_Face) doneFace = nullptr;
    decltype(&::FT_Set_Pixel_Sizes) setPixelSizes = nullptr;
    decltype(&::FT_MulFix) mulFix = nullptr;
    decltype(&::FT_Library_SetLcdFilter) setLcdFilter = nullptr;
    decltype(&::FT_Get_Char_Index) getCharIndex = nullptr;
    decltype(&::FT_Get_Kerning) getKerning = nullptr;
    decltype(&::FT_Load_Glyph) loadGlyph = nullptr;
    decltype(&::FT_Get_Glyph) getGlyph = nullptr;
    decltype(&::FT_Done_Glyph) doneGlyph = nullptr;
    decltype(&::FT_Render_Glyph) renderGlyph = nullptr;
};

// F is deduced from the slot, so the untyped address is cast to the slot's own function type. The
// compiler cannot check name against slot; a mismatch would show only when the function is called.
template <typename F>
void resolve(const core::SharedLibrary& library, F& slot, const char* name, bool required) {
    void* address = required ? library.symbol(name) : library.findSymbol(name);
    slot = reinterpret_cast<F>(address);
}

FreeTypeApi loadApi(const core::SharedLibrary& library) {
    FreeTypeApi api;
    resolve(library, api.initFreeType, "FT_Init_FreeType", true);
    resolve(library, api.doneFreeType, "FT_Done_FreeType", false);
    resolve(library, api.openFace, "FT_Open_Face", true);
    resolve(library, api.doneFace, "FT_Done_Face", false);
    resolve(library, api.setPixelSizes, "FT_Set_Pixel_Sizes", true);
    resolve(library, api.mulFix, "FT_MulFix", true);
    resolve(library, api.setLcdFilter, "FT_Library_SetLcdFilter", false);
    resolve(library, api.getCharIndex, "FT_Get_Char_Index", true);
    resolve(library, api.getKerning, "FT_Get_Kerning", true);
    resolve(library, api.loadGlyph, "FT_Load_Glyph", true);
    resolve(library, api.getGlyph, "FT_Get_Glyph", true);
    resolve(library, api.doneGlyph, "FT_Done_Glyph", true);
    resolve(library, api.renderGlyph, "FT_Render_Glyph", true);
    return api;
}

// FreeType's own text for an error code, from its error table.
const char* freeTypeErrorText(FT_Error code) {
    // clang-format off
#undef FTERRORS_H_
// These macros turn FreeType's error list into the cases of a switch when its header is included
// once more. Undefining the include guard beforehand is what lets that second inclusion produce
// text.
#define FT_ERROR_START_LIST switch (code) {
#define FT_ERRORDEF(e, v, s) case v: return s;
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
    // clang-format on
    return "unknown error";
}

// Orders by size, then by face: size 12 with face "b" comes before size 14 with face "a". Being
// transparent, it compares a FontKey with a View directly, so a cache lookup builds no string.
struct KeyLess {
    using is_transparent = void;
    struct View {
        std::string_view face;
        int size;
    };
    static View view(const FontKey& k) { return {k.face, k.size}; }
    static View view(const View& v) { return v; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
        const View x = view(a), y = view(b);
        return x.size != y.size ? x.size < y.size : x.face < y.face;
    }
};

// Module state of the font cache: the library, its handle, the fonts.
struct FontMngr {
    std::string libraryPath = "libfreetype.so.6";
    std::unique_ptr<core::SharedLibrary> library;
    FreeTypeApi api;
    // Null until initFreeType succeeds, which is how that function knows whether work is left.
    FT_Library handle = nullptr;
    std::map<FontKey, std::unique_ptr<Font>, KeyLess> cache;
    // Borrowed. drop leaves it alone, so the renderer stays set across resetFonts.
    FontRenderer* renderer = nullptr;

    ~FontMngr() { drop(); }
    // Tears down from users to provider: faces, library handle, function table, then the library
    // holding the code. Another order would call into an unloaded library or leave pointers into
    // it. On a state that was not initialised, nothing happens.
    void drop() {
        cache.clear(); // fonts release their faces before the library goes
        if (handle && api.doneFreeType) api.doneFreeType(handle);
        handle = nullptr;
        api = {};
        library.reset();
    }
};

FontMngr& mngr() {
    static FontMngr state;
    return state;
}

const FreeTypeApi& api() { return mngr().api; }

// Marks texture coordinates that no upload has filled in yet.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A glyph wider or taller than a texture page of the icon cache can never be
// drawn (its upload raises the page error), so it is measured but not
// rasterised: a face or size from outside cannot make it cost gigabytes.
constexpr int maxGlyphSide = 512;

// Row y of a FreeType bitmap, top row first, whatever the sign of its pitch.
const std::uint8_t* bitmapRow(const FT_Bitmap& bitmap, int y) {
    // With a negative pitch the buffer begins with the bottom row. For pitch -4 and 3 rows, top is
    // buffer + 8 and row 2 lies at buffer + 0.
    const int pitch = bitmap.pitch;
    const std::uint8_t* top = bitmap.buffer + (pitch < 0 ? static_cast<std::ptrdiff_t>(-pitch) * (bitmap.rows - 1) : 0);
    return top + static_cast<std::ptrdiff_t>(y) * pitch;
}

// Eight pixels share a byte, the leftmost in the highest bit: x = 10 reads byte 1 shifted right by
// 5.
bool monoBit(const std::uint8_t* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

// A glyph copy of the face's slot held while the slot is rendered.
class GlyphCopy {
public:
    // On failure glyph_ is null, so the destructor has nothing to release.
    explicit GlyphCopy(FT_GlyphSlot slot) { ok_ = api().getGlyph(slot, &glyph_) == 0; }
    ~GlyphCopy() {
        if (glyph_) api().doneGlyph(glyph_);
    }
    // A copied object would release the same glyph twice.
    GlyphCopy(const GlyphCopy&) = delete;
    GlyphCopy& operator=(const GlyphCopy&) = delete;
    bool ok() const { return ok_; }

private:
    FT_Glyph glyph_ = nullptr;
    bool ok_ = false;
};

// FreeType's load flags hold the render mode in four bits from bit 16 up, so hinting matches the
// later rendering. Mode 3 gives 0x30000.
std::int32_t loadTarget(int freeTypeMode) { return static_cast<std::int32_t>((freeTypeMode & 15) << 16); }

// The whole face file, read through the GUI's virtual file system; the
// stream is closed again also when reading fails.
std::vector<std::uint8_t> readFaceFile(const std::string& face) {
    const std::shared_ptr<image::FileEntry> entry = vfs()->lookup(face);
    if (!entry || !entry->exists()) throwWendelException("Could not find font file '{}'", face);
    const std::unique_ptr<image::InputStream> stream = entry->openRead();
    if (!stream) throwWendelException("Could not open font file '{}'", face);
    // Declared after stream, so it closes the stream before the pointer destroys it. An exception
    // leaving this destructor would end the program, hence the empty catch.
    struct Closer {
        image::InputStream& stream;
        ~Closer() {
            try {
                stream.close();
            } catch (...) {}
        }
    } closer{*stream};
    return stream->readAll();
}

} // namespace

// ---- cache ----

void initFreeType() {
    // Repeated calls return at once. If FreeType's own initialisation fails, the library stays
    // open with a null handle, and the next call retries just that step.
    FontMngr& m = mngr();
    if (m.handle) return;
    if (!m.library) {
        // Held locally until the function table is complete: if opening or resolving throws,
        // m.library stays null and the next call starts over.
        auto library = core::SharedLibrary::open(m.libraryPath);
        m.api = loadApi(*library);
        m.library = std::move(library);
    }
    FT_Library handle = nullptr;
    if (FT_Error code = m.api.initFreeType(&handle))
        throwWendelException("Could not initialise FreeType from '{}': {} (FreeType error {})", m.libraryPath,
                             freeTypeErrorText(code), code);
    m.handle = handle;
}

// The cache owns each font by pointer, so the reference stays valid while other fonts are added.
Font& getFont(std::string_view face, int size) {
    initFreeType();
    FontMngr& m = mngr();
    const KeyLess::View key{face, size};
    if (auto it = m.cache.find(key); it != m.cache.end()) return *it->second;
    // Built before the insertion, so a constructor that throws leaves no entry and the next
    // request tries again.
    auto font = std::make_unique<Font>(std::string(face), size);
    Font& result = *font;
    m.cache.emplace(FontKey{std::string(face), size}, std::move(font));
    return result;
}

// The new library is not opened here but by the next initFreeType, which is where a wrong path
// shows up.
void resetFonts(std::string libraryPath) {
    FontMngr& m = mngr();
    m.drop();
    m.libraryPath = std::move(libraryPath);
}

// Meaningful once initFreeType has run; before that the table is empty and the answer is false.
bool freeTypeHasLcdFilter() { return api().setLcdFilter != nullptr; }

FontRenderer* fontRenderer() { return mngr().renderer; }
void setFontRenderer(FontRenderer* renderer) { mngr().renderer = renderer; }

// ---- rasterising helpers ----

std::uint8_t filterSubpixels(int s0, int s1, int s2, int s3, int s4) {
    // The five inner weights add up to 1, so even input comes out at three quarters: five samples
    // of 200 give 110 + 40 = 150. A lone centre of 255 gives 0.398 * 255, rounded to 101. Samples
    // from 0 to 255 stay below 192; the clamps keep other input within a byte.
    const float t =
        0.55f * (0.08f * static_cast<float>(s0) + 0.24f * static_cast<float>(s1) + 0.36f * static_cast<float>(s2) +
                 0.24f * static_cast<float>(s3) + 0.08f * static_cast<float>(s4)) +
        0.2f * static_cast<float>(s2);
    if (t <= 0) return 0;
    if (t >= 255) return 255;
    return static_cast<std::uint8_t>(std::lround(t));
}

// Multiplies by gain but keeps the ratio of the channels when one would overflow: with gain 1.2,
// (250, 125, 0) becomes (255, 127, 0), where clamping each channel alone would give 150 for the
// second.
void brighten(std::uint8_t* rgb, float gain) {
    // Dividing by the brightest channel (rather than multiplying by its
    // reciprocal) keeps that channel exactly full.
    float f[3];
    // Starting at 1 leaves pixels that fit merely scaled; starting at 0 would stretch dark ones to
    // full brightness.
    float brightest = 1;
    for (int i = 0; i < 3; ++i) {
        f[i] = static_cast<float>(rgb[i]) * gain / 255.0f;
        brightest = std::max(brightest, f[i]);
    }
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<std::uint8_t>(std::min(255.0f, 255.0f * (f[i] / brightest)));
}

// Inclusive bounds of the pixels with colour. Alpha is ignored because rasterised glyphs carry 255
// there even where nothing is drawn. A blank image yields its full area, and a zero width or
// height yields -1 as the matching end.
InkBounds inkBounds(const std::uint8_t* rgba, int width, int height) {
    const auto inked = [&](int x, int y) {
        const std::uint8_t* p = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
        return p[0] != 0 || p[1] != 0 || p[2] != 0;
    };
    const auto columnInked = [&](int x) {
        for (int y = 0; y < height; ++y)
            if (inked(x, y)) return true;
        return false;
    };
    const auto rowInked = [&](int y) {
        for (int x = 0; x < width; ++x)
            if (inked(x, y)) return true;
        return false;
    };
    InkBounds b{0, 0, width - 1, height - 1};
    while (b.x0 < width && !columnInked(b.x0)) ++b.x0;
    // Past this point some pixel has ink, so the remaining scans stop at a row or column that has
    // it.
    if (b.x0 == width) return InkBounds{0, 0, width - 1, height - 1};
    while (b.y0 < height && !rowInked(b.y0)) ++b.y0;
    while (b.x1 > b.x0 && !columnInked(b.x1)) --b.x1;
    while (b.y1 > b.y0 && !rowInked(b.y1)) --b.y1;
    return b;
}

// Cuts blank borders without moving the ink on screen; the advance stays as it was. With ink in
// columns 2 to 7 of 10, the width becomes 6 and left grows by 2.
void trimGlyph(Glyph& glyph) {
    if (glyph.width <= 0 || glyph.height <= 0) return;
    if (glyph.bitmap.size() != static_cast<std::size_t>(glyph.width) * glyph.height * 4) return; // not rasterised
    const InkBounds b = inkBounds(glyph.bitmap.data(), glyph.width, glyph.height);
    const int w = b.x1 + 1 - b.x0;
    const int h = b.y1 + 1 - b.y0;
    // False for a blank bitmap too, since inkBounds then returns the full area; such a glyph keeps
    // its size.
    const bool smaller = b.x0 > 0 || b.y0 > 0 || b.x1 < glyph.width - 1 || b.y1 < glyph.height - 1;
    if (!smaller || w <= 0 || h <= 0) return;
    std::vector<std::uint8_t> cut(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(&cut[static_cast<std::size_t>(y) * w * 4],
                    &glyph.bitmap[(static_cast<std::size_t>(y + b.y0) * glyph.width + b.x0) * 4],
                    static_cast<std::size_t>(w) * 4);
    glyph.bitmap = std::move(cut);
    glyph.width = w;
    glyph.height = h;
    // left counts rightwards from the pen and top upwards from the baseline, hence the opposite
    // signs.
    glyph.left += b.x0;
    glyph.top -= b.y0;
}

// A white ring one pixel inside the edge around a filled block, on transparent ground. Size 12
// puts the ring at 1 and 10 and the block at 4 to 8; sizes below 3 have no white pixel, and zero
// or less gives an empty bitmap.
std::vector<std::uint8_t> placeholderBitmap(int size) {
    const int n = std::max(size, 0);
    std::vector<std::uint8_t> bitmap(static_cast<std::size_t>(n) * n * 4, 0);
    const int lo = n / 3, hi = 2 * n / 3;
    for (int y = 1; y <= n - 2; ++y)
        for (int x = 1; x <= n - 2; ++x) {
            const bool ring = x == 1 || x == n - 2 || y == 1 || y == n - 2;
            const bool middle = x >= lo && x <= hi && y >= lo && y <= hi;
            if (ring || middle) std::memset(&bitmap[(static_cast<std::size_t>(y) * n + x) * 4], 255, 4);
        }
    return bitmap;
}

// Decodes one UTF-8 character; offset must be below text.size(). Malformed input yields U+FFFD and
// moves on by one byte, so a caller's loop advances and decoding resumes at the next byte. C3 A9
// gives 3 << 6 | 0x29 = U+00E9.
char32_t nextCharacter(std::string_view text, std::size_t& offset) {
    constexpr char32_t invalid = 0xFFFD;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(offset);
    int length;
    char32_t code;
    // The lead byte fixes the length. C0 and C1 could begin only overlong forms, and F5 and above
    // would exceed U+10FFFF, so they count as invalid.
    if (lead < 0x80) {
        ++offset;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        ++offset;
        return invalid;
    }
    // Tested before the continuation bytes are read, which keeps those reads inside the text.
    if (offset + length > text.size()) {
        ++offset;
        return invalid;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char b = byte(offset + i);
        if ((b & 0xC0) != 0x80) {
            ++offset;
            return invalid;
        }
        code = (code << 6) | (b & 0x3F);
    }
    // The smallest code that needs this length. E0 80 AF spells 0x2F in three bytes, falls below
    // 0x800 and is rejected as overlong.
    const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++offset;
        return invalid;
    }
    offset += length;
    return code;
}

// ---- Font ----

Font::Font(std::string face, int size) : faceName_(std::move(face)) {
    pixelSize_ = size;
    fontData_ = readFaceFile(faceName_);
    openFace();
}

Font::Font(std::string face, int size, std::vector<std::uint8_t> faceData)
    : fontData_(std::move(faceData)),
      faceName_(std::move(face)) {
    pixelSize_ = size;
    openFace();
}

// Takes the line measures as given and opens no face, so building such a font needs no FreeType.
Font::Font(std::string face, int size, Metrics metrics) : faceName_(std::move(face)) {
    asciiGlyphs_.fill(-1);
    asciiIndexes_.fill(noIndex);
    pixelSize_ = size;
    lineHeight_ = metrics.lineHeight;
    setLineGap(0);
    ascent_ = metrics.ascent;
    descent_ = metrics.descent;
}

Font::~Font() {
    // Members are destroyed after this body, so the face is closed while fontData_ still exists.
    if (face_ && api().doneFace) api().doneFace(face_);
}

void Font::openFace() {
    // Both fill values mean "not looked up yet".
    asciiGlyphs_.fill(-1);
    asciiIndexes_.fill(noIndex);
    initFreeType();
    const FreeTypeApi& ft = api();
    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY | FT_OPEN_PARAMS;
    // FreeType reads from this memory without copying it, so fontData_ must stay unchanged until
    // the face is released.
    args.memory_base = fontData_.data();
    args.memory_size = static_cast<FT_Long>(fontData_.size());
    args.num_params = 0;
    FT_Face face = nullptr;
    if (FT_Error code = ft.openFace(mngr().handle, &args, 0, &face))
        throwWendelException("Could not open font face '{}': {} (FreeType error {})", faceName_,
                             freeTypeErrorText(code), code);
    // The constructor fails from here on without the destructor: release the face first.
    const auto fail = [&](auto&&... arguments) {
        if (ft.doneFace) ft.doneFace(face);
        throwWendelException(arguments...);
    };
    if (pixelSize_ <= 0)
        fail("Could not set font face '{}' to {} pixels: the size must be positive", faceName_, pixelSize_);
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Error code = ft.setPixelSizes(face, 0, static_cast<FT_UInt>(pixelSize_)))
        fail("Could not set font face '{}' to {} pixels: {} (FreeType error {})", faceName_, pixelSize_,
             freeTypeErrorText(code), code);
    // Stored after the last step that can fail; from here the destructor releases the face, until
    // here fail does.
    face_ = face;
    // height is in font units; the scale turns it into 64ths of a pixel. A product of 1180 gives
    // 18 pixels. The division truncates towards zero, so a descender of -250 becomes -3.
    lineHeight_ = static_cast<int>(ft.mulFix(face->height, face->size->metrics.y_scale) / 64);
    setLineGap(0);
    ascent_ = static_cast<int>(face->size->metrics.ascender / 64);
    descent_ = static_cast<int>(face->size->metrics.descender / 64);
}

// The gap is a share of the font size: size 16 with factor 0.25 gives 4 pixels.
void Font::setLineGap(float factor) { lineGap_ = static_cast<int>(std::lround(static_cast<float>(size()) * factor)); }

void Font::resetBlend() {
    FontRenderer* renderer = fontRenderer();
    if (!renderer) throwWendelException("Font '{}': no font renderer is set", faceName_);
    renderer->setBlendMode(BlendDefault);
    // Four equal vertices form a quad without area, so nothing visible is drawn.
    for (int i = 0; i < 4; ++i) renderer->vertex(vec2{0, 0});
}

// Type 0 uses FreeType's default filter. Types 1 and 2 switch it off, and type 1 makes
// renderGlyphBitmap filter the pixels itself. If the library lacks the call or refuses it, the
// type falls back to 0 and the result is false.
bool Font::setLcdFilter(int type) {
    if (type < 0 || type > 2) throwWendelException("Font '{}': unknown LCD filter {}", faceName_, type);
    const FreeTypeApi& ft = api();
    const FT_LcdFilter setting = type == 0 ? FT_LCD_FILTER_DEFAULT : FT_LCD_FILTER_NONE;
    if (!ft.setLcdFilter || ft.setLcdFilter(mngr().handle, setting) != 0) {
        lcdFilter_ = 0;
        return false;
    }
    lcdFilter_ = type;
    return true;
}

// 0 is monochrome, 1 grey, 2 subpixel, and 3 subpixel with red and blue swapped. Glyphs loaded
// earlier keep the pixels of their mode.
void Font::setRenderMode(int mode) {
    if (mode < 0 || mode > 3) throwWendelException("Font '{}': unknown render mode {}", faceName_, mode);
    renderMode_ = mode;
}

int Font::freeTypeRenderMode() const {
    switch (renderMode_) {
    case 0: return FT_RENDER_MODE_MONO;
    case 1: return FT_RENDER_MODE_NORMAL;
    default: return FT_RENDER_MODE_LCD;
    }
}

// Caches the ASCII range. The marker is noIndex and not 0, because 0 is a valid answer: the face
// has no glyph for the character.
unsigned Font::charIndex(char32_t code) const {
    if (code >= 128) return faceCharIndex(code);
    unsigned& index = asciiIndexes_[code];
    if (index == noIndex) index = faceCharIndex(code);
    return index;
}

unsigned Font::faceCharIndex(char32_t code) const { return api().getCharIndex(face_, code); }

// The codes pick the cache cell, the glyph indexes give the value: "AV" uses cell 65 * 128 + 86 =
// 8406. The table of 16384 cells is allocated with the first ASCII pair that has both glyphs.
int Font::pairKerning(char32_t previousCode, unsigned previous, char32_t code, unsigned index) const {
    if (previous == 0 || index == 0) return 0;
    if (previousCode >= 128 || code >= 128) return kerning(previous, index);
    if (asciiKerning_.empty()) asciiKerning_.assign(128 * 128, noKerning);
    std::int16_t& cached = asciiKerning_[previousCode * 128 + code];
    if (cached == noKerning) {
        const int value = kerning(previous, index);
        // A value outside the cell's range, or equal to the marker, is returned uncached and asked
        // for again next time.
        if (value <= noKerning || value > INT16_MAX) return value;
        cached = static_cast<std::int16_t>(value);
    }
    return cached;
}

int Font::kerning(unsigned previous, unsigned next) const {
    if (!FT_HAS_KERNING(face_) || previous == 0 || next == 0) return 0;
    FT_Vector delta{0, 0};
    if (api().getKerning(face_, previous, next, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    // Converts 64ths to whole pixels, rounding down: -70 gives -2.
    return static_cast<int>(delta.x >> 6);
}

// Returns a position in glyphs_, or -1 if loading failed. Failures are not stored, so the next
// request tries again.
int Font::getGlyph(char32_t code, unsigned glyphIndex) {
    if (code < 128) {
        int& slot = asciiGlyphs_[code];
        if (slot < 0) slot = loadGlyph(code, glyphIndex);
        return slot;
    }
    if (auto it = otherGlyphs_.find(code); it != otherGlyphs_.end()) return it->second;
    const int slot = loadGlyph(code, glyphIndex);
    if (slot >= 0) otherGlyphs_.emplace(code, slot);
    return slot;
}

int Font::loadGlyph(char32_t, unsigned glyphIndex) {
    // Several characters can share one face glyph, above all index 0, and then share its pixels as
    // well.
    for (std::size_t i = 0; i < glyphs_.size(); ++i)
        if (glyphs_[i].glyphIndex == glyphIndex) return static_cast<int>(i);

    Glyph glyph;
    glyph.texCoordTopLeft = vec2{nan, nan};
    glyph.texCoordBottomRight = vec2{nan, nan};
    glyph.glyphIndex = glyphIndex;
    // Index 0 means the face lacks the character: a square of the font's size stands on the
    // baseline. Beyond maxGlyphSide it keeps its measures but gets no pixels.
    if (glyphIndex == 0) {
        glyph.width = glyph.height = size();
        glyph.top = size();
        glyph.advanceX = size();
        if (size() <= maxGlyphSide) glyph.bitmap = placeholderBitmap(size());
    } else if (!loadFaceGlyph(glyph)) {
        return -1;
    }
    glyphs_.push_back(std::move(glyph));
    return static_cast<int>(glyphs_.size() - 1);
}

// False means the glyph could not be loaded or copied. A failed rendering still counts as success,
// with an empty glyph whose advance keeps the text spacing.
bool Font::loadFaceGlyph(Glyph& glyph) {
    if (api().loadGlyph(face_, glyph.glyphIndex, loadTarget(freeTypeRenderMode())) != 0) return false;
    {
        GlyphCopy copy(face_->glyph);
        if (!copy.ok()) return false;
        renderGlyphBitmap(glyph, glyph.glyphIndex);
    }
    trimGlyph(glyph);
    return true;
}

void Font::renderGlyphBitmap(Glyph& glyph, unsigned glyphIndex) {
    // The filter belongs to the library handle that all fonts share, so it is set again for each
    // glyph. The call can reset lcdFilter_ to 0, so ownFilter must be worked out after it.
    setLcdFilter(lcdFilter_);
    glyph.bitmap.clear();
    FT_GlyphSlot slot = face_->glyph;
    // Read first, so it is set on each way out of this method.
    glyph.advanceX = static_cast<int>(slot->advance.x >> 6);
    const FT_Glyph_Metrics& metrics = slot->metrics;
    // Tested on the outline's metrics, before FreeType allocates a bitmap. Sizes round up: 33000
    // units are 515.6 pixels and stored as 516.
    if ((metrics.width >> 6) > maxGlyphSide || (metrics.height >> 6) > maxGlyphSide) {
        glyph.width = static_cast<int>(std::min<FT_Pos>((metrics.width + 63) >> 6, INT_MAX));
        glyph.height = static_cast<int>(std::min<FT_Pos>((metrics.height + 63) >> 6, INT_MAX));
        glyph.left = static_cast<int>(metrics.horiBearingX >> 6);
        glyph.top = static_cast<int>(metrics.horiBearingY >> 6);
        return;
    }
    if (api().renderGlyph(slot, static_cast<FT_Render_Mode>(freeTypeRenderMode())) != 0) {
        glyph.width = glyph.height = 0;
        return;
    }

    const FT_Bitmap& source = slot->bitmap;
    const bool lcd = renderMode_ >= 2;
    const bool ownFilter = lcd && lcdFilter_ == 1;
    const int rows = static_cast<int>(source.rows);
    const int subpixels = static_cast<int>(source.width);
    // A subpixel bitmap has three bytes for each pixel across.
    int w = lcd ? subpixels / 3 : subpixels;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    if (ownFilter) {
        // The filter spreads ink two subpixels past either end, so the glyph gains a column on
        // each side and starts a pixel earlier: 30 subpixels give 10 + 2 = 12 columns.
        w += 2;
        glyph.left -= 1;
    }
    glyph.width = w;
    glyph.height = rows;
    // Tested again on the final size: a width of 512 passes the first test but reaches 514 with
    // the added columns.
    if (w > maxGlyphSide || rows > maxGlyphSide) return;
    glyph.bitmap.assign(static_cast<std::size_t>(w) * rows * 4, 0);

    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = bitmapRow(source, y);
        // The filter reads past both ends of the row, where samples count as 0: x = 0 and j = 0
        // give c = -3 and read -5 to -1.
        const auto sample = [&](int i) { return i < 0 || i >= subpixels ? 0 : static_cast<int>(row[i]); };
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &glyph.bitmap[(static_cast<std::size_t>(y) * w + x) * 4];
            p[3] = 255;
            switch (renderMode_) {
            case 0: p[0] = p[1] = p[2] = monoBit(row, x) ? 255 : 0; break;
            case 1:
                p[0] = p[1] = p[2] = row[x];
                brighten(p, 1.2f);
                break;
            default:
                if (ownFilter) {
                    for (int j = 0; j < 3; ++j) {
                        // Column x of the widened glyph stands over source pixel x - 1, so x = 1
                        // starts at subpixel 0.
                        const int c = 3 * (x - 1) + j;
                        p[j] = filterSubpixels(sample(c - 2), sample(c - 1), sample(c), sample(c + 1), sample(c + 2));
                    }
                } else {
                    std::memcpy(p, row + 3 * x, 3);
                    brighten(p, 1.2f);
                }
                if (renderMode_ == 3) std::swap(p[0], p[2]);
            }
        }
    }
    // Must come last: it loads the glyph anew into the slot whose bitmap source refers to.
    if (ownFilter) sharpen(glyph, glyphIndex);
}

// Adds a quarter of the monochrome rendering to the filtered pixels, so
// stems stay crisp, then brightens them a little.
void Font::sharpen(Glyph& glyph, unsigned glyphIndex) {
    // On this or the next failure the glyph simply keeps its filtered pixels.
    if (api().loadGlyph(face_, glyphIndex, loadTarget(FT_RENDER_MODE_MONO)) != 0) return;
    FT_GlyphSlot slot = face_->glyph;
    GlyphCopy copy(slot);
    if (!copy.ok() || api().renderGlyph(slot, FT_RENDER_MODE_MONO) != 0) return;
    const FT_Bitmap& mono = slot->bitmap;
    const int w = glyph.width;
    for (int y = 0; y < glyph.height; ++y) {
        // The monochrome bitmap can have fewer rows than the filtered one; rows beyond it add
        // nothing.
        const bool rowInside = y < static_cast<int>(mono.rows);
        const std::uint8_t* row = rowInside ? bitmapRow(mono, y) : nullptr;
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &glyph.bitmap[(static_cast<std::size_t>(y) * w + x) * 4];
            // Undoes the column added on the left, so x = 1 reads monochrome column 0. The two
            // outer columns get no addition.
            const int column = x - 1;
            const bool set =
                x != 0 && x != w - 1 && row && column < static_cast<int>(mono.width) && monoBit(row, column);
            // Integer division gives 63: a channel at 150 rises to 213, and the sum is capped at
            // 255 before brightening.
            const int add = set ? 255 / 4 : 0;
            for (int j = 0; j < 3; ++j) p[j] = static_cast<std::uint8_t>(std::min(255, p[j] + add));
            brighten(p, 1.1f);
        }
    }
}

void Font::uploadGlyph(Glyph& glyph) {
    FontRenderer* renderer = fontRenderer();
    if (!renderer) throwWendelException("Font '{}': no font renderer is set", faceName_);
    IconCache& icons = renderer->iconCache();
    vec2i origin, corner;
    vec2 topLeft, bottomRight;
    const vec2i size{glyph.width, glyph.height};
    TexturePtr page = icons.get(size, origin, corner, topLeft, bottomRight);
    // The upload takes width * height * 4 bytes from bitmap; a glyph that was measured but not
    // rasterised must not get that far.
    if (glyph.bitmap.size() != static_cast<std::size_t>(size.x) * size.y * 4)
        throwWendelException("Font '{}': glyph {} has no pixels of size {}", faceName_, glyph.glyphIndex, size);
    icons.update(*page, origin, size, glyph.bitmap.data());
    // Set after the upload, so an exception before this leaves the glyph without a texture and the
    // next drawing tries again.
    glyph.texture = std::move(page);
    glyph.texCoordTopLeft = topLeft;
    glyph.texCoordBottomRight = bottomRight;
    // Assigning a new vector frees the memory, which clear() would keep.
    glyph.bitmap = std::vector<std::uint8_t>();
}

int Font::textWidth(std::string_view utf8) {
    int width = 0;
    // Each glyph overwrites width, so the last one decides: pen at 30 with advance 8 gives 38.
    // Empty text gives 0.
    layoutText(utf8, [&](std::size_t, char32_t, vec2i pen, const Glyph& g) { width = pen.x + g.advanceX; });
    return width;
}

int Font::textWidth(std::u32string_view text) {
    int width = 0;
    layoutText(text, [&](std::size_t, char32_t, vec2i pen, const Glyph& g) { width = pen.x + g.advanceX; });
    return width;
}

template <typename Text>
int Font::printText(Text text, vec2i& pen) {
    // The tests run in order, so a pen both too low and too far right reports PrintBelowLimit. At
    // y = -20 with size 16 the line ends at -4 and counts as above the top. Empty text within the
    // limits reports PrintDrawn and needs no renderer.
    int result = PrintDrawn;
    if (pen.y > printLimitY)
        result = PrintBelowLimit;
    else if (pen.y + size() < 0)
        result = PrintAboveTop;
    else if (pen.x > printLimitX)
        result = PrintRightOfLimit;
    else if (!text.empty()) {
        FontRenderer* renderer = fontRenderer();
        if (!renderer) throwWendelException("Font '{}': no font renderer is set", faceName_);
        const int x = pen.x;
        // pen.y is the top of the line; the glyphs hang on a baseline one font size below it.
        const int baseline = pen.y + size();
        renderer->setBlendMode(BlendSubpixelText);
        layoutText(text, [&](std::size_t, char32_t, vec2i offset, Glyph& g) {
            drawGlyph(*renderer, g, x + offset.x, baseline);
        });
        // Whatever was set before, the renderer is left in BlendAlpha.
        renderer->setBlendMode(BlendAlpha);
    }
    // Skipped lines move the pen too, so the lines after them keep their place. pen.x is
    // unchanged.
    pen.y += lineSkip();
    return result;
}

int Font::print(std::string_view utf8, vec2i& pen) { return printText(utf8, pen); }
int Font::print(std::u32string_view text, vec2i& pen) { return printText(text, pen); }

void Font::drawGlyph(FontRenderer& renderer, Glyph& glyph, int x, int baseline) {
    // Must come first: the upload replaces the NaN texture coordinates read below.
    if (!glyph.texture) uploadGlyph(glyph);
    const float left = static_cast<float>(x + glyph.left);
    // Screen y grows downwards while glyph.top counts up from the baseline: baseline 116 and top
    // 12 start the quad at 104.
    const float top = static_cast<float>(baseline - glyph.top);
    const float right = left + static_cast<float>(glyph.width);
    const float bottom = top + static_cast<float>(glyph.height);
    const vec2 tl = glyph.texCoordTopLeft, br = glyph.texCoordBottomRight;
    renderer.setTexture(*glyph.texture);
    // Each coordinate is sent before its vertex, and the corners go round from bottom left over
    // bottom right and top right to top left.
    renderer.texCoord(vec2{tl.x, br.y});
    renderer.vertex(vec2{left, bottom});
    renderer.texCoord(vec2{br.x, br.y});
    renderer.vertex(vec2{right, bottom});
    renderer.texCoord(vec2{br.x, tl.y});
    renderer.vertex(vec2{right, top});
    renderer.texCoord(vec2{tl.x, tl.y});
    renderer.vertex(vec2{left, top});
}

} // namespace zq::wendel
