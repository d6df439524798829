/*
 * Finds room for boxes on pages by trying three places in turn: the open row the box fills best, a
 * new row on an existing page, and a new page. Rows fill from left to right through their used
 * width, and pages hand out height through freeHeight. Both counters only move one way, so a
 * position once returned stays valid.
 */
#include "zq/wendel/BoxPacker.hpp"

#include "zq/wendel/Misc.hpp"

#include <cmath>

namespace zq::wendel {

namespace {
// A box fills a row well enough when it takes at least this part of its height.
constexpr float goodFit = 0.7f;

// The casts avoid integer division, which would give 0 for any box lower than its row; rowHeight
// must not be 0.
float fillRatio(int boxHeight, int rowHeight) { return static_cast<float>(boxHeight) / static_cast<float>(rowHeight); }
} // namespace

int rowHeightFor(int h) {
    if (h <= 0) return 0;
    // A height of 10 gives 11, and 20 gives 22. The loop below must end, as the ratio reaches 1
    // once r is down to h.
    int r = static_cast<int>(std::lround(static_cast<float>(h) * 1.1f));
    while (fillRatio(h, r) < goodFit) --r;
    return r;
}

std::optional<PackedBox> PackerRow::place(vec2i size) {
    if (width < size.x || height < size.y) return std::nullopt;
    PackedBox box{vec2i{x + used, y}, size, page};
    boxes.push_back(box);
    used += size.x;
    return box;
}

std::optional<PackedBox> PackerPage::place(vec2i size) {
    for (PackerRow& row : rows)
        if (auto box = row.place(size)) return box;
    PackerRow* row = addRow(vec2i{0, rowHeightFor(size.y)});
    if (!row) return std::nullopt;
    return row->place(size);
}

PackerRow* PackerPage::addRow(vec2i rowHeight) {
    const int height = rowHeight.y;
    if (freeHeight < height) return nullptr;
    PackerRow row;
    // The row takes the top end of the free range: with 512 free and a height of 22 it starts at
    // 490, which is also the free height left.
    row.y = freeHeight - height;
    row.width = width;
    row.height = height;
    row.page = index;
    rows.push_back(std::move(row));
    freeHeight -= height;
    // Points into the vector, so it holds only until the next addRow on this page, which may move
    // the rows.
    return &rows.back();
}

bool BoxPacker::fitsAPage(vec2i size) const {
    // The row height has to fit, not just the box: on a page 512 high a box of 480 is refused, as
    // its row would need 528. This is what lets pack() count on a fresh page taking the box.
    return size.x >= 0 && size.y >= 0 && size.x <= pageSize_.x && rowHeightFor(size.y) <= pageSize_.y;
}

std::optional<PackedBox> BoxPacker::pack(vec2i size) {
    if (!fitsAPage(size)) return std::nullopt;
    if (size.x == 0 || size.y == 0) {
        // Makes sure that page 0, named in the result, exists.
        if (pages_.empty()) newPage(size);
        return PackedBox{vec2i{0, 0}, size, 0};
    }

    // Best fit: the row the box fills most; the first of equal rows wins.
    PackerRow* best = nullptr;
    float bestScore = 0;
    for (auto& page : pages_)
        for (PackerRow& row : page->rows) {
            // The free width is tested here because PackerRow::place compares with the full width.
            if (row.height < size.y || row.width - row.used < size.x) continue;
            const float score = fillRatio(size.y, row.height);
            if (!best || score > bestScore) {
                best = &row;
                bestScore = score;
            }
        }
    // In a row 22 high, a box of 16 fills 73 % and goes in; one of 14 fills 64 % and gets a row of
    // its own, 15 high, if a page has room.
    if (best && bestScore >= goodFit) return best->place(size);

    for (auto& page : pages_)
        if (PackerRow* row = page->addRow(vec2i{0, rowHeightFor(size.y)})) return row->place(size);

    return newPage(size).place(size);
}

PackerPage& BoxPacker::newPage(vec2i size) {
    const int index = static_cast<int>(pages_.size());
    traceLine("BoxPacker: Creating a new cache page: {}", index);
    // The index equals the position in pages_. Pages are held by pointer, so references to them
    // survive growth of the vector.
    pages_.push_back(std::make_unique<PackerPage>(index, pageSize(size)));
    return *pages_.back();
}

vec2i BoxPacker::pageSize(vec2i) const { return pageSize_; }

} // namespace zq::wendel
