#pragma once
// Shared texture pages for small bitmaps (glyphs, style images): the box
// packer decides where a bitmap goes, the cache keeps one texture per page
// and uploads pixels through the back end's texture maker.

#include "zq/wendel/BoxPacker.hpp"
#include "zq/wendel/Texture.hpp"

#include <cstdint>
#include <vector>

namespace zq::wendel {

using numra::core::vec2;

class IconCache {
public:
    IconCache();
    virtual ~IconCache() = default;

    // Reserves a box of size pixels and returns its page's texture, creating
    // the page texture (transparent black) when the box opened a new page.
    // origin and corner (= origin + size) are page pixels; texCoord0 and
    // texCoord1 the same corners divided by the page size. Throws
    // WendelException naming the size when no page can hold the box, or
    // when no texture maker is set.
    virtual TexturePtr get(vec2i size, vec2i& origin, vec2i& corner, vec2& texCoord0, vec2& texCoord1);
    // Uploads size.x * size.y RGBA pixels to origin in the texture; nothing
    // for an empty size.
    virtual void update(const Texture& texture, vec2i origin, vec2i size, const std::uint8_t* pixels);

    // The texture maker; borrowed, it must outlive the cache's use.
    void setTextureMngr(TextureMngr* maker) { textureMngr_ = maker; }
    TextureMngr* textureMngr() const { return textureMngr_; }

    const std::vector<TexturePtr>& pages() const { return pages_; }
    vec2i pageSize() const { return pageSize_; }
    const BoxPacker& packer() const { return packer_; }

private:
    TextureMngr* textureMngr_ = nullptr;
    BoxPacker packer_;
    std::vector<TexturePtr> pages_;
    vec2i pageSize_{512, 512};
};

} // namespace zq::wendel
