/*
 * Shows a 3D scene in a GL viewport and turns mouse input into scene events. drawScene() records
 * the viewport size and projection matrix, which windowToRay() and the default handler need, so
 * picking and dragging work from the first drawing on. Mouse presses and moves arrive through
 * handleMouse(), while releases come through a global handler; both feed dispatchSceneEvent(),
 * which calls the custom handler or the default one. The camera is derived from yaw, pitch, roll
 * and cameraPosition by updateCamera().
 */
#include "zq/wendel/widgets/SceneView.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "zq/core/Modules.hpp"
#include "zq/image/Log.hpp"
#include "zq/numra/core/Fixed.hpp"
#include "zq/wendel/Layout.hpp"
#include "zq/wendel/Misc.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"

namespace zq::wendel::widgets {

using zq::numra::core::toFixed;
using namespace zq::brenn;

namespace {

using Real = long double;
constexpr Real pi = std::numbers::pi_v<long double>;
// Scene origins are 16.16 fixed point, so 98304 stands for 1.5.
constexpr float fixedOne = 65536.0f;
// Button numbers are single bits, so they can be combined in heldButtons and tested with masks.
constexpr std::uint32_t wheelButtons = 8 | 16 | 32 | 64;

bool isWheel(int button) { return (static_cast<std::uint32_t>(button) & wheelButtons) != 0; }

// The rotation about one axis (0 x, 1 y, 2 z) by degrees.
quat axisRotation(int axis, float degrees) {
    // A quaternion takes half the angle, hence 360 and not 180: for 90 degrees h is pi / 4, and s
    // and c are both about 0.7071.
    const Real h = static_cast<Real>(degrees) * pi / 360.0L;
    const auto s = static_cast<float>(std::sin(h));
    const auto c = static_cast<float>(std::cos(h));
    return {axis == 0 ? s : 0.0f, axis == 1 ? s : 0.0f, axis == 2 ? s : 0.0f, c};
}

// a + b in 16.16 fixed point, saturating at the 32-bit range instead of
// overflowing.
std::int32_t addFixed(std::int32_t a, std::int32_t b) {
    // The sum is formed in 64 bits, where two 32-bit values cannot overflow, and then clamped.
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

vec3 originOf(const CoordSys& cs) {
    return vec3(static_cast<float>(cs.origin.x) / fixedOne, static_cast<float>(cs.origin.y) / fixedOne,
                static_cast<float>(cs.origin.z) / fixedOne);
}

// The rotation matrix of a unit quaternion in the upper 3 x 3 block, t as
// the translation.
mat4 viewMatrix(const quat& r, const vec3& t) {
    mat4 m = mat4::identity;
    const float x = r.x, y = r.y, z = r.z, w = r.w;
    m(0, 0) = 1 - 2 * y * y - 2 * z * z;
    m(1, 0) = 2 * x * y + 2 * w * z;
    m(2, 0) = 2 * x * z - 2 * w * y;
    m(0, 1) = 2 * x * y - 2 * w * z;
    m(1, 1) = 1 - 2 * x * x - 2 * z * z;
    m(2, 1) = 2 * y * z + 2 * w * x;
    m(0, 2) = 2 * x * z + 2 * w * y;
    m(1, 2) = 2 * y * z - 2 * w * x;
    m(2, 2) = 1 - 2 * x * x - 2 * y * y;
    m(0, 3) = t.x;
    m(1, 3) = t.y;
    m(2, 3) = t.z;
    return m;
}

mat4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
    mat4 m = mat4::identity;
    // Each axis is scaled to the range -1 to 1: left -2 and right 2 give a factor of 0.5 and,
    // being symmetric, no shift. Equal bounds would divide by zero.
    m(0, 0) = 2 / (right - left);
    m(1, 1) = 2 / (top - bottom);
    m(2, 2) = -2 / (farZ - nearZ);
    m(0, 3) = -(right + left) / (right - left);
    m(1, 3) = -(top + bottom) / (top - bottom);
    m(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return m;
}

mat4 perspective(float fovDegrees, float aspect, float nearZ, float farZ) {
    // f is the cotangent of half the vertical field of view; 90 degrees gives 1.
    const auto f = static_cast<float>(1.0L / std::tan(static_cast<Real>(fovDegrees) * pi / 360.0L));
    mat4 m = mat4::identity;
    m(0, 0) = f / aspect;
    m(1, 1) = f;
    m(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    // Puts -z into w, so the perspective divide shrinks things by their distance along the view
    // direction.
    m(3, 2) = -1;
    m(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
    m(3, 3) = 0;
    return m;
}

} // namespace

vec3 rotate(const quat& q, const vec3& v) {
    // Expands q v q* as (w² - |u|²) v + 2 (u·v) u + 2 w (u × v), with u = (x, y, z). For 90
    // degrees about z and v = (1, 0, 0) the first two terms vanish and the last gives (0, 1, 0). A
    // quaternion that is not of unit length would also scale v. The sums run in long double and
    // are rounded to float once at the end.
    const Real x = q.x, y = q.y, z = q.z, w = q.w;
    const Real vx = v.x, vy = v.y, vz = v.z;
    const Real uu = x * x + y * y + z * z;
    const Real uv = x * vx + y * vy + z * vz;
    const Real a = w * w - uu;
    const Real cx = y * vz - z * vy, cy = z * vx - x * vz, cz = x * vy - y * vx;
    return vec3(static_cast<float>(a * vx + 2 * uv * x + 2 * w * cx),
                static_cast<float>(a * vy + 2 * uv * y + 2 * w * cy),
                static_cast<float>(a * vz + 2 * uv * z + 2 * w * cz));
}

// Walks the scene depth first, each object before its children. A nonzero result from the body
// ends the whole walk and is returned; 0 means the walk ran to its end or the proxy lacks a root
// or childRange function.
int visitDescendants(SceneProxy& proxy, const std::function<int(SceneObject, const CoordSys&)>& body) {
    if (!proxy.root || !proxy.childRange) return 0;
    // Runs the body on each child and descends into it while the body says 0.
    std::function<int(SceneChildRange&)> walk;
    // visitor and walk call each other, so walk is declared first and captured by reference, then
    // assigned below before its first use.
    const SceneVisitor visitor = [&](SceneObject& child, CoordSys& cs) {
        if (int result = body(child, cs)) return result;
        SceneChildRange range = proxy.childRange(child, cs);
        return walk(range);
    };
    walk = [&](SceneChildRange& range) { return range.iterate ? range.iterate(range, visitor) : 0; };
    SceneChildRange top = proxy.childRange(proxy.root(), CoordSys::identity);
    return walk(top);
}

SceneView::SceneView() { layout(std::make_unique<VBoxLayout>()); }

void SceneView::afterConstruction() {
    CustomWidgetT<Group>::afterConstruction();
    const auto it = subWidgets_.find("glview");
    glView_ = it == subWidgets_.end() ? nullptr : std::dynamic_pointer_cast<backend::gl::GLViewport>(it->second);
    if (!glView_)
        throwWendelException(
            "The definition of '{}' in the config exports no GLViewport as \"glview\" (glview = sub(...);)",
            widgetTypeName());
    // The viewport is part of this widget: a plain pointer cannot dangle.
    glView_->renderingHandler([this](vec2i size, GL gl) { drawScene(size, gl); });
    addHandler<MouseEvent>([this](MouseEvent& e) { return handleMouse(e); });
    addHandler<KeyboardEvent>([this](KeyboardEvent& e) { return handleKey(e); });
    // The key handler goes with the view: once it is gone it removes itself.
    std::weak_ptr<IWidget> self = weak_from_this();
    // This runs here and not in the constructor because weak_from_this() yields an empty pointer
    // until a shared_ptr owns the view.
    gui().addGlobalHandler<KeyboardEvent>([self](KeyboardEvent& e) {
        auto view = std::static_pointer_cast<SceneView>(self.lock());
        return !view || view->handleGlobalKey(e);
    });
}

// ---- camera

vec3 SceneView::rightAxis() const { return rotate(camera.rotation, vec3(1, 0, 0)); }
vec3 SceneView::upAxis() const { return rotate(camera.rotation, vec3(0, 1, 0)); }
vec3 SceneView::forwardAxis() const { return rotate(camera.rotation, vec3(0, 0, -1)); }

void SceneView::moveCamera(vec3 v) {
    // The position is kept in the camera's own frame, so v moves along its right, up and backward
    // axes whatever way it is turned.
    cameraPosition += v;
    updateCamera();
}

void SceneView::addYaw(float degrees) {
    yaw += degrees;
    updateCamera();
}

void SceneView::addPitch(float degrees) {
    pitch += degrees;
    updateCamera();
}

void SceneView::addRoll(float degrees) {
    roll += degrees;
    updateCamera();
}

void SceneView::updateCamera() {
    // Applied to a vector, roll acts first, then pitch, then yaw.
    camera.rotation = (axisRotation(1, yaw) * axisRotation(0, pitch)) * axisRotation(2, roll);
    // Rotating the position too makes the camera circle the world origin. With cameraPosition (0,
    // 0, 10) and yaw 90 the origin becomes (10, 0, 0) and the camera looks along -x, still at the
    // centre.
    const vec3 origin = rotate(camera.rotation, cameraPosition);
    camera.origin = {toFixed(origin.x), toFixed(origin.y), toFixed(origin.z)};
}

// ---- drawing and rays

void SceneView::drawScene(vec2i size, GL gl) {
    viewportWidth = static_cast<float>(size.x);
    viewportHeight = static_cast<float>(size.y);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    const float aspect = viewportWidth / viewportHeight;
    const float s = orthoHalfHeight;
    // The orthographic depth range runs from -farPlane to farPlane, so objects behind the camera's
    // origin are drawn too.
    projectionMatrix = projection == 1 ? perspective(fieldOfView, aspect, nearPlane, farPlane)
                                       : orthographic(-s * aspect, s * aspect, -s, s, -farPlane, farPlane);
    gl.LoadMatrixf(projectionMatrix.ptr());

    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    // The view matrix is the inverse of the camera's placement: for a unit quaternion the
    // conjugate undoes the rotation, and the negated origin is turned by it.
    const quat r = camera.rotation.conjugate();
    const vec3 o = rotate(r, originOf(camera) * -1.0f);
    // Rounds the translation to the 1/65536 steps that scene coordinates use.
    const vec3 snapped(static_cast<float>(toFixed(o.x)) / fixedOne, static_cast<float>(toFixed(o.y)) / fixedOne,
                       static_cast<float>(toFixed(o.z)) / fixedOne);
    mat4 view = viewMatrix(r, snapped);
    gl.LoadMatrixf(view.ptr());

    // Without a complete proxy the matrices and viewport size are still set, so windowToRay()
    // works on an empty scene.
    if (sceneProxy && sceneProxy->complete()) sceneProxy->draw(size, gl, drawArgument);
}

Ray SceneView::windowToRay(vec2 pos) {
    traceLine("Converting window pos {} to a ray", pos);
    Ray ray{originOf(camera), vec3(0, 0, 0)};
    if (!hasSize()) {
        // Not drawn yet: no projection to go by.
        traceLine("Result: {} -> {}", ray.origin, ray.direction);
        // The direction is zero here, so a caller must check hasSize() before relying on it.
        return ray;
    }
    // Maps pixels to -1..1 and flips y, which grows downward in the window: in an 800 x 600
    // viewport (200, 150) becomes (-0.5, 0.5).
    const vec2 ndc(2 * pos.x / viewportWidth - 1, 1 - 2 * pos.y / viewportHeight);
    traceLine("wpos: {}", ndc);
    if (projection == 1) {
        // This is the matrix of the last drawing; a field of view changed since then counts from
        // the next one.
        const mat4 inverse = projectionMatrix.inverse();
        auto unproject = [&](float depth) {
            vec4 p = inverse * vec4(ndc.x, ndc.y, -depth, 1);
            return p * p.w;
        };
        const vec4 nearPoint = unproject(nearPlane);
        traceLine("near: {}", nearPoint);
        const vec4 farPoint = unproject(farPlane);
        traceLine("far: {}", farPoint);
        vec3 d(farPoint.x - nearPoint.x, farPoint.y - nearPoint.y, farPoint.z - nearPoint.z);
        d.normalize();
        ray.direction = rotate(camera.rotation, d);
    } else {
        const float aspect = viewportWidth / viewportHeight;
        const float s = orthoHalfHeight;
        ray.direction = rotate(camera.rotation, vec3(0, 0, -1));
        // Orthographic rays are parallel, so the pixel shifts the origin instead of the direction.
        // Starting farPlane behind the camera covers the whole depth range that drawScene() shows.
        ray.origin += rotate(camera.rotation, vec3(ndc.x * s * aspect, ndc.y * s, farPlane));
    }
    traceLine("Result: {} -> {}", ray.origin, ray.direction);
    return ray;
}

// ---- input

std::uint32_t SceneView::modifiers() const {
    return (keyX ? ModX : 0u) | (keyS ? ModS : 0u) | (keyZ ? ModZ : 0u) | (keyShift ? ModShift : 0u) |
           (keyControl ? ModControl : 0u) | (keyAlt ? ModAlt : 0u);
}

bool SceneView::handleGlobalKey(KeyboardEvent& event) {
    switch (event.keySym) {
    case 0x78: keyX = event.down; break;
    case 0x73: keyS = event.down; break;
    case 0x7A: keyZ = event.down; break;
    case 0xFFE1:
    case 0xFFE2: keyShift = event.down; break;
    case 0xFFE3:
    case 0xFFE4: keyControl = event.down; break;
    case 0xFFE9:
    case 0xFFEA: keyAlt = event.down; break;
    default: break;
    }
    // Returning true would remove the global handler, so the key flags would stop following the
    // keyboard.
    return false;
}

EventHandling SceneView::handleKey(KeyboardEvent&) { return EventHandling::Continue; }

bool SceneView::dragThresholdReached(vec2 pos) const { return (pos - dragStartPos).length() >= dragThreshold; }

EventHandling SceneView::handleMouse(MouseEvent& event) {
    // Acting on one pass keeps an event from being counted twice, and events another widget has
    // handled are left alone.
    if (!event.firstPass || event.handled) return EventHandling::Continue;
    if (&event.eventClass() == &MouseMoveEvent::staticClass()) {
        auto& move = static_cast<MouseMoveEvent&>(event);
        const vec2 delta = move.pos - lastMousePos;
        lastMousePos = move.pos;
        // Small movements below the threshold still count as a click when the button comes up.
        if (!dragging && heldButtons != 0 && dragThresholdReached(move.pos)) {
            traceLine("drag start");
            dragging = true;
            // DragStart carries the press position, so the pick hits what was under the pointer
            // when the button went down, not where the threshold was crossed.
            dispatchSceneEvent(SceneEventKind::DragStart, modifiers(), heldButtons, selection, dragStartPos,
                               vec2(0, 0));
            dispatchSceneEvent(SceneEventKind::Drag, modifiers(), heldButtons, selection, lastMousePos, delta);
        }
        if (dragging)
            dispatchSceneEvent(SceneEventKind::Drag, modifiers(), heldButtons, selection, lastMousePos, delta);
    } else if (&event.eventClass() == &MouseButtonEvent::staticClass()) {
        auto& button = static_cast<MouseButtonEvent&>(event);
        if (!isWheel(button.button()) && button.down) {
            const auto bit = static_cast<std::uint32_t>(button.button());
            // Only the first button of a gesture sets the start position; others pressed meanwhile
            // just join the mask.
            if (heldButtons == 0) {
                heldButtons |= bit;
                dragging = false;
                dragStartPos = button.pos;
                // Keeps a single release handler installed at a time. It is global so that a
                // release outside the view still ends the gesture, and it holds a weak pointer
                // because the view may be destroyed while a button is down.
                if (!releasePending_) {
                    releasePending_ = true;
                    std::weak_ptr<IWidget> self = weak_from_this();
                    gui().addGlobalHandler<MouseButtonEvent>([self](MouseButtonEvent& e) {
                        auto view = std::static_pointer_cast<SceneView>(self.lock());
                        if (!view) return true;
                        const bool done = view->handleGlobalRelease(e);
                        if (done) view->releasePending_ = false;
                        return done;
                    });
                }
            } else {
                heldButtons |= bit;
            }
        }
    }
    return EventHandling::Stop;
}

// Ends the gesture when the last held button is released, and returns true, which removes the
// handler, once none is held.
bool SceneView::handleGlobalRelease(MouseButtonEvent& event) {
    if (!event.down && !isWheel(event.button())) {
        // The event reports the buttons held just before the last release. With 1 and 4 held (mask
        // 5), releasing 1 sends nothing, and releasing 4 then reports 4.
        const std::uint32_t previous = heldButtons;
        heldButtons &= ~static_cast<std::uint32_t>(event.button());
        if (heldButtons == 0 && previous != 0) {
            if (!dragging) {
                traceLine("click");
                dispatchSceneEvent(SceneEventKind::Click, modifiers(), previous, selection, lastMousePos, vec2(0, 0));
            } else {
                traceLine("drag end");
                dragging = false;
                // Comparisons with NaN are false, so dragThresholdReached() cannot succeed until a
                // new press sets the start.
                dragStartPos = vec2(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN());
                dispatchSceneEvent(SceneEventKind::DragEnd, modifiers(), previous, selection, lastMousePos, vec2(0, 0));
            }
        }
    }
    return heldButtons == 0;
}

// ---- scene events

void SceneView::dispatchSceneEvent(SceneEventKind kind, std::uint32_t mods, std::uint32_t buttons, SceneSelection& sel,
                                   vec2 pos, vec2 delta) {
    // A custom handler replaces the default behaviour entirely, including selection and camera
    // control.
    if (sceneEventHandler)
        sceneEventHandler(*this, kind, mods, buttons, sel, pos, delta);
    else
        defaultSceneHandler(*this, kind, mods, buttons, sel, pos, delta);
}

void SceneView::defaultSceneHandler(SceneView& view, SceneEventKind kind, std::uint32_t mods, std::uint32_t buttons,
                                    SceneSelection& sel, vec2 pos, vec2 delta) {
    traceLine(sel.empty() ? "sel is empty" : "sel is not empty");
    // Before the first drawing there is no pixel scale and no ray: nothing
    // is picked or moved.
    if (!view.hasSize()) return;
    const float s = view.orthoHalfHeight;
    // World units per pixel, taken from the orthographic extent in both projections. With half
    // height 10 and an 800 x 600 viewport, sx and sy are both 20 / 600, about 0.033.
    const float sx = (view.viewportWidth / view.viewportHeight) * s * 2 / view.viewportWidth;
    const float sy = s * 2 / view.viewportHeight;

    if (kind == SceneEventKind::Drag) {
        if ((buttons & 1) && !sel.empty()) {
            // The up term is subtracted because window y grows downward.
            vec3 v = view.rightAxis() * (delta.x * sx) - view.upAxis() * (delta.y * sy);
            if (mods & (ModX | ModS | ModZ)) {
                // The axis keys restrict the move to world axes. For v = (3, 0, 4) with ModX
                // alone, the free length is 5 and the remaining (3, 0, 0) is stretched to (5, 0,
                // 0).
                const float free = v.length();
                if (!(mods & ModX)) v.x = 0;
                if (!(mods & ModS)) v.y = 0;
                if (!(mods & ModZ)) v.z = 0;
                const float constrained = v.length();
                // The constrained move keeps the length of the free one.
                if (constrained > 1.1920929e-7f) v = v * (free / constrained);
            }
            moveSelection(view, sel, v);
        }
        if (buttons & 4) {
            const bool shift = mods & ModShift, control = mods & ModControl;
            // Shift and control are tested separately, so holding both moves and turns the camera
            // in one drag.
            if (shift) view.moveCamera(vec3(-delta.x * sx, 0, delta.y * sy));
            if (control) {
                // One world unit of drag turns the camera by 90 degrees; dragging right lowers the
                // yaw.
                view.addYaw(delta.x * sx * -90.0f);
                view.addPitch(delta.y * sy * -90.0f);
            }
            if (!shift && !control) view.moveCamera(vec3(-delta.x * sx, delta.y * sy, 0));
        }
    } else if (kind == SceneEventKind::Click || kind == SceneEventKind::DragStart) {
        // Picking at drag start lets the drags that follow move an object that was not selected
        // before.
        pickAndSelect(view, kind, mods, buttons, sel, pos);
    }
}

void SceneView::moveSelection(SceneView& view, const SceneSelection& sel, vec3 v) {
    SceneProxy* proxy = view.sceneProxy;
    if (!proxy || !proxy->getCoordSys || !proxy->setCoordSys) return;
    visitDescendants(*proxy, [&](SceneObject obj, const CoordSys& cs) {
        // Returning 0 also for unselected objects keeps the walk descending, so selected objects
        // below them are reached.
        if (!sel.contains(obj)) return 0;
        // v is in world axes, while the origin is changed in the frame of cs, so the inverse
        // rotation is applied first.
        const vec3 local = rotate(cs.rotation.conjugate(), v);
        // The whole coordinate system is read and written back so that everything but the origin
        // is kept.
        CoordSys c = proxy->getCoordSys(obj);
        c.origin.x = addFixed(c.origin.x, toFixed(local.x));
        c.origin.y = addFixed(c.origin.y, toFixed(local.y));
        c.origin.z = addFixed(c.origin.z, toFixed(local.z));
        proxy->setCoordSys(obj, c);
        return 0;
    });
}

void SceneView::pickAndSelect(SceneView& view, SceneEventKind kind, std::uint32_t mods, std::uint32_t buttons,
                              SceneSelection& sel, vec2 pos) {
    SceneProxy* proxy = view.sceneProxy;
    // Without a scene to pick from, a click or drag start changes nothing.
    if (!proxy || !proxy->pick) return;
    SceneSelection picked;
    const Ray ray = view.windowToRay(pos);
    proxy->pick(ray, [&picked](SceneObject obj) {
        picked.insert(obj);
        traceLine("node picked!");
    });
    // Stays true when nothing was picked, so without control a click or drag start on empty space
    // clears the selection.
    bool noneSelected = true;
    for (SceneObject obj : picked)
        if (sel.contains(obj)) {
            noneSelected = false;
            break;
        }
    // With {A, B} selected, a drag start on A keeps both so they move together, while a left click
    // on A leaves just A. A drag start on C leaves just C. With control nothing is cleared and C
    // joins the others.
    if (!(mods & ModControl) && (noneSelected || (kind == SceneEventKind::Click && (buttons & 1)))) {
        traceLine("clearing selection");
        sel.clear();
    }
    sel.insert(picked.begin(), picked.end());
}

void initSceneView() {
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] { registerWidget<SceneView>("SceneView"); });
    zq::core::initModule("zq.wendel.widgets.SceneView", [] { zq::image::ImageLog::initName(); });
}

} // namespace zq::wendel::widgets
