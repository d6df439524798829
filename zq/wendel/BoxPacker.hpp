#pragma once
// A shelf packer: boxes of pixels are laid side by side in horizontal rows
// cut from fixed-size pages. Rows are handed out from the end of a page
// towards y = 0; nothing is ever freed or moved.

#include "zq/numra/core/LinearAlgebra.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace zq::wendel {

using numra::core::vec2i;

// Where a box went: its first corner in page pixels, its size, its page.
struct PackedBox {
    vec2i origin{0, 0};
    vec2i size{0, 0};
    int page = 0;
};

struct PackerRow {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int used = 0;
    int page = 0;
    std::vector<PackedBox> boxes;

    // Appends the box at (x + used, y); nothing when it is wider or taller
    // than the row (the free width is the caller's to check).
    std::optional<PackedBox> place(vec2i size);
};

class PackerPage {
public:
    PackerPage(int index, vec2i size) : index(index), width(size.x), freeHeight(size.y) {}
    virtual ~PackerPage() = default;

    // The first row that takes the box, else a new row for it; nothing when
    // no row of its height can be added.
    virtual std::optional<PackedBox> place(vec2i size);
    // A new row of height rowHeight.y below the rows handed out so far;
    // null when the page has no room left for it.
    virtual PackerRow* addRow(vec2i rowHeight);

    int index;
    std::vector<PackerRow> rows;
    int width;
    int freeHeight;
};

// The height of a row opened for a box of height h: about 10 % more, so
// boxes a little shorter fit too, and never less than 70 % filled by it.
int rowHeightFor(int h);

class BoxPacker {
public:
    virtual ~BoxPacker() = default;

    // Places a box in the best-fitting row, a new row, or a new page.
    // Nothing for a box wider than a page or taller than a page's rows can
    // be; such a request leaves the pages as they were. A box without area
    // takes no room: it sits at (0, 0) on the first page.
    virtual std::optional<PackedBox> pack(vec2i size);
    // Opens the next page (always of the packer's page size).
    virtual PackerPage& newPage(vec2i size);
    // The packer's page size, whatever size is asked about.
    virtual vec2i pageSize(vec2i asked) const;

    void setPageSize(vec2i size) { pageSize_ = size; }
    const std::vector<std::unique_ptr<PackerPage>>& pages() const { return pages_; }

private:
    bool fitsAPage(vec2i size) const;

    vec2i pageSize_{512, 512};
    std::vector<std::unique_ptr<PackerPage>> pages_;
};

} // namespace zq::wendel
