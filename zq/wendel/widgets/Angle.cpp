/*
 * A dial that shows an angle as a needle on a disc and lets the mouse turn it. The config
 * definition supplies a GLViewport, which afterConstruction takes over and points at drawAngle. A
 * left press starts a drag and mouse moves then convert the pointer position into degrees, until a
 * global handler sees the release. Angles are kept in degrees relative to zero_, counterclockwise,
 * and turned into radians only for computing and drawing.
 */
#include "zq/wendel/widgets/Angle.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "zq/brenn/GLWrap.hpp"
#include "zq/core/Modules.hpp"
#include "zq/image/Log.hpp"
#include "zq/wendel/Layout.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

namespace {

using namespace zq::brenn;

constexpr long double pi = std::numbers::pi_v<long double>;

long double radians(float degrees) { return static_cast<long double>(degrees) * pi / 180.0L; }

// A line from the centre to radius r in direction a (radians).
void needle(const Angle::GL& gl, float r, long double a) {
    // With y growing upwards in drawAngle's projection, r = 50 and a = pi / 2 give a line from the
    // centre straight up to (0, 50).
    zq::brenn::withBeginEnd(gl, GL_LINES, [&] {
        gl.Vertex2f(0.0f, 0.0f);
        gl.Vertex2f(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    });
}

} // namespace

Angle::Angle() { layout(std::make_unique<VBoxLayout>()); }

void Angle::afterConstruction() {
    // The base call comes first because it builds the definition that fills subWidgets_.
    CustomWidgetT<Group>::afterConstruction();
    const auto it = subWidgets_.find("glView");
    glView_ = it == subWidgets_.end() ? nullptr : std::dynamic_pointer_cast<backend::gl::GLViewport>(it->second);
    if (!glView_)
        throwWendelException(
            "The definition of '{}' in the config exports no GLViewport as \"glView\" (glView = sub(...);)",
            widgetTypeName());
    // glView_ keeps the viewport alive after its entry leaves the table. The iterator is valid,
    // since the check above throws when nothing was found.
    subWidgets_.erase(it);
    // The viewport is part of this widget: a plain pointer cannot dangle.
    glView_->renderingHandler([this](vec2i size, GL gl) { drawAngle(size, gl); });
    addHandler<MouseButtonEvent>([this](MouseButtonEvent& e) { return handleMouseButton(e); });
    addHandler<MouseMoveEvent>([this](MouseMoveEvent& e) { return handleMouseMove(e); });
}

int Angle::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    if (int result = CustomWidgetT<Group>::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

// Takes a point relative to the centre, y upwards. atan2 gives -180 to 180 degrees; zero_ is
// subtracted and one turn added if the result is negative. With zero_ = 0 the point (0, -10) gives
// -90, so 270; with zero_ = 90 the point (0, 10) gives 0.
void Angle::setAngleFromPoint(float x, float y) {
    long double a = std::atan2(static_cast<long double>(y), static_cast<long double>(x)) - radians(zero_);
    if (a < 0) a += 2 * pi;
    angle_ = static_cast<float>(a * 180.0L / pi);
    // A limit that is NaN counts as unset, because comparing with NaN is false. With max_ = 90 an
    // angle of 270 becomes 90. The upper limit is tested first.
    if (angle_ > max_)
        angle_ = max_;
    else if (angle_ < min_)
        angle_ = min_;
}

void Angle::setAngleFromLocal(vec2 pos) {
    const vec2 size = overrideSizeForFrame();
    // Moves the origin from the upper left corner to the middle of the frame and flips y: in a
    // frame of 100 x 60 the position (75, 10) becomes (25, 20).
    setAngleFromPoint(pos.x - size.x / 2, size.y / 2 - pos.y);
}

EventHandling Angle::handleMouseButton(MouseButtonEvent& event) {
    if (!event.down || event.button() != 1) return EventHandling::Continue;
    // One release handler at a time: a press while one is pending (a
    // second press before the release reached it) adds none.
    if (!releasePending_) {
        releasePending_ = true;
        // Held weakly, so a pending handler does not keep the widget alive; once it is gone the
        // handler just returns true.
        std::weak_ptr<IWidget> self = weak_from_this();
        gui().addGlobalHandler<MouseButtonEvent>([self](MouseButtonEvent& e) {
            // The static cast is enough, since the pointer was taken from an Angle; an expired one
            // stays null.
            auto widget = std::static_pointer_cast<Angle>(self.lock());
            if (!widget) return true;
            const bool done = widget->handleGlobalRelease(e);
            // Lowered only after the matching release, so the next press installs a handler again.
            if (done) widget->releasePending_ = false;
            return done;
        });
    }
    dragging_ = true;
    // The needle jumps to the pointer on the press itself, without waiting for a move.
    setAngleFromLocal(event.pos);
    return EventHandling::Stop;
}

// Presses and other buttons return false and leave the drag running.
bool Angle::handleGlobalRelease(MouseButtonEvent& event) {
    if (event.down || event.button() != 1) return false;
    dragging_ = false;
    return true;
}

EventHandling Angle::handleMouseMove(MouseMoveEvent& event) {
    if (dragging_) setAngleFromLocal(event.pos);
    return EventHandling::Continue;
}

// Runs as the viewport's callback, between saveGLState and restoreGLState, so the matrices set
// here are discarded afterwards.
void Angle::drawAngle(vec2i size, GL gl) {
    viewportSize_ = size;
    // Under two pixels either way the projection would be empty (an OpenGL
    // error) and the disc invisible: nothing to draw.
    if (size.x / 2 == 0 || size.y / 2 == 0) return;
    const float r = static_cast<float>(size.x) / 2;
    gl.LoadIdentity();
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    // Puts the origin in the middle with y upwards, one unit per pixel for even sizes: 100 x 80
    // spans -50 to 50 and -40 to 40.
    gl.gluOrtho2D(-(size.x / 2), size.x / 2, -(size.y / 2), size.y / 2);
    gl.MatrixMode(GL_MODELVIEW);

    gl.Disable(GL_DEPTH_TEST);
    gl.ShadeModel(GL_SMOOTH);
    // Smoothed points, lines and polygons carry their edge coverage in alpha, which shows only
    // with blending on.
    gl.Enable(GL_BLEND);
    gl.Enable(GL_POINT_SMOOTH);
    gl.Enable(GL_LINE_SMOOTH);
    gl.Enable(GL_POLYGON_SMOOTH);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Hint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    gl.Hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    gl.Hint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gl.LoadIdentity();

    gl.Color3f(0.0f, 0.0f, 0.0f);
    // More segments for a larger disc, up to 64: r = 20 gives 28, and from r = 56 on it is 64. A
    // positive width that passed the check above has r of at least 1, so n is at least 9 and the
    // division is sound.
    const int n = std::min(static_cast<int>(std::trunc(r)) + 8, 64);
    const long double step = 2 * pi / n;
    // The outline is 4 wide and centred on the rim, so pulling it in by 2 keeps its outer edge at
    // about r.
    const float rim = r - 2;
    auto rimPoint = [&](int i) {
        gl.Vertex2f(static_cast<float>(rim * std::cos(i * step)), static_cast<float>(rim * std::sin(i * step)));
    };
    if (filled_)
        zq::brenn::withBeginEnd(gl, GL_TRIANGLE_FAN, [&] {
            gl.Vertex2f(0.0f, 0.0f);
            // Runs to n inclusive: a triangle fan does not close itself, so the first rim point is
            // repeated. The line loop below closes on its own and stops before n.
            for (int i = 0; i <= n; ++i) rimPoint(i);
        });
    gl.LineWidth(4.0f);
    zq::brenn::withBeginEnd(gl, GL_LINE_LOOP, [&] {
        for (int i = 0; i < n; ++i) rimPoint(i);
    });

    // A line width of 0 is an OpenGL error: such a needle is left out.
    if (angleWidth_ > 0) {
        gl.LineWidth(static_cast<float>(angleWidth_));
        gl.Color3f(0.25f, 1.0f, 0.25f);
        // Adds back the zero_ that setAngleFromPoint subtracted, so the needle points where the
        // mouse was, unless a limit held it.
        needle(gl, r, radians(angle_ + zero_));
    }

    // The limit needles are drawn only as a pair, whereas setAngleFromPoint also honours a single
    // limit. Coming last, they lie over the value needle.
    if (limitWidth_ > 0 && !std::isnan(min_) && !std::isnan(max_)) {
        gl.LineWidth(static_cast<float>(limitWidth_));
        gl.Color3f(1.0f, 0.25f, 0.25f);
        needle(gl, r, radians(min_ + zero_));
        needle(gl, r, radians(max_ + zero_));
    }
}

Angle& Angle::zero(float degrees) {
    zero_ = degrees;
    return *this;
}
Angle& Angle::angle(float degrees) {
    // Stored as given: the limits apply to angles set by the mouse, not to this setter.
    angle_ = degrees;
    return *this;
}
Angle& Angle::min(float degrees) {
    // Does not adjust the current angle; a new limit takes effect at the next mouse change. NaN
    // removes it, and the same holds for max.
    min_ = degrees;
    return *this;
}
Angle& Angle::max(float degrees) {
    max_ = degrees;
    return *this;
}
Angle& Angle::filled(bool filled) {
    filled_ = filled;
    return *this;
}
Angle& Angle::angleWidth(std::uint32_t pixels) {
    // 0 hides the needle, and likewise for the limit needles below.
    angleWidth_ = pixels;
    return *this;
}
Angle& Angle::limitWidth(std::uint32_t pixels) {
    limitWidth_ = pixels;
    return *this;
}

std::vector<Property>& Angle::properties() {
    static std::vector<Property> list;
    return list;
}

void initAngle() {
    using U = std::uint32_t;
    // Replaces the shared list as a whole, so calling again adds no duplicates; the widget type
    // itself is registered through the once-only guard.
    Angle::properties() = {
        plainProperty<Angle, float>(
            "zero", [](Angle& a) { return a.zero(); }, [](Angle& a, const float& v) { a.zero(v); }),
        plainProperty<Angle, float>(
            "angle", [](Angle& a) { return a.angle(); }, [](Angle& a, const float& v) { a.angle(v); }),
        plainProperty<Angle, float>(
            "min", [](Angle& a) { return a.min(); }, [](Angle& a, const float& v) { a.min(v); }),
        plainProperty<Angle, float>(
            "max", [](Angle& a) { return a.max(); }, [](Angle& a, const float& v) { a.max(v); }),
        plainProperty<Angle, bool>(
            "filled", [](Angle& a) { return a.filled(); }, [](Angle& a, const bool& v) { a.filled(v); }),
        plainProperty<Angle, U>(
            "angleWidth", [](Angle& a) { return a.angleWidth(); }, [](Angle& a, const U& v) { a.angleWidth(v); }),
        plainProperty<Angle, U>(
            "limitWidth", [](Angle& a) { return a.limitWidth(); }, [](Angle& a, const U& v) { a.limitWidth(v); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<Angle>("Angle"); });
    zq::core::initModule("zq.wendel.widgets.Angle", [] { zq::image::ImageLog::initName(); });
}

} // namespace zq::wendel::widgets
