#include "zq/wendel/GuiRenderer.hpp"

#include "zq/wendel/WendelException.hpp"

namespace zq::wendel {

void GuiRenderer::setOffset(vec2 o) { offset = o; }

vec2 GuiRenderer::getOffset() const { return offset; }

void GuiRenderer::translate(vec2 delta) {
    offset.x += delta.x;
    offset.y += delta.y;
}

void GuiRenderer::colorComponents(float blue, float green, float red, float alpha) {
    color(vec4(red, green, blue, alpha));
}

void GuiRenderer::intersectClip(const Rect& r) {
    if (r.isNone()) return;
    clip = clip.isNone() ? r : intersection(clip, r);
}

bool GuiRenderer::isCulled(vec2 position, vec2 size) const {
    if (clip.isNone()) return false;
    if (clip.width() <= 0.0f || clip.height() <= 0.0f) return true;
    const vec2 end(position.x + size.x, position.y + size.y);
    const bool overlaps =
        clip.min.x < end.x && clip.max.x > position.x && clip.min.y < end.y && clip.max.y > position.y;
    return !overlaps;
}

void GuiRenderer::resetClip() {
    clip = Rect::none();
    clipStack.clear();
}

void GuiRenderer::pushClip() { clipStack.push_back(clip); }

void GuiRenderer::popClip() {
    if (clipStack.empty()) throwWendelException("GuiRenderer.popClip: the clip stack is empty");
    clip = clipStack.back();
    clipStack.pop_back();
}

Rect GuiRenderer::getClip() const { return clip; }

void GuiRenderer::setClip(const Rect& r) { clip = r; }

} // namespace zq::wendel
