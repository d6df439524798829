#pragma once
// The OpenGL back end of the GUI renderer. Primitives are not drawn at once:
// each becomes vertices of a batch, consecutive primitives that share kind,
// texture, blend mode, width and clip share a batch, and flush draws the
// queue with OpenGL 1.1 client arrays. The renderer also serves the fonts
// (FontRenderer) and the icon cache (TextureMngr), and loads style images.

#include "zq/brenn/Common.hpp"
#include "zq/image/Loader.hpp"
#include "zq/wendel/FontRenderer.hpp"
#include "zq/wendel/GuiRenderer.hpp"
#include "zq/wendel/IconCache.hpp"
#include "zq/wendel/Texture.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace zq::wendel {
class ImageStyle;
}

namespace zq::wendel::backend::gl {

using numra::core::vec2i;

// A texture of this back end: an OpenGL texture name.
class GlTexture : public Texture {
public:
    explicit GlTexture(std::uint32_t name) : id(name) {}
    std::uint32_t id;
};

struct Batch {
    enum class Type : std::int32_t { Triangles = 0, Quads = 1, Lines = 2, Points = 3, Direct = 4 };

    Type type = Type::Triangles;
    std::vector<vec2> vertices; // window pixels
    std::vector<vec4> colors;   // one per vertex
    std::vector<vec2> texCoords;
    // What a Direct batch draws, with raw OpenGL, instead of vertices.
    std::function<void(GuiRenderer&)> callback;
    const Texture* texture = nullptr; // of the whole batch, or none
    int blendMode = BlendAlpha;
    float width = std::numeric_limits<float>::quiet_NaN(); // line width or point size
    Rect clip;

    std::size_t size() const { return vertices.size(); }
};

// Where a clip lands in a viewport: the clip with its coordinates truncated
// and cut to the viewport, and that area as OpenGL's viewport and scissor
// box (x, y from the bottom-left corner; w, h > 0).
struct ClipBox {
    Rect area;
    int x, y, w, h;
};
// Nothing when the clip has no visible area; Rect::none() is the whole viewport.
std::optional<ClipBox> clipToViewport(const Rect& clip, vec2i viewportSize);

class Renderer final : public GuiRenderer, public FontRenderer, public TextureMngr {
public:
    // Style images load through loader; without one, through a CachedLoader
    // over a DevilLoader. Becomes the font renderer of every font.
    explicit Renderer(std::shared_ptr<image::Loader> loader = nullptr);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // ---- GuiRenderer ----
    void color(vec4 rgba) override;
    void drawShape(const Shape& shape, vec2 size) override;
    void point(vec2 position, float size) override;
    void line(vec2 from, vec2 to, float width) override;
    void rect(const Rect& r) override;
    bool drawWidget(IWidget& widget) override;
    void direct(std::function<void(GuiRenderer&)> callback) override;
    void setStyle(const Style* style) override;
    // Draws the queue in order and empties it (also when OpenGL fails).
    // Throws WendelException when no GL is set.
    void flush() override;
    void resetState() override;
    void setTexture(const Texture& texture) override;
    void disableTexture() override;
    void texCoord(vec2 uv) override;
    void vertex(vec2 position) override;
    IconCache& iconCache() override { return icons_; }

    // ---- own operations ----
    // Uploads the current style's image into the icon cache the first time
    // it is drawn. An image that cannot be loaded is reported once on
    // standard error and then drawn without.
    virtual void loadStyleImage();
    // Applies the batch's clip and, when it is visible, runs its callback.
    virtual void runDirect(Batch& batch);
    // The next pool entry, emptied, for a batch of the type with the
    // current state.
    virtual Batch& newBatch(Batch::Type type);
    // The last batch when it matches the type and current state, else a new one.
    virtual Batch& getBatch(Batch::Type type);
    // Needs a GL; traces "Creating a texture of size: ..." and "Texture created".
    TexturePtr createTexture(vec2i size, vec4 fill) override;
    void updateTexture(const Texture& texture, vec2i origin, vec2i size, const std::uint8_t* pixels) override;
    // 0, 1 or 2; throws WendelException for any other mode.
    void setBlendMode(int mode) override;

    // The GL of the current render pass, lent by the top-level window.
    void setGL(brenn::GL gl) { gl_ = std::move(gl); }
    void clearGL() { gl_ = brenn::GL(); }
    const brenn::GL& gl() const { return gl_; }
    void setViewportSize(vec2i size) { viewportSize_ = size; }
    vec2i viewportSize() const { return viewportSize_; }

    // Applies a clip to OpenGL (viewport, scissor and, with projection, a
    // pixel projection of the clip); false when it has no visible area.
    // Does nothing when the clip is the one applied last.
    bool applyClip(const Rect& clip, bool withProjection);

    // The batches queued since the last flush.
    std::span<const Batch> queuedBatches() const { return {batches_.data(), static_cast<std::size_t>(batchCount_)}; }
    std::size_t pooledBatches() const { return batches_.size(); }
    vec4 currentColor() const { return currentColor_; }
    const Texture* currentTexture() const { return currentTexture_; }
    int blendMode() const { return blendMode_; }
    float width() const { return width_; }
    const Style* style() const { return style_; }

    // A colour component as a byte: clamped, then rounded half to even.
    static std::uint8_t toByte(float component);

private:
    void emit(Batch& batch, vec2 position, vec4 colour, vec2 uv);
    void quad(const vec2 (&corners)[4], const vec4 (&colours)[4], const vec2 (&uvs)[4]);
    void nineParts(const vec2 (&corners)[4], const vec4 (&colours)[4], const vec2 (&uvs)[4], const ImageStyle& image,
                   const Rect& r);
    void border(const Rect& r);
    void drawBatch(Batch& batch);
    void requireGL(const char* operation) const;

    brenn::GL gl_;
    vec2i viewportSize_{0, 0};
    std::vector<Batch> batches_;
    int batchCount_ = 0;
    std::shared_ptr<image::Loader> imageLoader_;
    IconCache icons_;
    vec4 currentColor_{1, 1, 1, 1};
    vec2 currentTexCoord_{0, 0};
    const Texture* currentTexture_ = nullptr;
    int blendMode_ = BlendAlpha;
    float width_ = 1;
    const Style* style_ = nullptr;
    Rect lastClip_;
    bool lastClipVisible_ = true;
    std::set<std::string, std::less<>> failedImages_;
};

// Module initialiser: names the image loader's log channel (once).
void initRenderer();

} // namespace zq::wendel::backend::gl
