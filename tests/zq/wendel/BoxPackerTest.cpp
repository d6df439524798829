// The shelf packer and the icon cache over a recording texture maker.

#include "tests/support/Thrown.hpp"
#include "tests/zq/wendel/RecordingTextures.hpp"
#include "zq/wendel/BoxPacker.hpp"
#include "zq/wendel/IconCache.hpp"
#include "zq/wendel/WendelException.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zq::wendel {
namespace {

// The row height is the box height times 1.1, rounded to the nearest integer: 15 gives 16.5 and so
// 17, 466 gives 512.6 and so 513. That makes 465 the tallest box a page of 512 can take. The loop
// ensures that a box fills the row opened for it to at least 70 %, the share the packer asks of an
// existing row.
TEST(RowHeight, GrowsBoxHeightsByATenthAndStaysSeventyPercentFull) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 6}, {15, 17}, {20, 22}, {465, 512}, {466, 513}};
    for (auto [h, expected] : cases) EXPECT_EQ(rowHeightFor(h), expected) << "box height " << h;
    for (int h = 1; h <= 600; ++h) {
        const int r = rowHeightFor(h);
        EXPECT_GE(r, h);
        EXPECT_GE(static_cast<float>(h) / static_cast<float>(r), 0.7f) << "box height " << h;
    }
}

// Rows are stacked from the high end of the page towards y = 0. A box of height 15 needs a row of
// 17, so its origin is at 512 - 17 = 495, which is also the height left for further rows. The box
// keeps the size asked for, not the row's height.
TEST(BoxPacker, FirstBoxOpensAPageAndARowAtTheEnd) {
    BoxPacker packer;
    // Opening a page is traced on standard error, so the tests capture it, either to check the
    // trace or to keep the output quiet.
    testing::internal::CaptureStderr();
    auto box = packer.pack({30, 15});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "BoxPacker: Creating a new cache page: 0\r\n");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->origin, (vec2i{0, 512 - 17}));
    EXPECT_EQ(box->size, (vec2i{30, 15}));
    EXPECT_EQ(box->page, 0);
    ASSERT_EQ(packer.pages().size(), 1u);
    const PackerPage& page = *packer.pages()[0];
    ASSERT_EQ(page.rows.size(), 1u);
    EXPECT_EQ(page.rows[0].y, 495);
    EXPECT_EQ(page.rows[0].height, 17);
    EXPECT_EQ(page.rows[0].used, 30);
    EXPECT_EQ(page.freeHeight, 495);
}

// A row takes a box that is no taller than the row, fills at least 70 % of it and fits the free
// width. In a row of 22, height 16 fills 0.73 and is accepted, while 10 fills 0.45 and opens a row
// of 11. After a box 30 wide, 512 - 30 = 482 pixels are free, so 482 fits and 483 does not.
TEST(BoxPacker, RowsTakeBoxesThatFillThemWell) {
    struct Case {
        const char* what;
        vec2i second;
        vec2i expectedOrigin;
        std::size_t rows;
    };
    // The first box, 20 high, opens a row of 22 at y = 490.
    const Case cases[] = {
        {"same height goes to the right", {40, 20}, {30, 490}, 1},
        {"slightly shorter still fills 70 %", {40, 16}, {30, 490}, 1},
        {"below 70 % opens a row above", {40, 10}, {0, 490 - 11}, 2},
        {"taller than the row opens a row above", {40, 23}, {0, 490 - 25}, 2},
        {"no free width left opens a row above", {483, 20}, {0, 490 - 22}, 2},
        {"exactly the free width fits", {482, 20}, {30, 490}, 1},
    };
    for (const Case& c : cases) {
        BoxPacker packer;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(packer.pack({30, 20}));
        auto box = packer.pack(c.second);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(box) << c.what;
        EXPECT_EQ(box->origin, c.expectedOrigin) << c.what;
        EXPECT_EQ(packer.pages()[0]->rows.size(), c.rows) << c.what;
        EXPECT_EQ(packer.pages().size(), 1u) << c.what;
    }
}

TEST(BoxPacker, BestFittingRowWinsAndTheFirstOfEqualRows) {
    BoxPacker packer;
    testing::internal::CaptureStderr();
    packer.pack({500, 10}); // row of 11, full
    packer.pack({10, 30});  // row of 33
    // The row of 33 has width to spare, but 20/33 is about 0.61 and so below 70 %; hence the new
    // row.
    packer.pack({10, 20});  // row of 22
    packer.pack({10, 20});  // same height: into the 22 row
    auto box = packer.pack({10, 21});
    testing::internal::GetCapturedStderr();
    // 21/22 beats 21/33: the row of 22 (at y = 512 - 11 - 33 - 22).
    ASSERT_TRUE(box);
    // Two boxes 10 wide already stand in this row, which puts the third at x = 20.
    EXPECT_EQ(box->origin, (vec2i{20, 512 - 11 - 33 - 22}));
    EXPECT_EQ(packer.pages()[0]->rows.size(), 3u);
}

TEST(BoxPacker, FullPagesOpenTheNextPage) {
    BoxPacker packer;
    testing::internal::CaptureStderr();
    // Rows of 256 + 256 fill the first page's height exactly.
    auto a = packer.pack({512, 233}); // row of 256
    auto b = packer.pack({512, 233});
    // Both rows of page 0 are full in width and no height is left there, so this box opens page 1.
    auto c = packer.pack({512, 233});
    auto d = packer.pack({10, 233}); // the first rows are full in width, the second page has one free
    const std::string trace = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(rowHeightFor(233), 256);
    EXPECT_EQ(a->page, 0);
    EXPECT_EQ(a->origin, (vec2i{0, 256}));
    EXPECT_EQ(b->page, 0);
    EXPECT_EQ(b->origin, (vec2i{0, 0}));
    EXPECT_EQ(c->page, 1);
    EXPECT_EQ(c->origin, (vec2i{0, 256}));
    EXPECT_EQ(d->page, 1);
    // Box c takes the whole width of its row, so d opens the second row of page 1, at 512 - 256 -
    // 256 = 0.
    EXPECT_EQ(d->origin, (vec2i{0, 0}));
    EXPECT_EQ(trace, "BoxPacker: Creating a new cache page: 0\r\nBoxPacker: Creating a new cache page: 1\r\n");
    EXPECT_EQ(packer.pages()[1]->index, 1);
}

// A box with a zero side gets a valid result at the origin of page 0 but no row. The page is still
// opened, with its full height of 512 free, so a thousand such boxes cost nothing more.
TEST(BoxPacker, BoxesWithoutAreaTakeNoRoom) {
    BoxPacker packer;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1000; ++i) {
        auto box = packer.pack({i % 3, 0});
        ASSERT_TRUE(box);
        EXPECT_EQ(box->origin, (vec2i{0, 0}));
        EXPECT_EQ(box->page, 0);
    }
    auto flat = packer.pack({0, 40});
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(flat);
    ASSERT_EQ(packer.pages().size(), 1u);
    EXPECT_TRUE(packer.pages()[0]->rows.empty());
    EXPECT_EQ(packer.pages()[0]->freeHeight, 512);
}

TEST(BoxPacker, BoxesLargerThanAPageAreRefusedWithoutTakingRoom) {
    // 513 is wider than the page, and a height of 466 would need a row of 513. Negative sides are
    // refused too, unlike zero ones.
    const vec2i cases[] = {{513, 10}, {10, 466}, {600, 600}, {-1, 5}, {5, -1}};
    for (vec2i size : cases) {
        BoxPacker packer;
        testing::internal::CaptureStderr();
        // Gives the packer one page and one row first, so that anything a refused box left behind
        // would show in the counts.
        packer.pack({10, 10});
        EXPECT_FALSE(packer.pack(size)) << size.toString();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(packer.pages().size(), 1u);
        EXPECT_EQ(packer.pages()[0]->rows.size(), 1u) << size.toString();
    }
    BoxPacker packer;
    testing::internal::CaptureStderr();
    // The largest box that fits: full width, and a row of exactly 512.
    EXPECT_TRUE(packer.pack({512, 465}));
    testing::internal::GetCapturedStderr();
}

// ---- icon cache ----

using test::RecordingTextures;

// Collects the outputs of IconCache::get. The start values of -1 are no valid result, so a test
// can tell an output that was written from one left alone.
struct Reserved {
    TexturePtr texture;
    vec2i origin{-1, -1}, corner{-1, -1};
    vec2 tc0{-1, -1}, tc1{-1, -1};
};

class IconCacheTest : public testing::Test {
protected:
    // The cache is handed a pointer to the maker and does not own it. The maker is declared first,
    // so it is built before the cache and destroyed after it.
    IconCacheTest() { icons.setTextureMngr(&textures); }
    Reserved reserve(vec2i size) {
        Reserved r;
        testing::internal::CaptureStderr();
        try {
            r.texture = icons.get(size, r.origin, r.corner, r.tc0, r.tc1);
        } catch (...) {
            testing::internal::GetCapturedStderr();
            throw;
        }
        testing::internal::GetCapturedStderr();
        return r;
    }

    RecordingTextures textures;
    IconCache icons;
};

TEST_F(IconCacheTest, FirstBoxCreatesATransparentPageAndNormalisedCorners) {
    Reserved r = reserve({32, 20});
    ASSERT_EQ(textures.made.size(), 1u);
    EXPECT_EQ(textures.made[0]->size, (vec2i{512, 512}));
    EXPECT_EQ(textures.made[0]->fill, (numra::core::vec4{0, 0, 0, 0}));
    EXPECT_EQ(r.texture, textures.made[0]);
    EXPECT_EQ(r.origin, (vec2i{0, 490}));
    // The far corner is origin plus box size, 490 + 20 = 510, and not the end of the row at 512.
    // Texture coordinates are these pixels divided by the page size of 512.
    EXPECT_EQ(r.corner, (vec2i{32, 510}));
    EXPECT_EQ(r.tc0, (vec2{0.0f, 490.0f / 512.0f}));
    EXPECT_EQ(r.tc1, (vec2{32.0f / 512.0f, 510.0f / 512.0f}));

    Reserved second = reserve({32, 20});
    EXPECT_EQ(textures.made.size(), 1u);
    EXPECT_EQ(second.texture, r.texture);
    // The second box shares the page and its texture and starts where the first ended, at x = 32.
    EXPECT_EQ(second.origin, (vec2i{32, 490}));
}

TEST_F(IconCacheTest, ANewPageGetsItsOwnTextureOnTheSameRequest) {
    // Its row takes all 512 pixels of height, so even a small box then needs a new page.
    reserve({512, 465});
    Reserved next = reserve({10, 10});
    ASSERT_EQ(textures.made.size(), 2u);
    EXPECT_EQ(next.texture, textures.made[1]);
    EXPECT_EQ(icons.pages().size(), 2u);
}

TEST_F(IconCacheTest, UpdateUploadsThroughTheMakerButNotEmptyBoxes) {
    Reserved r = reserve({2, 1});
    // Two pixels of 4 bytes each; the recorded upload must hold exactly these 8.
    const std::uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    icons.update(*r.texture, r.origin, {2, 1}, pixels);
    // A box with a zero side has no pixels, and the call must not reach the texture maker.
    icons.update(*r.texture, r.origin, {0, 10}, pixels);
    icons.update(*r.texture, r.origin, {10, 0}, pixels);
    ASSERT_EQ(textures.updates.size(), 1u);
    EXPECT_EQ(textures.updates[0].texture, r.texture.get());
    EXPECT_EQ(textures.updates[0].origin, r.origin);
    EXPECT_EQ(textures.updates[0].pixels, std::vector<std::uint8_t>(pixels, pixels + 8));
}

TEST_F(IconCacheTest, BoxesTooLargeForAPageRaiseTheirSize) {
    const std::pair<vec2i, const char*> cases[] = {
        {{513, 4}, "IconCache: a box of [513, 4] pixels does not fit a texture page of [512, 512] pixels"},
        {{4, 466}, "IconCache: a box of [4, 466] pixels does not fit a texture page of [512, 512] pixels"},
    };
    for (auto [size, message] : cases) {
        EXPECT_EQ(zq::test::thrownMessage([&] { reserve(size); }), message);
        EXPECT_THROW(reserve(size), WendelException);
    }
    // The size is refused before a texture is made, so a failed request costs no page texture.
    EXPECT_TRUE(textures.made.empty());
    // The outputs hold their start values after a refusal.
    Reserved r;
    try {
        icons.get({600, 1}, r.origin, r.corner, r.tc0, r.tc1);
    } catch (const WendelException&) {}
    // The cache resets the outputs before it packs: the -1 values of Reserved are replaced by
    // zeros, and the texture coordinates by NaN.
    EXPECT_EQ(r.origin, (vec2i{0, 0}));
    EXPECT_EQ(r.corner, (vec2i{0, 0}));
    EXPECT_TRUE(std::isnan(r.tc0.x) && std::isnan(r.tc1.y));
}

TEST(IconCache, WithoutATextureMakerRaisesInsteadOfCrashing) {
    IconCache icons;
    vec2i origin, corner;
    vec2 tc0, tc1;
    EXPECT_THROW(icons.get({4, 4}, origin, corner, tc0, tc1), WendelException);
    // The missing maker is noticed before packing, so no page is opened that would lack a texture.
    EXPECT_TRUE(icons.packer().pages().empty());
}

} // namespace
} // namespace zq::wendel
