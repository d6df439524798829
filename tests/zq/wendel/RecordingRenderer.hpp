/*
 * Apart from iconCache(), an override appends its name to calls, and the drawing ones also store
 * their arguments for a test to inspect. Shapes, rectangles, points and lines are shifted by
 * getOffset() of the base class before they are stored, while vertices and texture coordinates
 * stay as passed. setStyle() and color() change current state that shapes and rectangles copy at
 * the moment they are drawn, so a test has to set it first. Work given to direct() waits in a
 * queue until flush() runs it, and clipping still happens in the base class.
 */
#pragma once
// A renderer without GL for tests: it records every back-end call as a line
// of text and keeps the last colour, style and offset-applied rectangles.

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "zq/utils/Meta.hpp"
#include "zq/wendel/GuiRenderer.hpp"

namespace zq::wendel::test {

class RecordingRenderer : public GuiRenderer {
public:
    struct DrawnRect {
        Rect rect; // offset applied
        // Not owned: this is the pointer last given to setStyle(), so the style must still exist
        // when a test looks through it.
        const Style* style;
        vec4 color; // the colour set last before it
    };

    void color(vec4 rgba) override {
        lastColor = rgba;
        record("color");
    }
    void drawShape(const Shape& shape, vec2 size) override {
        shapes.push_back(
            {makeRect(getOffset(), vec2(getOffset().x + size.x, getOffset().y + size.y)), style, lastColor});
        record("drawShape");
        // A Rectangle lands in both lists, and calls gains "drawShape" followed by "rect". With
        // offset (10, 5) and size (20, 8), both entries span (10, 5) to (30, 13), because rect()
        // adds the offset to a rectangle that starts at zero.
        if (dynamic_cast<const Rectangle*>(&shape)) rect(makeRect(vec2(0.0f, 0.0f), size));
    }
    void point(vec2 position, float) override {
        points.push_back(vec2(position.x + getOffset().x, position.y + getOffset().y));
        record("point");
    }
    void line(vec2 from, vec2 to, float) override {
        lines.push_back(
            {vec2(from.x + getOffset().x, from.y + getOffset().y), vec2(to.x + getOffset().x, to.y + getOffset().y)});
        record("line");
    }
    void rect(const Rect& r) override {
        rects.push_back({makeRect(vec2(r.min.x + getOffset().x, r.min.y + getOffset().y),
                                  vec2(r.max.x + getOffset().x, r.max.y + getOffset().y)),
                         style, lastColor});
        record("rect");
    }
    bool drawWidget(IWidget& widget) override {
        drawnWidgets.push_back(&widget);
        record("drawWidget");
        return skipWidgetDrawing;
    }
    void direct(std::function<void(GuiRenderer&)> callback) override {
        queued.push_back(std::move(callback));
        record("direct");
    }
    void setStyle(const Style* s) override {
        style = s;
        record("setStyle");
    }
    void flush() override {
        record("flush");
        // The queue is emptied before the loop, so a callback that calls direct() again queues for
        // the next flush and cannot invalidate the vector being walked.
        auto pending = std::move(queued);
        queued.clear();
        for (auto& callback : pending) callback(*this);
    }
    void resetState() override { record("resetState"); }
    void setTexture(const Texture& t) override {
        texture = &t;
        record("setTexture");
    }
    void disableTexture() override {
        texture = nullptr;
        record("disableTexture");
    }
    void texCoord(vec2 uv) override {
        lastTexCoord = uv;
        record("texCoord");
    }
    void vertex(vec2 position) override {
        vertices.push_back(position);
        record("vertex");
    }
    IconCache& iconCache() override {
        // A test that reaches icons must point the icons field at a cache of its own first.
        if (!icons) throw std::logic_error("RecordingRenderer has no icon cache");
        return *icons;
    }

    void pushClip() override {
        record("pushClip");
        GuiRenderer::pushClip();
    }
    void popClip() override {
        record("popClip");
        GuiRenderer::popClip();
    }
    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

    const std::vector<Rect>& savedClips() const { return clipStack_; }

    std::vector<std::string> calls;
    std::vector<DrawnRect> shapes;
    std::vector<DrawnRect> rects;
    std::vector<vec2> points;
    std::vector<std::pair<vec2, vec2>> lines;
    std::vector<vec2> vertices;
    std::vector<IWidget*> drawnWidgets;
    std::vector<std::function<void(GuiRenderer&)>> queued;
    vec4 lastColor{1.0f, 1.0f, 1.0f, 1.0f};
    vec2 lastTexCoord{0.0f, 0.0f};
    const Style* style = nullptr;
    const Texture* texture = nullptr;
    IconCache* icons = nullptr;
    bool skipWidgetDrawing = false;

private:
    void record(const char* what) { calls.emplace_back(what); }
};

} // namespace zq::wendel::test
