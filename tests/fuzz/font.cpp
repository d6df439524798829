// fuzz-deps: zq_wendel
// Font faces from any bytes: a face that FreeType opens is measured and its
// glyphs are rasterised in every render mode and LCD filter, at the
// smallest size and a common one; a face it refuses raises WendelException.
// Never a crash, a hang or an overrun of a glyph bitmap.

#include "zq/wendel/Font.hpp"
#include "zq/wendel/WendelException.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace zq::wendel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    // Kerned and unkerned ASCII, a composed Latin letter, a character few
    // faces have, and one no face has.
    const std::u32string text = U"AV Wa\u00e9\u20ac\U0001F600\U0010FFFD";
    for (int pixels : {1, 13})
        for (int mode = 0; mode <= 3; ++mode) {
            try {
                Font font("fuzz.ttf", pixels, bytes);
                font.setRenderMode(mode);
                font.setLcdFilter(mode == 3 ? 2 : 1);
                font.textWidth(text);
                for (std::size_t i = 0; i < font.glyphCount(); ++i) {
                    const Glyph& g = font.glyph(static_cast<int>(i));
                    if (g.bitmap.size() != static_cast<std::size_t>(g.width) * g.height * 4) __builtin_trap();
                }
            } catch (const WendelException&) {
                return 0;
            }
        }
    return 0;
}
