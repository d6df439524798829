#pragma once
// Icon: shows one of the images added to it ("addIcon", write-only) through
// its current style; "iconIndex" picks which. The chosen image, a white
// colour and a white solid background are written into the current style
// before every render. An icon without images draws nothing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zq/wendel/Style.hpp"
#include "zq/wendel/Widget.hpp"

namespace zq::wendel::widgets {

class Icon : public Widget {
public:
    std::string widgetTypeName() const override { return "Icon"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Icon.Icon"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // The shown image's pixel size (known once the renderer has loaded it);
    // (0, 0) without an image.
    vec2 minSize() override;
    EventHandling handleRender(RenderEvent& event) override;
    void draw(GuiRenderer& renderer) override;

    // Appends an image of that file (loaded when first drawn), then
    // setIconIndex(iconIndex).
    virtual Icon& addIcon(const std::string& file);
    // Reading the write-only "addIcon": throws WendelException.
    virtual std::string addIcon() const;
    // Throws WendelException unless i indexes an added image.
    virtual Icon& setIconIndex(int i);
    virtual int iconIndex() const { return iconIndex_; }

    const std::vector<std::shared_ptr<ImageStyle>>& images() const { return images_; }

    static std::vector<Property>& properties();

private:
    int iconIndex_ = 0;
    std::vector<std::shared_ptr<ImageStyle>> images_;
};

void initIcon();

} // namespace zq::wendel::widgets
