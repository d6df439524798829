/*
 * Queues GUI primitives as batches of vertices and draws them together in flush. Drawing calls
 * append to the batch that getBatch returns, which is a new one whenever the kind or the current
 * state differs from the last batch; flush then walks the queue in order, applies each clip and
 * draws the vertices or runs a callback. Queuing needs no OpenGL, but flush and the texture
 * operations throw unless setGL came first. setStyle also loads the style's image into the icon
 * cache, which has this renderer as its texture manager. Batches are pooled, so their vectors keep
 * their storage from one flush to the next.
 */
#include "zq/wendel/backend/gl/Renderer.hpp"

#include "zq/brenn/GLWrap.hpp"
#include "zq/core/Modules.hpp"
#include "zq/image/CachedLoader.hpp"
#include "zq/image/DevilLoader.hpp"
#include "zq/image/Log.hpp"
#include "zq/wendel/Font.hpp"
#include "zq/wendel/Misc.hpp"
#include "zq/wendel/Shape.hpp"
#include "zq/wendel/Style.hpp"
#include "zq/wendel/Vfs.hpp"
#include "zq/wendel/WendelException.hpp"

#include <cmath>
#include <cstring>

namespace zq::wendel::backend::gl {

// The OpenGL types and constants.
using namespace zq::brenn;

namespace {

// Compares bits instead of values, so a clip with a NaN coordinate still equals itself and does
// not start a new batch for each primitive.
bool sameBytes(const Rect& a, const Rect& b) {
    std::uint64_t x[2], y[2];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return x[0] == y[0] && x[1] == y[1];
}

GLenum primitive(Batch::Type type) {
    switch (type) {
    case Batch::Type::Triangles: return GL_TRIANGLES;
    case Batch::Type::Quads: return GL_QUADS;
    case Batch::Type::Lines: return GL_LINES;
    default: return GL_POINTS;
    }
}

vec2 lerp(vec2 a, vec2 b, float t) { return vec2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
vec4 lerp(const vec4& a, const vec4& b, float t) {
    return vec4{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// The point at fractions (u, v) of a quad given as c0 (top left), c1 (bottom
// left), c2 (bottom right), c3 (top right): u runs from the c0-c1 edge to
// the c3-c2 edge, v from the c0-c3 edge to the c1-c2 edge.
template <typename T>
T bilinear(const T (&c)[4], float u, float v) {
    // With c0 and c1 at 0, c2 and c3 at 1 and u = 0.25, both inner steps give 0.25, and so does
    // the result for every v.
    return lerp(lerp(c[0], c[3], u), lerp(c[1], c[2], u), v);
}

// Empties the queue when a flush ends, normally or by an OpenGL error.
struct QueueReset {
    // Refers to the renderer's batchCount_. Only the count drops to 0; the batches remain in the
    // pool for newBatch.
    int& count;
    ~QueueReset() { count = 0; }
};

} // namespace

Renderer::Renderer(std::shared_ptr<image::Loader> loader) : imageLoader_(std::move(loader)) {
    icons_.setTextureMngr(this);
    setFontRenderer(this);
    if (!imageLoader_) imageLoader_ = std::make_shared<image::CachedLoader>(std::make_shared<image::DevilLoader>());
}

Renderer::~Renderer() {
    // Another renderer may have taken over the fonts in the meantime; its registration is left
    // alone.
    if (fontRenderer() == this) setFontRenderer(nullptr);
}

// ---- state ----

void Renderer::color(vec4 rgba) { currentColor_ = rgba; }
void Renderer::texCoord(vec2 uv) { currentTexCoord_ = uv; }
// Only the address is kept, here and in the batches, so the texture must live until the flush that
// draws it.
void Renderer::setTexture(const Texture& texture) { currentTexture_ = &texture; }
void Renderer::disableTexture() { currentTexture_ = nullptr; }

void Renderer::setBlendMode(int mode) {
    if (mode < BlendAlpha || mode > BlendDefault) throwWendelException("Renderer: unknown blend mode {}", mode);
    blendMode_ = mode;
}

void Renderer::setStyle(const Style* style) {
    // The style is borrowed and read again by rect, border and resetState, so it must stay alive
    // while it is current.
    style_ = style;
    if (style_) loadStyleImage();
}

void Renderer::resetState() {
    disableTexture();
    color(style_ && style_->color.isSet ? style_->color.get() : vec4{1, 1, 1, 1});
    setBlendMode(BlendDefault);
}

bool Renderer::drawWidget(IWidget&) { return false; }

// ---- batches ----

Batch& Renderer::newBatch(Batch::Type type) {
    // Growing the pool can move the batches, so a Batch reference obtained earlier must not be
    // used after this call.
    if (batchCount_ == static_cast<int>(batches_.size())) batches_.emplace_back();
    Batch& batch = batches_[static_cast<std::size_t>(batchCount_++)];
    batch.type = type;
    batch.vertices.clear();
    batch.colors.clear();
    batch.texCoords.clear();
    batch.callback = nullptr;
    batch.clip = clip_;
    const bool direct = type == Batch::Type::Direct;
    batch.texture = direct ? nullptr : currentTexture_;
    batch.blendMode = direct ? BlendAlpha : blendMode_;
    batch.width = direct ? std::numeric_limits<float>::quiet_NaN() : width_;
    return batch;
}

Batch& Renderer::getBatch(Batch::Type type) {
    // Only the last batch is a candidate, since joining an earlier one would change the drawing
    // order. Two points of size 3 share a batch; a third of size 4 starts another.
    if (batchCount_ == 0 || type == Batch::Type::Direct) return newBatch(type);
    Batch& last = batches_[static_cast<std::size_t>(batchCount_ - 1)];
    if (last.type == type && last.texture == currentTexture_ && last.blendMode == blendMode_ && last.width == width_ &&
        sameBytes(last.clip, clip_))
        return last;
    return newBatch(type);
}

void Renderer::emit(Batch& batch, vec2 position, vec4 colour, vec2 uv) {
    batch.vertices.push_back(position);
    batch.colors.push_back(colour);
    batch.texCoords.push_back(uv);
}

// Takes the position as given, whereas point, line and rect add offset_. Four calls in a row make
// one quad.
void Renderer::vertex(vec2 position) { emit(getBatch(Batch::Type::Quads), position, currentColor_, currentTexCoord_); }

void Renderer::point(vec2 position, float size) {
    // Set before getBatch, which compares it with the last batch's width. It also stays current
    // for later primitives.
    width_ = size;
    emit(getBatch(Batch::Type::Points), position + offset_, currentColor_, currentTexCoord_);
}

void Renderer::line(vec2 from, vec2 to, float width) {
    width_ = width;
    // Half a pixel moves the ends to pixel centres: (3, 4) becomes (3.5, 4.5) plus the offset.
    const vec2 centre = offset_ + vec2{0.5f, 0.5f};
    Batch& batch = getBatch(Batch::Type::Lines);
    emit(batch, from + centre, currentColor_, currentTexCoord_);
    emit(batch, to + centre, currentColor_, currentTexCoord_);
}

void Renderer::direct(std::function<void(GuiRenderer&)> callback) {
    getBatch(Batch::Type::Direct).callback = std::move(callback);
}

void Renderer::drawShape(const Shape& shape, vec2 size) {
    // The exact class first: a cheap test for the usual case.
    if (typeid(shape) == typeid(Rectangle) || dynamic_cast<const Rectangle*>(&shape)) rect(makeRect(vec2{0, 0}, size));
}

// ---- rectangles ----

void Renderer::quad(const vec2 (&c)[4], const vec4 (&colours)[4], const vec2 (&uvs)[4]) {
    Batch& batch = getBatch(Batch::Type::Triangles);
    // Two triangles share the c0-c2 diagonal. nineParts emits the same batch type, so plain and
    // nine-part rectangles can share a batch.
    for (int i : {0, 1, 2, 0, 2, 3}) emit(batch, c[i], colours[i], uvs[i]);
}

void Renderer::nineParts(const vec2 (&c)[4], const vec4 (&colours)[4], const vec2 (&uvs)[4], const ImageStyle& image,
                         const Rect& r) {
    // The cuts are pixel positions in the image, turned into fractions below. With l = 4, right =
    // 12, an image 16 wide and a rectangle 100 wide, xr is 0, 0.04, 0.96, 1 and xi is 0, 0.25,
    // 0.75, 1: the side columns stay 4 pixels wide and the middle one stretches.
    const float l = image.hline[0], right = image.hline[1], t = image.vline[0], b = image.vline[1];
    const float wr = r.max.x - r.min.x, hr = r.max.y - r.min.y;
    const float iw = static_cast<float>(image.size.x), ih = static_cast<float>(image.size.y);
    // The rectangle's right and bottom borders are as wide as its left and top ones.
    const float xr[4] = {0, l / wr, 1 - l / wr, 1};
    const float yr[4] = {0, t / hr, 1 - t / hr, 1};
    const float xi[4] = {0, l / iw, right / iw, 1};
    const float yi[4] = {0, t / ih, b / ih, 1};
    Batch& batch = getBatch(Batch::Type::Triangles);
    // Positions and colours use the rectangle's fractions, so a gradient runs unbroken across all
    // nine parts; texture coordinates use the image's.
    const auto corner = [&](int j, int i) {
        emit(batch, bilinear(c, xr[j], yr[i]), bilinear(colours, xr[j], yr[i]), bilinear(uvs, xi[j], yi[i]));
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Each cell is two triangles, in the same corner order as quad: nine cells make 54
            // vertices.
            corner(j, i);
            corner(j, i + 1);
            corner(j + 1, i + 1);
            corner(j, i);
            corner(j + 1, i + 1);
            corner(j + 1, i);
        }
}

void Renderer::border(const Rect& r) {
    // Reads style_ and its border without a test; rect calls this only when both are set.
    const BorderStyle& b = style_->border.get();
    width_ = b.width;
    disableTexture();
    const vec2 shift = offset_ + vec2{0.5f, 0.5f};
    // The far edges move in by one pixel to stay inside the rectangle: from x = 10 to 20 the
    // vertical lines run at 10.5 and 19.5, the centres of the first and last pixel columns.
    const vec2 c[4] = {vec2{r.min.x, r.min.y} + shift, vec2{r.min.x, r.max.y - 1} + shift,
                       vec2{r.max.x - 1, r.max.y - 1} + shift, vec2{r.max.x - 1, r.min.y} + shift};
    Batch& batch = getBatch(Batch::Type::Lines);
    // GL_LINES takes vertices in pairs, so each corner is emitted twice; the modulo joins the last
    // corner to the first.
    for (int i = 0; i < 4; ++i) {
        emit(batch, c[i], b.color, currentTexCoord_);
        emit(batch, c[(i + 1) % 4], b.color, currentTexCoord_);
    }
}

void Renderer::rect(const Rect& r) {
    const vec2 c[4] = {vec2{r.min.x, r.min.y} + offset_, vec2{r.min.x, r.max.y} + offset_,
                       vec2{r.max.x, r.max.y} + offset_, vec2{r.max.x, r.min.y} + offset_};
    const vec2 current[4] = {currentTexCoord_, currentTexCoord_, currentTexCoord_, currentTexCoord_};
    // Without a style the current colour fills the rectangle. With one, only the background and
    // border that are set are drawn, the border last so that it lies on top.
    if (!style_) {
        const vec4 colours[4] = {currentColor_, currentColor_, currentColor_, currentColor_};
        quad(c, colours, current);
        return;
    }
    if (style_->background.isSet) {
        const BackgroundStyle& bg = style_->background.get();
        // Corners run top left, bottom left, bottom right, top right. A horizontal gradient
        // therefore pairs 0 with 1 and 2 with 3, any other one 0 with 3 and 1 with 2.
        vec4 colours[4];
        if (bg.type == BackgroundStyle::Type::Solid) {
            colours[0] = colours[1] = colours[2] = colours[3] = bg.solid;
        } else if (bg.gradient.type == GradientStyle::Type::Horizontal) {
            colours[0] = colours[1] = bg.gradient.color1;
            colours[2] = colours[3] = bg.gradient.color2;
        } else {
            colours[0] = colours[3] = bg.gradient.color1;
            colours[1] = colours[2] = bg.gradient.color2;
        }
        const ImageStyle* image = style_->image.isSet ? style_->image.get().get() : nullptr;
        if (image && image->texture) {
            setTexture(*image->texture);
            const vec2 t0 = image->texCoord0, t1 = image->texCoord1;
            // The top corners take the y of texCoord1 and the bottom ones that of texCoord0.
            const vec2 uvs[4] = {vec2{t0.x, t1.y}, vec2{t0.x, t0.y}, vec2{t1.x, t0.y}, vec2{t1.x, t1.y}};
            // The grid needs cuts in both directions; with only one of them set the whole image is
            // stretched.
            const bool grid = image->hline[0] != ImageStyle::unsetCut && image->vline[0] != ImageStyle::unsetCut;
            if (grid)
                nineParts(c, colours, uvs, *image, r);
            else
                quad(c, colours, uvs);
        } else {
            // The texture is not touched here, so one the caller made current still applies.
            quad(c, colours, current);
        }
    }
    if (style_->border.isSet) border(r);
}

// ---- style images ----

void Renderer::loadStyleImage() {
    if (!style_ || !style_->image.isSet) return;
    ImageStyle* image = style_->image.get().get();
    // This runs at every setStyle. An image that has its texture, or a file that failed before,
    // ends here without another load.
    if (!image || image->texture || failedImages_.contains(image->file)) return;

    std::shared_ptr<image::Image> loaded;
    std::string reason = "not found";
    try {
        imageLoader_->setFileSystem(vfs());
        loaded = imageLoader_->load(image->file, image::FormatRequest{});
    } catch (const core::Exception& e) {
        reason = e.message();
    }
    const image::ImagePlane* plane = loaded && !loaded->planes.empty() ? loaded->planes.front().get() : nullptr;
    // The cast widens the product to 64 bits before it can overflow: 40000 x 40000 x 4 is
    // 6400000000, too large for 32 bits.
    const bool usable = plane && plane->width > 0 && plane->height > 0 && plane->data.ptr &&
                        plane->data.length >= static_cast<std::uint64_t>(plane->width) * plane->height * 4;
    if (!usable) {
        if (loaded) reason = "no RGBA pixels";
        failedImages_.insert(image->file);
        traceLine("Renderer: cannot load style image '{}' ({}); drawing without it", image->file, reason);
        return;
    }
    const vec2i size{plane->width, plane->height};
    vec2i origin, corner;
    TexturePtr page = icons_.get(size, origin, corner, image->texCoord0, image->texCoord1);
    icons_.update(*page, origin, size, plane->data.ptr);
    image->size = size;
    // The texture marks the image as loaded, so it is set last. If get or update throws, for
    // instance because no GL is set, it stays null and the file is not listed as failed, so a
    // later setStyle tries again.
    image->texture = std::move(page);
}

// ---- textures ----

std::uint8_t Renderer::toByte(float component) {
    if (!(component >= 0)) return 0; // below 0, or NaN
    if (component > 1) return 255;
    // 0.5 gives 127.5, which becomes the even 128 in the default rounding mode.
    return static_cast<std::uint8_t>(std::nearbyint(component * 255.0f));
}

void Renderer::requireGL(const char* operation) const {
    if (!gl_.handle) throwWendelException("Renderer.{}: no GL is set for this render pass", operation);
}

TexturePtr Renderer::createTexture(vec2i size, vec4 fill) {
    requireGL("createTexture");
    traceLine("Creating a texture of size: {}", size);
    const std::uint8_t rgba[4] = {toByte(fill.x), toByte(fill.y), toByte(fill.z), toByte(fill.w)};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.x) * size.y * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], rgba, 4);
    GLuint name = 0;
    gl_.GenTextures(1, &name);
    auto texture = std::make_shared<GlTexture>(name);
    gl_.Enable(GL_TEXTURE_2D);
    gl_.BindTexture(GL_TEXTURE_2D, name);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, 4, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Only level 0 is uploaded, while OpenGL's default minifying filter expects mipmaps; without
    // this line the texture would count as incomplete.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.Disable(GL_TEXTURE_2D);
    traceLine("Texture created");
    return texture;
}

void Renderer::updateTexture(const Texture& texture, vec2i origin, vec2i size, const std::uint8_t* pixels) {
    requireGL("updateTexture");
    gl_.Enable(GL_TEXTURE_2D);
    // The cast is not checked, so the texture must be a GlTexture, such as createTexture returns.
    gl_.BindTexture(GL_TEXTURE_2D, static_cast<const GlTexture&>(texture).id);
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, origin.x, origin.y, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    gl_.Disable(GL_TEXTURE_2D);
}

// ---- flush ----

std::optional<ClipBox> clipToViewport(const Rect& clip, vec2i viewportSize) {
    // In a viewport of 800 x 600, a clip from (10.7, 20.2) to (110.9, 70.5) becomes (10, 20) to
    // (110, 70), so w = 100, h = 50 and y = 600 - 20 - 50 = 530.
    const vec2 size{static_cast<float>(viewportSize.x), static_cast<float>(viewportSize.y)};
    const Rect viewport = makeRect(vec2{0, 0}, size);
    Rect r = viewport;
    if (!clip.isNone()) {
        r = makeRect(vec2{std::trunc(clip.min.x), std::trunc(clip.min.y)},
                     vec2{std::trunc(clip.max.x), std::trunc(clip.max.y)});
        r = intersection(r, viewport);
    }
    const float w = std::trunc(r.max.x - r.min.x), h = std::trunc(r.max.y - r.min.y);
    if (!(w > 0) || !(h > 0)) return std::nullopt; // also NaN
    // OpenGL counts rows from the bottom.
    const float y = std::trunc(size.y - r.min.y - h);
    return ClipBox{r, static_cast<int>(r.min.x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
}

bool Renderer::applyClip(const Rect& c, bool withProjection) {
    // The visibility is remembered with the clip, so repeating an invisible one still returns
    // false.
    if (sameBytes(c, lastClip_)) return lastClipVisible_;
    lastClip_ = c;
    const std::optional<ClipBox> box = clipToViewport(c, viewportSize_);
    lastClipVisible_ = box.has_value();
    if (!box) return false;
    gl_.Viewport(box->x, box->y, box->w, box->h);
    gl_.Scissor(box->x, box->y, box->w, box->h);
    gl_.Enable(GL_SCISSOR_TEST);
    if (withProjection) {
        const Rect& r = box->area;
        gl_.MatrixMode(GL_PROJECTION);
        gl_.LoadIdentity();
        // Bottom and top are swapped to make y grow downwards. The projection spans the same area
        // as the viewport, so one unit is one pixel and vertices keep their window coordinates.
        gl_.gluOrtho2D(r.min.x, r.max.x, r.max.y, r.min.y);
        gl_.MatrixMode(GL_MODELVIEW);
        gl_.LoadIdentity();
    }
    return true;
}

void Renderer::runDirect(Batch& batch) {
    // The callback draws under the batch's viewport, scissor and projection. It should leave these
    // as it found them, since a following batch with the same clip does not set them again.
    if (applyClip(batch.clip, true) && batch.callback) batch.callback(*this);
}

void Renderer::drawBatch(Batch& batch) {
    if (!applyClip(batch.clip, true)) return;
    if (batch.texture) {
        gl_.Enable(GL_TEXTURE_2D);
        gl_.BindTexture(GL_TEXTURE_2D, static_cast<const GlTexture*>(batch.texture)->id);
    } else {
        gl_.Disable(GL_TEXTURE_2D);
    }
    const GLenum mode = primitive(batch.type);
    if (batch.blendMode == BlendSubpixelText) {
        // First pass: darken each channel of the destination by the coverage.
        gl_.BlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        gl_.Enable(GL_BLEND);
        brenn::withBeginEnd(gl_, mode, [&] {
            for (std::size_t i = 0; i < batch.size(); ++i) {
                const float a = batch.colors[i].w;
                // Alpha fills all three channels, which the colour array cannot supply, hence the
                // vertex-by-vertex pass. With the default texture environment and alpha 1, a texel
                // of (1, 0.5, 0) turns a white destination into (0, 0.5, 1).
                gl_.Color3f(a, a, a);
                gl_.TexCoord2fv(batch.texCoords[i].ptr());
                gl_.Vertex2fv(batch.vertices[i].ptr());
            }
        });
        // The array pass below adds the coloured text.
        gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else {
        gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl_.Enable(GL_BLEND);
    }
    // OpenGL keeps only the addresses and reads the data in DrawArrays, so the vectors must not
    // change until then. Stride 0 means tightly packed floats.
    gl_.TexCoordPointer(2, GL_FLOAT, 0, batch.texCoords.data());
    gl_.VertexPointer(2, GL_FLOAT, 0, batch.vertices.data());
    gl_.ColorPointer(4, GL_FLOAT, 0, batch.colors.data());
    gl_.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl_.EnableClientState(GL_VERTEX_ARRAY);
    gl_.EnableClientState(GL_COLOR_ARRAY);
    if (batch.type == Batch::Type::Lines) gl_.LineWidth(batch.width);
    if (batch.type == Batch::Type::Points) gl_.PointSize(batch.width);
    gl_.DrawArrays(mode, 0, static_cast<GLsizei>(batch.size()));
}

void Renderer::flush() {
    // Declared before the GL test, so the queue is emptied even when that test throws.
    QueueReset reset{batchCount_};
    requireGL("flush");
    // Replaces the clip left by the previous flush: viewport size and OpenGL state may have
    // changed since, and applyClip would skip a repeated clip.
    lastClip_ = makeRect(vec2{0, 0}, vec2{0, 0});
    for (int i = 0; i < batchCount_; ++i) {
        Batch& batch = batches_[static_cast<std::size_t>(i)];
        if (batch.type == Batch::Type::Direct)
            runDirect(batch);
        else
            drawBatch(batch);
    }
}

void initRenderer() {
    // Uses its own module name, separate from the one initGLBackend passes for the same call.
    core::initModule("zq.wendel.backend.gl.Renderer", [] { image::ImageLog::initName(); });
}

} // namespace zq::wendel::backend::gl
