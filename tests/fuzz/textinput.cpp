// The text field under any text and any keys, width changes, time and
// clicks: caret, anchor and the visible range always stay inside the text,
// and drawing never reads past it.
//
// Input: one byte of field width, the initial UTF-8 text up to a 0 byte,
// then steps of three bytes (operation, a, b).
// fuzz-deps: zq_widgets

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/zq/wendel/RecordingRenderer.hpp"
#include "tests/zq/wendel/widgets/FakeFont.hpp"
#include "zq/input/Input.hpp"
#include "zq/wendel/Event.hpp"
#include "zq/wendel/widgets/InputArea.hpp"

namespace {

using namespace zq::wendel;
using zq::input::KeySym;
using zq::wendel::widgets::InputArea;
using zq::wendel::widgets::KeyPress;

constexpr std::array<KeySym, 14> keys = {
    KeySym::Left, KeySym::Right, KeySym::Home, KeySym::End, KeySym::Delete, KeySym::BackSpace, KeySym::a,
    KeySym::b,    KeySym::d,     KeySym::e,    KeySym::f,   KeySym::space,  KeySym::Shift_L,   KeySym::Return,
};
constexpr std::array<int, 8> modifierSets = {0, 0x1, 0x40, 0x100, 0x41, 0x101, 0x140, 0x2};

void check(InputArea& area) {
    const int n = static_cast<int>(area.text32().size());
    const bool inside = area.caret() >= 0 && area.caret() <= n && area.anchor() >= 0 && area.anchor() <= n &&
                        area.scrollStart() >= 0 && area.scrollStart() <= area.scrollEnd() && area.scrollEnd() <= n;
    if (!inside) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static test::FakeFont font(7, 12);
    static test::RecordingFontRenderer glyphs;
    setFontRenderer(&glyphs);
    if (size == 0) return 0;

    InputArea area;
    area.font(&font);
    area.overrideSizeForFrame(vec2(static_cast<float>(data[0]), 12.0f));
    std::size_t i = 1;
    std::string text;
    while (i < size && data[i] != 0) text += static_cast<char>(data[i++]);
    ++i;
    area.setText(text);
    GainFocusEvent gain;
    area.handleGainFocus(gain);
    check(area);

    for (; i + 2 < size; i += 3) {
        const std::uint8_t op = data[i], a = data[i + 1], b = data[i + 2];
        switch (op % 6) {
        case 0:
        case 1: { // a key press or release
            KeyboardEvent key;
            key.keySym = static_cast<int>(keys[a % keys.size()]);
            key.unicode = b == 0 ? char32_t{0xFFFF} : static_cast<char32_t>(b) * (a & 0x80 ? 97u : 1u);
            key.modifiers = modifierSets[(a >> 4) % modifierSets.size()];
            key.down = op % 6 == 0;
            area.handleKeyboard(key);
            break;
        }
        case 2: // the layout gives another width
            area.overrideSizeForFrame(vec2(static_cast<float>(a), 12.0f));
            break;
        case 3: { // time passes (key repeat, blink)
            area.advanceTime(static_cast<float>(a) / 32.0f);
            break;
        }
        case 4: { // a click (a second one places the caret)
            ClickEvent click;
            click.pos = vec2(static_cast<float>(a), 4.0f);
            area.handleClick(click);
            break;
        }
        default: { // drawing
            test::RecordingRenderer renderer;
            glyphs.corners.clear();
            area.draw(renderer);
            break;
        }
        }
        check(area);
    }
    LoseFocusEvent lose;
    area.handleLoseFocus(lose);
    check(area);
    setFontRenderer(nullptr);
    return 0;
}
