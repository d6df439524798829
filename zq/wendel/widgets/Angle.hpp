#pragma once
// Angle: a circular angle picker. A disc drawn with raw OpenGL in the
// GL viewport its config definition exports as "glView", with a needle at
// the current angle and, when both limits are set, two limit needles. A
// left press and drag set the angle to the direction from the centre to the
// pointer, clamped to the limits that are set.

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"
#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

class Angle : public CustomWidgetT<Group> {
public:
    using GL = zq::brenn::GL;
    using vec2i = zq::numra::core::vec2i;

    Angle();

    std::string widgetTypeName() const override { return "Angle"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.Angle.Angle"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    // Builds the definition, takes its "glView" out of the named sub-widgets
    // and draws into it; a definition without a GLViewport there throws
    // WendelException.
    void afterConstruction() override;

    // x to the right and y upwards from the widget's centre: the angle in
    // degrees counter-clockwise from the zero direction, in [0, 360),
    // clamped to max first, then to min (an unset limit never clamps).
    virtual void setAngleFromPoint(float x, float y);
    // A left press starts dragging and sets the angle (Stop); other button
    // events pass on.
    virtual EventHandling handleMouseButton(MouseButtonEvent& event);
    // The global release handler: a left release ends dragging (true
    // removes the handler).
    virtual bool handleGlobalRelease(MouseButtonEvent& event);
    // While dragging, follows the pointer.
    virtual EventHandling handleMouseMove(MouseMoveEvent& event);
    // The viewport's drawing callback.
    virtual void drawAngle(vec2i size, GL gl);

    virtual float zero() const { return zero_; }
    virtual Angle& zero(float degrees);
    virtual float angle() const { return angle_; }
    virtual Angle& angle(float degrees);
    virtual float min() const { return min_; }
    virtual Angle& min(float degrees);
    virtual float max() const { return max_; }
    virtual Angle& max(float degrees);
    virtual bool filled() const { return filled_; }
    virtual Angle& filled(bool filled);
    virtual std::uint32_t angleWidth() const { return angleWidth_; }
    virtual Angle& angleWidth(std::uint32_t pixels);
    virtual std::uint32_t limitWidth() const { return limitWidth_; }
    virtual Angle& limitWidth(std::uint32_t pixels);

    bool dragging() const { return dragging_; }
    vec2i viewportSize() const { return viewportSize_; }
    backend::gl::GLViewport& glView() const { return *glView_; }

    static std::vector<Property>& properties();

private:
    // Sets the angle from a widget-local position (y downwards).
    void setAngleFromLocal(vec2 pos);

    static constexpr float unset = std::numeric_limits<float>::quiet_NaN();

    std::shared_ptr<backend::gl::GLViewport> glView_;
    bool dragging_ = false;
    // A release handler is registered and has not yet removed itself.
    bool releasePending_ = false;
    vec2i viewportSize_{0, 0};
    float zero_ = 0.0f;
    float angle_ = 0.0f;
    float min_ = unset;
    float max_ = unset;
    bool filled_ = true;
    std::uint32_t angleWidth_ = 2;
    std::uint32_t limitWidth_ = 1;
};

void initAngle();

} // namespace zq::wendel::widgets
