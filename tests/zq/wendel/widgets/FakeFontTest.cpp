// The tests' fixed-width font: UTF-8 text measured and laid out one advance
// per character, and printed text read back from the font renderer.

#include "tests/zq/wendel/widgets/FakeFont.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zq::wendel::test {
namespace {

// Checks the fake font in two steps: measuring and layout first, then printing. The print test
// routes glyph quads into a recorder through the shared setFontRenderer, turns them back into runs
// with printedRuns, and compares text and positions. That renderer is a local object, so the test
// must unset it before returning.
TEST(FakeFontTest, EveryCharacterTakesOneAdvanceAndLayoutGivesByteOffsets) {
    FakeFont font(6, 14);
    EXPECT_EQ(font.size(), 14);
    EXPECT_EQ(font.lineSkip(), 14);
    EXPECT_EQ(font.textWidth(""), 0);
    EXPECT_EQ(font.textWidth("W i"), 18);
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // a é € 😀
    EXPECT_EQ(font.textWidth(text), 24);
    EXPECT_EQ(font.textWidth(U"a\u00E9\u20AC\U0001F600"), 24);
    std::vector<std::size_t> offsets;
    std::vector<int> pens;
    font.layoutText(text, [&](std::size_t at, char32_t, vec2i pen, const Glyph& g) {
        offsets.push_back(at);
        pens.push_back(pen.x);
        EXPECT_EQ(g.advanceX, 6);
    });
    // The characters take 1, 2, 3 and 4 bytes, so they start at bytes 0, 1, 3 and 6, while the pen
    // moves 6 pixels for each.
    EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 1, 3, 6}));
    EXPECT_EQ(pens, (std::vector<int>{0, 6, 12, 18}));
}

TEST(FakeFontTest, PrintedTextReadsBackAsRunsAtTheirPens) {
    FakeFont font;
    RecordingFontRenderer drawn;
    setFontRenderer(&drawn);
    vec2i pen{10, 20};
    font.print("h\xC3\xA9llo", pen);
    EXPECT_EQ(pen, vec2i(10, 36));
    // The first print left the pen one line lower (20 + 16 = 36), and that change of y makes this
    // text a second run.
    font.print(U"\U0001F600!", pen);
    setFontRenderer(nullptr);

    const std::vector<PrintedRun> runs = printedRuns(font, drawn);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, U"h\u00E9llo");
    EXPECT_EQ(runs[0].topLeft, vec2(10, 20));
    EXPECT_EQ(runs[1].text, U"\U0001F600!");
    EXPECT_EQ(runs[1].topLeft, vec2(10, 36));
    EXPECT_EQ(printedText(font, drawn), "h\xC3\xA9llo|\xF0\x9F\x98\x80!");
}

} // namespace
} // namespace zq::wendel::test
