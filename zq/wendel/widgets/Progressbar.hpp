#pragma once
// Progressbar: a config-composed bar whose definition exports an
// HTiledImage as "img". Before each drawing the bar sets the image's tiled
// width to "position" (0 to 1) times the image's width: to the pixel when
// "smooth", otherwise rounded down to whole copies of the picture (which
// draws nothing until the renderer has loaded the picture).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/widgets/Group.hpp"
#include "zq/wendel/widgets/HTiledImage.hpp"

namespace zq::wendel::widgets {

class Progressbar : public CustomWidgetT<Group> {
public:
    std::string widgetTypeName() const override { return "Progressbar"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Progressbar.Progressbar"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Builds the definition and takes its "img" out of the named
    // sub-widgets; a definition without an HTiledImage "img" throws
    // WendelException.
    void afterConstruction() override;
    // Brings the image's tiled width up to date, then renders as a group.
    EventHandling handleRender(RenderEvent& event) override;

    virtual void updateImage();
    virtual float position() const { return position_; }
    virtual Progressbar& position(float value);
    virtual bool smooth() const { return smooth_; }
    virtual Progressbar& smooth(bool value);

    HTiledImage& image() const { return *img_; }

    static std::vector<Property>& properties();

private:
    std::shared_ptr<HTiledImage> img_;
    float position_ = 0.0f;
    bool smooth_ = false;
};

void initProgressbar();

} // namespace zq::wendel::widgets
