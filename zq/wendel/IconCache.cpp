/*
 * Places small bitmaps on shared texture pages. get asks the packer for a box, adds a page texture
 * if the box lies on a new page, and returns that texture with the box's corners; update uploads
 * pixels into it. Both need a texture maker to be set first.
 */
#include "zq/wendel/IconCache.hpp"

#include "zq/wendel/WendelException.hpp"

#include <limits>

namespace zq::wendel {

IconCache::IconCache() { packer_.setPageSize(pageSize_); }

TexturePtr IconCache::get(vec2i size, vec2i& origin, vec2i& corner, vec2& texCoord0, vec2& texCoord1) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Set before anything can throw, so a failed call leaves zero corners and NaN coordinates
    // instead of stale values.
    origin = vec2i{0, 0};
    corner = vec2i{0, 0};
    texCoord0 = vec2{nan, nan};
    texCoord1 = vec2{nan, nan};

    if (!textureMngr_) throwWendelException("IconCache: no texture maker is set");
    const std::optional<PackedBox> box = packer_.pack(size);
    if (!box)
        throwWendelException("IconCache: a box of {} pixels does not fit a texture page of {} pixels", size, pageSize_);
    // pages_ is indexed by the packer's page number, so the two must grow in step.
    if (box->page >= static_cast<int>(pages_.size()))
        pages_.push_back(textureMngr_->createTexture(pageSize_, numra::core::vec4{0, 0, 0, 0}));

    origin = box->origin;
    corner = box->origin + box->size;
    const auto normalised = [this](vec2i p) {
        return vec2{static_cast<float>(p.x) / static_cast<float>(pageSize_.x),
                    static_cast<float>(p.y) / static_cast<float>(pageSize_.y)};
    };
    // On a page 512 pixels wide, x 128 becomes 0.25.
    texCoord0 = normalised(origin);
    texCoord1 = normalised(corner);
    return pages_[box->page];
}

void IconCache::update(const Texture& texture, vec2i origin, vec2i size, const std::uint8_t* pixels) {
    if (size.x == 0 || size.y == 0) return;
    if (!textureMngr_) throwWendelException("IconCache: no texture maker is set");
    textureMngr_->updateTexture(texture, origin, size, pixels);
}

} // namespace zq::wendel
