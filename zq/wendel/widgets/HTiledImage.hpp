#pragma once
// HTiledImage: one picture drawn side by side, left to right, over
// "tiledWidth" pixels from the widget's left edge; each copy keeps the
// picture's own width and fills the widget's height, and the last copy
// shows the left part of the picture that fits. The tiles may reach past
// the widget's right edge: only the ancestors' clip applies.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zq/wendel/Widget.hpp"

namespace zq::wendel::widgets {

class HTiledImage : public Widget {
public:
    HTiledImage();

    std::string widgetTypeName() const override { return "HTiledImage"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.HTiledImage.HTiledImage"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Draws the tiles once per frame, on the first pass, at absolute
    // positions (no clip of its own, no culling).
    EventHandling handleRender(RenderEvent& event) override;

    virtual HTiledImage& file(const std::string& name);
    virtual std::string file() const { return file_; }
    // The picture's width in pixels: 0 until the renderer has loaded it,
    // 1 while no file was given.
    virtual int tileWidth() const;
    virtual int tiledWidth() const { return tiledWidth_; }
    // Stored as given; zero or negative draws nothing.
    virtual HTiledImage& tiledWidth(int width);

    static std::vector<Property>& properties();

private:
    std::string file_;
    std::shared_ptr<Style> style_;
    int tiledWidth_ = 0;
};

void initHTiledImage();

} // namespace zq::wendel::widgets
