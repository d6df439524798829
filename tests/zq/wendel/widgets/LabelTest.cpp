// Label: alignment of its text inside the frame, font changes, minimal
// size and its debug text.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/widgets/GuiFixture.hpp"
#include "zq/wendel/widgets/Label.hpp"

#include <gtest/gtest.h>

namespace zq::wendel::widgets {
namespace {

// Exercises a label directly, without building a widget tree from a config: each test makes its
// own label, changes it through setters or config text, and reads back the results. Expected sizes
// come from the label's own font rather than fixed pixel counts.
class Labels : public test::GuiFixture {};

TEST_F(Labels, TextIsAlignedInsideTheFrameToWholePixels) {
    auto label = std::make_shared<Label>();
    label->text("Hello");
    label->globalOffset(vec2(10.5f, 20.25f));
    label->overrideSizeForFrame(vec2(101, 41));
    const vec2 m = label->minSize();
    const float freeX = 101 - m.x, freeY = 41 - m.y;
    // Without free space on both axes, the alignments would give the same position and the cases
    // below could not tell them apart.
    ASSERT_GT(freeX, 0);
    ASSERT_GT(freeY, 0);
    struct Case {
        int halign, valign;
        float x, y; // before truncation
    };
    const Case cases[] = {
        {0, 0, 10.5f, 20.25f},
        {1, 0, 10.5f + freeX * 0.5f, 20.25f},
        {2, 1, 10.5f + freeX, 20.25f + freeY * 0.5f},
        {0, 2, 10.5f, 20.25f + freeY},
        {7, -1, 10.5f, 20.25f}, // other values leave the position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.halign << " " << c.valign);
        // One label serves all rows, so the last row also shows that unknown values don't keep the
        // bottom alignment set just before.
        label->halign(c.halign).valign(c.valign);
        // The sum is truncated, not its parts: with freeX 61, centring gives 10.5 + 30.5 = 41, not
        // 40.
        EXPECT_EQ(label->penPosition(), vec2i(static_cast<int>(c.x), static_cast<int>(c.y)));
    }
}

TEST_F(Labels, MinimalSizeIsTextWidthByLineSkip) {
    auto label = std::make_shared<Label>();
    // Empty text has no width but still takes one line's height.
    EXPECT_EQ(label->minSize(), vec2(0, static_cast<float>(label->font()->lineSkip())));
    label->applyConfig("text = \"Hello world\";");
    EXPECT_EQ(label->text(), "Hello world");
    EXPECT_EQ(label->minSize().x, static_cast<float>(label->font()->textWidth("Hello world")));
    EXPECT_GT(label->minSize().x, 0);
}

TEST_F(Labels, FontSizeAndFaceRefetchTheFontButASetFontKeepsThem) {
    auto label = std::make_shared<Label>();
    // Comparing addresses relies on getFont returning the same object for the same face and size.
    EXPECT_EQ(label->font(), &getFont("verdana.ttf", 13));
    label->applyConfig("fontSize = 20;");
    EXPECT_EQ(label->fontSize(), 20);
    EXPECT_EQ(label->font(), &getFont("verdana.ttf", 20));

    Font& other = getFont("verdana.ttf", 9);
    label->font(&other);
    EXPECT_EQ(label->font(), &other);
    EXPECT_EQ(label->fontFace(), "verdana.ttf");
    EXPECT_EQ(label->fontSize(), 20);

    // A face that cannot be opened leaves the label as it was.
    EXPECT_NE(zq::test::thrownMessage([&] { label->fontFace("no-such-face.ttf"); }), "(nothing thrown)");
    EXPECT_EQ(label->fontFace(), "verdana.ttf");
    // Still the size 9 font: the failed change did not refetch size 20 either.
    EXPECT_EQ(label->font(), &other);
}

TEST_F(Labels, DumpShowsTheText) {
    auto label = std::make_shared<Label>();
    label->text("Hi");
    label->parentOffset(vec2(1, 2));
    label->overrideSizeForFrame(vec2(30, 15));
    EXPECT_EQ(label->dumpTree("  "), "  zq.wendel.widgets.Label.Label = 'Hi' o[1.00, 2.00] s[30.00, 15.00]");
}

} // namespace
} // namespace zq::wendel::widgets
