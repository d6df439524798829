#pragma once
// SceneView: a 3-D view over a scene the host application supplies through
// a SceneProxy (six callbacks). An orbit camera (yaw, pitch, roll about the
// world origin at an offset), orthographic or perspective projection,
// picking by a ray through the pointer, a selection set of host objects,
// and moving the selection with the left button. Mouse gestures become
// scene events (click, drag start, drag, drag end) for a replaceable
// handler; the default handler does the picking, selection, selection
// moves and camera moves. Draws with raw OpenGL in the GL viewport its
// config definition exports as "glview". The host sets the public fields
// directly; the widget exports no properties.

#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>

#include "zq/numra/core/CoordSys.hpp"
#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"
#include "zq/wendel/widgets/Group.hpp"

namespace zq::wendel::widgets {

using vec3 = zq::numra::core::vec3;
using vec4 = zq::numra::core::vec4;
using quat = zq::numra::core::quat;
using mat4 = zq::numra::core::mat4;
using CoordSys = zq::numra::core::CoordSys;

// An opaque handle of a host object.
using SceneObject = void*;

struct Ray {
    vec3 origin;
    vec3 direction;
};

// Called for each child with (child, the world coordinate system of the
// child's parent); a non-zero result ends the walk.
using SceneVisitor = std::function<int(SceneObject&, CoordSys&)>;

// The children of one object, as the host gives them.
struct SceneChildRange {
    // The host's own data for iterate.
    std::any state;
    // Calls the visitor for each child, stops at the first non-zero result
    // and returns it, else 0.
    std::function<int(SceneChildRange&, const SceneVisitor&)> iterate;
};

// The host's scene.
struct SceneProxy {
    std::function<SceneObject()> root;
    // The children of obj; cs is the coordinate system that came with obj
    // (the identity for the root).
    std::function<SceneChildRange(SceneObject obj, const CoordSys& cs)> childRange;
    // The object's own coordinate system in its parent's frame.
    std::function<CoordSys(SceneObject obj)> getCoordSys;
    std::function<void(SceneObject obj, const CoordSys& cs)> setCoordSys;
    // Calls hit once for each object the ray hits.
    std::function<void(const Ray& ray, const std::function<void(SceneObject)>& hit)> pick;
    // Draws the scene with the view's projection and view matrices loaded.
    std::function<void(zq::numra::core::vec2i size, zq::brenn::GL gl, std::uintptr_t drawArgument)> draw;

    bool complete() const { return root && childRange && getCoordSys && setCoordSys && pick && draw; }
};

enum class SceneEventKind : int { Click = 0, DragStart = 1, Drag = 2, DragEnd = 3 };

// Bits of the modifier mask of a scene event.
enum SceneModifier : std::uint32_t {
    ModX = 1, // the "x" key
    ModS = 2, // the "s" key
    ModZ = 4, // the "z" key
    ModShift = 8,
    ModControl = 16,
    ModAlt = 32,
};

using SceneSelection = std::unordered_set<SceneObject>;

class SceneView;
// (view, kind, modifier mask, button mask, selection, pos, delta); the
// button mask uses the mouse button bits (1 left, 2 middle, 4 right).
using SceneEventHandler = std::function<void(SceneView& view, SceneEventKind kind, std::uint32_t mods,
                                             std::uint32_t buttons, SceneSelection& sel, vec2 pos, vec2 delta)>;

class SceneView : public CustomWidgetT<Group> {
public:
    using GL = zq::brenn::GL;
    using vec2i = zq::numra::core::vec2i;

    // The least pointer travel from the press position that makes a drag.
    static constexpr float dragThreshold = 3.0f;

    SceneView();

    std::string widgetTypeName() const override { return "SceneView"; }
    std::string fullClassName() const override { return "zq.wendel.widgets.SceneView.SceneView"; }
    // Builds the definition, takes its "glview" and draws into it, and
    // installs the key handler; a definition without a GLViewport there
    // throws WendelException.
    void afterConstruction() override;

    // The camera's axes in world space.
    virtual vec3 rightAxis() const;
    virtual vec3 upAxis() const;
    virtual vec3 forwardAxis() const;
    // Moves the camera offset (in the camera's rotated frame).
    virtual void moveCamera(vec3 v);
    // Add degrees to the angle, then recompute the camera.
    virtual void addYaw(float degrees);
    virtual void addPitch(float degrees);
    virtual void addRoll(float degrees);
    // Recomputes camera from the angles and cameraPosition.
    virtual void updateCamera();

    // The global key handler: the x, s, z, Shift, Control and Alt flags
    // follow their keys anywhere in the GUI. Never removes itself while
    // the view lives.
    virtual bool handleGlobalKey(KeyboardEvent& event);
    virtual EventHandling handleKey(KeyboardEvent& event);
    virtual bool dragThresholdReached(vec2 pos) const;
    virtual void defaultSceneHandler(SceneView& view, SceneEventKind kind, std::uint32_t mods, std::uint32_t buttons,
                                     SceneSelection& sel, vec2 pos, vec2 delta);
    // To sceneEventHandler when set, else to defaultSceneHandler.
    virtual void dispatchSceneEvent(SceneEventKind kind, std::uint32_t mods, std::uint32_t buttons, SceneSelection& sel,
                                    vec2 pos, vec2 delta);
    // The global release handler of a gesture; true (removed) once no
    // button is held.
    virtual bool handleGlobalRelease(MouseButtonEvent& event);
    virtual EventHandling handleMouse(MouseEvent& event);
    // The ray through a widget-local position (y downwards). Before the view
    // has a size the direction is zero.
    virtual Ray windowToRay(vec2 pos);
    // The viewport's drawing callback.
    virtual void drawScene(vec2i size, GL gl);

    // The modifier mask of the key flags now.
    std::uint32_t modifiers() const;
    backend::gl::GLViewport& glView() const { return *glView_; }

    int projection = 0; // 1 perspective; 0 (and any other value) orthographic
    CoordSys camera = CoordSys::identity;
    float fieldOfView = 90.0f; // vertical, degrees
    float orthoHalfHeight = 1.0f;
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;
    SceneProxy* sceneProxy = nullptr; // borrowed; must outlive its use here
    std::uintptr_t drawArgument = 0;
    SceneSelection selection;
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;
    mat4 projectionMatrix = mat4::identity;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    vec3 cameraPosition{0.0f, 0.0f, 0.0f};
    SceneEventHandler sceneEventHandler;
    bool keyX = false, keyS = false, keyZ = false, keyShift = false, keyControl = false, keyAlt = false;
    std::uint32_t heldButtons = 0;
    vec2 lastMousePos{0.0f, 0.0f};
    vec2 dragStartPos{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    bool dragging = false;

private:
    // Whether the view has been drawn at a size yet.
    bool hasSize() const { return viewportWidth > 0 && viewportHeight > 0; }
    void moveSelection(SceneView& view, const SceneSelection& sel, vec3 v);
    void pickAndSelect(SceneView& view, SceneEventKind kind, std::uint32_t mods, std::uint32_t buttons,
                       SceneSelection& sel, vec2 pos);

    std::shared_ptr<backend::gl::GLViewport> glView_;
    bool releasePending_ = false;
};

// v rotated by the unit quaternion q, computed in extended precision.
vec3 rotate(const quat& q, const vec3& v);

// Visits every descendant of the proxy's root, pre-order, depth first,
// with the coordinate system that came with it; a non-zero body result
// ends the walk and is returned.
int visitDescendants(SceneProxy& proxy, const std::function<int(SceneObject, const CoordSys&)>& body);

void initSceneView();

} // namespace zq::wendel::widgets
