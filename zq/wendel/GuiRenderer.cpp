/*
 * Tracks the drawing offset and the current clip rectangle for the renderers derived from it.
 * pushClip saves the current clip, intersectClip narrows it for nested content and popClip brings
 * the saved one back, so pushes and pops must balance. isCulled tests rectangles against that same
 * clip.
 */
#include "zq/wendel/GuiRenderer.hpp"

#include "zq/wendel/WendelException.hpp"

namespace zq::wendel {

void GuiRenderer::setOffset(vec2 o) { offset_ = o; }

vec2 GuiRenderer::getOffset() const { return offset_; }

void GuiRenderer::translate(vec2 delta) {
    offset_.x += delta.x;
    offset_.y += delta.y;
}

void GuiRenderer::colorComponents(float blue, float green, float red, float alpha) {
    color(vec4(red, green, blue, alpha));
}

void GuiRenderer::intersectClip(const Rect& r) {
    if (r.isNone()) return;
    clip_ = clip_.isNone() ? r : intersection(clip_, r);
}

bool GuiRenderer::isCulled(vec2 position, vec2 size) const {
    if (clip_.isNone()) return false;
    // A clip without area hides everything. The strict comparisons below also cull a rectangle
    // that merely touches the edge: with a clip from x 0 to 10, one starting at x 10 is culled.
    if (clip_.width() <= 0.0f || clip_.height() <= 0.0f) return true;
    const vec2 end(position.x + size.x, position.y + size.y);
    const bool overlaps =
        clip_.min.x < end.x && clip_.max.x > position.x && clip_.min.y < end.y && clip_.max.y > position.y;
    return !overlaps;
}

void GuiRenderer::resetClip() {
    clip_ = Rect::none();
    clipStack_.clear();
}

void GuiRenderer::pushClip() { clipStack_.push_back(clip_); }

void GuiRenderer::popClip() {
    if (clipStack_.empty()) throwWendelException("GuiRenderer.popClip: the clip stack is empty");
    clip_ = clipStack_.back();
    clipStack_.pop_back();
}

Rect GuiRenderer::getClip() const { return clip_; }

void GuiRenderer::setClip(const Rect& r) { clip_ = r; }

} // namespace zq::wendel
