#pragma once
// The abstract renderer every widget draws through. This class keeps the
// back-end-independent state (drawing offset, clip rectangle and its stack);
// primitives, styles, textures and batching belong to a back end.

#include <functional>
#include <vector>

#include "zq/wendel/Math.hpp"
#include "zq/wendel/Shape.hpp"

namespace zq::wendel {

class IWidget;
class IconCache;
class Style;
class Texture;

class GuiRenderer {
public:
    virtual ~GuiRenderer() = default;

    virtual void setOffset(vec2 offset);
    virtual vec2 getOffset() const;
    virtual void translate(vec2 delta);
    // Sets the colour (red, green, blue, alpha): the first three arguments
    // come in reverse order.
    virtual void colorComponents(float blue, float green, float red, float alpha);
    // Narrows the clip by r; Rect::none() leaves it unchanged.
    virtual void intersectClip(const Rect& r);
    // Whether the rectangle from position to position + size (absolute, the
    // offset is not applied) is invisible under the current clip.
    virtual bool isCulled(vec2 position, vec2 size) const;
    // No clip, empty clip stack.
    virtual void resetClip();
    virtual void pushClip();
    // Restores the clip saved by the matching pushClip; throws
    // WendelException when nothing was saved.
    virtual void popClip();
    virtual Rect getClip() const;
    virtual void setClip(const Rect& r);

    // RGBA, components 0 to 1, for following vertices.
    virtual void color(vec4 rgba) = 0;
    // The shape at this size at the current offset with the current style;
    // only a Rectangle is drawn.
    virtual void drawShape(const Shape& shape, vec2 size) = 0;
    virtual void point(vec2 position, float size) = 0;
    virtual void line(vec2 from, vec2 to, float width) = 0;
    // The rectangle moved by the offset, with the current style (or filled
    // with the current colour without one).
    virtual void rect(const Rect& r) = 0;
    // Asked before a widget draws itself; true: the back end drew it.
    virtual bool drawWidget(IWidget& widget) = 0;
    // Queues raw drawing at this point of the drawing order, clipped to the
    // current clip.
    virtual void direct(std::function<void(GuiRenderer&)> callback) = 0;
    // The current style, or null for none.
    virtual void setStyle(const Style* style) = 0;
    virtual void flush() = 0;
    // Texturing off, colour from the style's colour group or white, blend mode 2.
    virtual void resetState() = 0;
    virtual void setTexture(const Texture& texture) = 0;
    virtual void disableTexture() = 0;
    virtual void texCoord(vec2 uv) = 0;
    // One quad corner exactly at position (the offset is not added).
    virtual void vertex(vec2 position) = 0;
    virtual IconCache& iconCache() = 0;

protected:
    vec2 offset_{0.0f, 0.0f};
    Rect clip_;
    std::vector<Rect> clipStack_;
};

} // namespace zq::wendel
