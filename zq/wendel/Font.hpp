#pragma once
// Fonts: one TrueType face at one pixel size, opened with FreeType (loaded
// at run time) from the face file's bytes. Glyphs are rasterised on first
// use into RGBA bitmaps whose colour channels carry sub-pixel coverage,
// packed into the icon cache's pages when first drawn, and kept for the life
// of the font. A process-wide cache hands out one Font per (face, size).

#include "zq/numra/core/LinearAlgebra.hpp"
#include "zq/wendel/Texture.hpp"

#include <array>
#include <climits>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;

namespace zq::wendel {

using numra::core::vec2;
using numra::core::vec2i;

class FontRenderer;

// The font cache's key: face file name (compared byte for byte) and pixel size.
struct FontKey {
    std::string face;
    int size = 0;

    // Size first (smaller first), then face as text.
    friend std::strong_ordering operator<=>(const FontKey& a, const FontKey& b) {
        if (auto c = a.size <=> b.size; c != 0) return c;
        return a.face.compare(b.face) <=> 0;
    }
    friend bool operator==(const FontKey&, const FontKey&) = default;
    // The face text's hash plus the size.
    std::size_t hash() const { return std::hash<std::string_view>{}(face) + static_cast<std::size_t>(size); }
};

// One rendered glyph, shared by every character that maps to its glyph index.
struct Glyph {
    // Normalised corners of its block in the icon-cache page; NaN until uploaded.
    vec2 texCoordTopLeft;
    vec2 texCoordBottomRight;
    TexturePtr texture; // the page; null until uploaded
    int width = 0;
    int height = 0;
    int left = 0;     // bitmap's left edge from the pen position
    int top = 0;      // baseline up to the bitmap's top edge
    int advanceX = 0; // whole pixels
    unsigned glyphIndex = 0;
    // width * height RGBA pixels, rows from the top, until uploaded; empty
    // for a glyph larger than a texture page, which is measured only.
    std::vector<std::uint8_t> bitmap;
};

// Bounds of Font::print: a line starting right of x or below y is not drawn.
inline constexpr int printLimitX = 800;
inline constexpr int printLimitY = 600;

// Font::print results.
enum PrintResult : int { PrintDrawn = 0, PrintRightOfLimit = 1, PrintBelowLimit = 3, PrintAboveTop = 4 };

class Font {
public:
    // Reads the face file through the GUI's virtual file system and opens it.
    // Throws WendelException naming the face and FreeType's error when the
    // face cannot be opened or set to the size.
    Font(std::string face, int size);
    // Opens a face from bytes already read; face names it in errors.
    Font(std::string face, int size, std::vector<std::uint8_t> faceData);
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    virtual int size() const { return pixelSize_; }
    // Line height plus the line gap.
    virtual int lineSkip() const { return lineHeight_ + lineGap_; }
    virtual int ascender() const { return ascent_; }
    virtual int descender() const { return descent_; }
    // Line gap = size * factor, rounded.
    virtual void setLineGap(float factor);
    // Blend mode 2 and one empty quad on the font renderer.
    virtual void resetBlend();
    // 0 FreeType's default filter, 1 the font's own filter with sharpening,
    // 2 no filter. False (and filter 0 from then on) when the FreeType
    // library lacks the LCD-filter entry point or refuses the setting.
    // Throws WendelException for any other type.
    virtual bool setLcdFilter(int type);

    int lcdFilter() const { return lcdFilter_; }
    // 0 monochrome, 1 grey, 2 LCD red-green-blue, 3 LCD with red and blue
    // exchanged; throws WendelException for any other mode.
    void setRenderMode(int mode);
    int renderMode() const { return renderMode_; }
    const std::string& face() const { return faceName_; }

    // The glyph slot of a character (glyphIndex is its FreeType index),
    // rendering it on a miss; -1 when the glyph cannot be loaded.
    int getGlyph(char32_t code, unsigned glyphIndex);
    // The glyph of a slot; the reference lasts until the next glyph lookup.
    Glyph& glyph(int slot) { return glyphs_.at(static_cast<std::size_t>(slot)); }
    std::size_t glyphCount() const { return glyphs_.size(); }
    // FreeType's glyph index of a character; 0 when the face lacks it.
    unsigned charIndex(char32_t code) const;
    // Kerning between two glyph indexes in whole pixels; 0 unless the face
    // has kerning and both glyphs exist.
    virtual int kerning(unsigned previous, unsigned next) const;

    // Calls callback(position, character, pen, glyph) for every character
    // that has a glyph: position is the first byte's offset (UTF-8) or the
    // character's index (32-bit text), pen is (x, 0) from the line start.
    template <typename Callback>
    void layoutText(std::string_view utf8, Callback&& callback);
    template <typename Callback>
    void layoutText(std::u32string_view text, Callback&& callback);

    int textWidth(std::string_view utf8);
    int textWidth(std::u32string_view text);

    // Draws one line with its top-left corner at pen through the font
    // renderer and moves pen down one line skip. Returns a PrintResult;
    // outside the print limits nothing is drawn. Throws WendelException
    // when no font renderer is set.
    int print(std::string_view utf8, vec2i& pen);
    int print(std::u32string_view text, vec2i& pen);

    // Moves the glyph's bitmap into the icon cache of the font renderer.
    void uploadGlyph(Glyph& glyph);

protected:
    // Line metrics of a font whose glyphs come from a subclass, not a face.
    struct Metrics {
        int lineHeight = 0;
        int ascent = 0;
        int descent = 0;
    };
    // A font without a FreeType face (FreeType is not loaded): the subclass
    // answers faceCharIndex, kerning and loadFaceGlyph.
    Font(std::string face, int size, Metrics metrics);
    // The face's glyph index of a character; asked once per ASCII character.
    virtual unsigned faceCharIndex(char32_t code) const;
    // Fills advance, placement and bitmap of glyph (its glyphIndex is set and
    // not 0) on a cache miss; false when the face cannot load it.
    virtual bool loadFaceGlyph(Glyph& glyph);

private:
    struct Pen {
        int x = 0;
        unsigned previous = 0; // glyph index of the last character laid out
        char32_t previousCode = 0;
    };

    void openFace();
    int loadGlyph(char32_t code, unsigned glyphIndex);
    void renderGlyphBitmap(Glyph& glyph, unsigned glyphIndex);
    void sharpen(Glyph& glyph, unsigned glyphIndex);
    int freeTypeRenderMode() const;
    // kerning() of two characters, remembered for pairs of ASCII characters.
    int pairKerning(char32_t previousCode, unsigned previous, char32_t code, unsigned index) const;
    template <typename Callback>
    void layoutStep(Pen& pen, std::size_t position, char32_t code, Callback& callback);
    template <typename Text>
    int printText(Text text, vec2i& pen);
    void drawGlyph(FontRenderer& renderer, Glyph& glyph, int x, int baseline);

    int pixelSize_ = 0;
    int lineHeight_ = 0;
    int lineGap_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
    int lcdFilter_ = 1;
    FT_FaceRec_* face_ = nullptr;
    std::vector<std::uint8_t> fontData_; // must outlive face_
    std::unordered_map<char32_t, int> otherGlyphs_;
    std::array<int, 128> asciiGlyphs_;
    // FreeType's answers for ASCII characters, asked once: glyph indexes
    // (noIndex: not asked yet) and kerning of pairs (noKerning: not asked yet).
    static constexpr unsigned noIndex = ~0u;
    static constexpr std::int16_t noKerning = INT16_MIN;
    mutable std::array<unsigned, 128> asciiIndexes_;
    mutable std::vector<std::int16_t> asciiKerning_;
    std::vector<Glyph> glyphs_;
    int renderMode_ = 2;
    std::string faceName_;
};

// ---- the process-wide font cache ----

// The cached font of (face, size), created on first request (loading
// FreeType on the very first). A font that fails to open is not cached.
Font& getFont(std::string_view face, int size);
// Loads the FreeType library and initialises it, once; throws the loader's
// error or WendelException with FreeType's error.
void initFreeType();
// Drops every cached font and the FreeType library; the next getFont loads
// the library from libraryPath. For tests.
void resetFonts(std::string libraryPath = "libfreetype.so.6");
// Whether the loaded FreeType library offers FT_Library_SetLcdFilter.
bool freeTypeHasLcdFilter();

// The renderer all fonts draw through; set by the GUI renderer.
FontRenderer* fontRenderer();
void setFontRenderer(FontRenderer* renderer);

// ---- rasterising helpers ----

// One colour channel from five neighbouring sub-pixel coverages centred on s2.
std::uint8_t filterSubpixels(int s0, int s1, int s2, int s3, int s4);
// Scales red, green and blue by gain; where a channel would pass full
// intensity the colour is scaled down as a whole so the brightest is full.
void brighten(std::uint8_t* rgb, float gain);
// The inked rectangle of an RGBA bitmap (a pixel with red, green or blue
// set); the whole bitmap when nothing is inked.
struct InkBounds {
    int x0, y0, x1, y1;
};
InkBounds inkBounds(const std::uint8_t* rgba, int width, int height);
// Cuts the glyph's bitmap to its inked rectangle, moving left and top with it.
void trimGlyph(Glyph& glyph);
// The box drawn for characters the face lacks: size x size pixels, a
// one-pixel ring inset by one pixel and a filled middle square.
std::vector<std::uint8_t> placeholderBitmap(int size);

// The next character of UTF-8 text at offset (advanced past it); a malformed
// sequence yields U+FFFD and skips one byte.
char32_t nextCharacter(std::string_view text, std::size_t& offset);

// ---- templates ----

template <typename Callback>
void Font::layoutStep(Pen& pen, std::size_t position, char32_t code, Callback& callback) {
    const unsigned index = charIndex(code);
    pen.x += pairKerning(pen.previousCode, pen.previous, code, index);
    const int slot = getGlyph(code, index);
    if (slot < 0) return;
    Glyph& g = glyphs_[static_cast<std::size_t>(slot)];
    callback(position, code, vec2i{pen.x, 0}, g);
    pen.x += g.advanceX;
    pen.previous = index;
    pen.previousCode = code;
}

template <typename Callback>
void Font::layoutText(std::string_view utf8, Callback&& callback) {
    Pen pen;
    for (std::size_t offset = 0; offset < utf8.size();) {
        const std::size_t position = offset;
        const char32_t code = nextCharacter(utf8, offset);
        layoutStep(pen, position, code, callback);
    }
}

template <typename Callback>
void Font::layoutText(std::u32string_view text, Callback&& callback) {
    Pen pen;
    for (std::size_t i = 0; i < text.size(); ++i) layoutStep(pen, i, text[i], callback);
}

} // namespace zq::wendel
