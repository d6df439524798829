// The scene view over a fake host scene: camera, projection and ray maths,
// the click-versus-drag gesture through the input routing, the default
// handler's selection rules, selection and camera moves, and what happens
// without a scene or before the first drawing.

#include "tests/support/HeadlessGL.hpp"
#include "tests/zq/wendel/backend/RecordingGL.hpp"
#include "tests/zq/wendel/widgets/WidgetFixture.hpp"
#include "zq/brenn/Common.hpp"
#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/platform/Win32.hpp"
#include "zq/numra/core/Fixed.hpp"
#include "zq/wendel/widgets/SceneView.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zq::wendel::widgets {
namespace {

using zq::input::KeyboardInput;
using zq::input::KeySym;
using zq::numra::core::toFixed;

// The fake scene only compares handles and uses them as map keys, so a number cast to a handle
// will do: nothing stands behind it and nothing may dereference it.
SceneObject object(std::uintptr_t id) { return reinterpret_cast<SceneObject>(id); }
const SceneObject root = object(100);
const SceneObject A = object(1);  // covers the left fifth of the view (ray x below -0.5)
const SceneObject B = object(2);  // covers the right fifth (ray x above 0.5)
const SceneObject A1 = object(3); // a child of A, hit by nothing

// Gives a child's world frame from its parent's world frame and its own local one. Origins are
// 16.16 fixed point (65536 is one unit), so the own origin is turned into floats, rotated by the
// parent, and added back in fixed point. Under a parent turned 90 degrees about y, an own origin
// of (1, 0, 0) lands at (0, 0, -1) from the parent.
CoordSys compose(const CoordSys& parent, const CoordSys& own) {
    const vec3 o =
        rotate(parent.rotation, vec3(static_cast<float>(own.origin.x) / 65536, static_cast<float>(own.origin.y) / 65536,
                                     static_cast<float>(own.origin.z) / 65536));
    // The parent's rotation stands on the left, so a point is turned by the child's own rotation
    // first and by the parent's after it.
    CoordSys world{parent.origin, parent.rotation * own.rotation};
    world.origin.x += toFixed(o.x);
    world.origin.y += toFixed(o.y);
    world.origin.z += toFixed(o.z);
    return world;
}

// root -> A -> A1, root -> B; A is turned 90 degrees about y.
struct FakeScene {
    // Each object's frame relative to its parent. For A, sqrt(0.5) is both the sine and the cosine
    // of 45 degrees, half the turn, which is what a quaternion of 90 degrees holds.
    std::map<SceneObject, CoordSys> own{{root, CoordSys::identity},
                                        {A, {{0, 0, 0}, {0, std::sqrt(0.5f), 0, std::sqrt(0.5f)}}},
                                        {B, CoordSys::identity},
                                        {A1, CoordSys::identity}};
    std::map<SceneObject, std::vector<SceneObject>> children{{root, {A, B}}, {A, {A1}}};
    // Keeps the rays asked for, so that a test can also prove that no pick was attempted.
    std::vector<Ray> picks;
    int draws = 0;
    std::uintptr_t drawArgument = 0;
    SceneProxy proxy;

    // The callbacks hold a pointer to this object and work on its maps, so a FakeScene must stay
    // where it was built, and stay alive, while a view may call through its proxy.
    FakeScene() {
        proxy.root = [] { return root; };
        // Takes the world frame of the object's parent. The object's own world frame is worked out
        // here and stored in the range by value, so a frame changed during the walk does not alter
        // what the remaining children are given.
        proxy.childRange = [this](SceneObject obj, const CoordSys& cs) {
            SceneChildRange range;
            const CoordSys world = compose(cs, own.at(obj));
            range.iterate = [this, obj, world](SceneChildRange&, const SceneVisitor& visit) {
                // A leaf such as B has no entry; operator[] then adds an empty list and the loop
                // ends at once with 0.
                for (SceneObject child : children[obj]) {
                    // A copy for each child, so that nothing a visitor does to its frame can reach
                    // the next child.
                    CoordSys parent = world;
                    // A non-zero answer stops the walk and goes back to the caller.
                    if (int r = visit(child, parent)) return r;
                }
                return 0;
            };
            return range;
        };
        // An unknown object throws here, while the setter below would quietly add it.
        proxy.getCoordSys = [this](SceneObject obj) { return own.at(obj); };
        proxy.setCoordSys = [this](SceneObject obj, const CoordSys& cs) { own[obj] = cs; };
        // Judges by where the ray starts, not where it points. That works in orthographic
        // projection, where the start moves with the pointer: in a 600 pixel square view, x = 50
        // gives (50 - 300) / 300 = -0.83 and hits A, 300 gives 0 and hits nothing, 550 gives 0.83
        // and hits B. A perspective ray starts at the camera wherever the pointer is.
        proxy.pick = [this](const Ray& ray, const std::function<void(SceneObject)>& hit) {
            picks.push_back(ray);
            if (ray.origin.x < -0.5f) hit(A);
            if (ray.origin.x > 0.5f) hit(B);
        };
        proxy.draw = [this](vec2i, zq::brenn::GL, std::uintptr_t argument) {
            ++draws;
            drawArgument = argument;
        };
    }
    // The object's position relative to its parent, not in the world, in units instead of 16.16
    // fixed point.
    vec3 origin(SceneObject obj) const {
        const auto& o = own.at(obj).origin;
        return vec3(static_cast<float>(o.x) / 65536, static_cast<float>(o.y) / 65536, static_cast<float>(o.z) / 65536);
    }
};

// Counts the releases its release handlers see.
class CountingSceneView : public SceneView {
public:
    // Counts before handing the event on; the base class must still get it, or the gesture under
    // test would not end.
    bool handleGlobalRelease(MouseButtonEvent& event) override {
        if (!event.down) ++releaseCalls;
        return SceneView::handleGlobalRelease(event);
    }
    int releaseCalls = 0;
};

// One call of the scene handler, without its modifiers and selection. Exact comparison of the
// floats is fine here because the pointer moves by whole pixels.
struct Dispatched {
    SceneEventKind kind;
    std::uint32_t buttons;
    vec2 pos, delta;
    bool operator==(const Dispatched& o) const {
        return kind == o.kind && buttons == o.buttons && pos == o.pos && delta == o.delta;
    }
};
// Lets a failed comparison print the events in readable form instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Dispatched& d) {
    return out << "kind " << static_cast<int>(d.kind) << " buttons " << d.buttons << " pos " << d.pos.toString()
               << " delta " << d.delta.toString();
}

// The default tolerance is several steps of the 16.16 format (one step is about 0.000015), so
// rounding to fixed point does not fail a test.
void expectNear(vec3 actual, vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// One 600 x 600 view over a shared fake scene. Tests either send input through the GUI and run a
// frame, or call the view directly with draw() and drag(). Those that change object positions in
// several cases give the view a fresh scene for each.
class SceneViews : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The type has to be registered before the config is read, since the config creates a
        // widget by this name.
        registerWidget<CountingSceneView>("CountingSceneView");
        gui().fixedTimeStep(1.0f / 60);
        useLibraryConfig("new CountingSceneView v { size = 600 600; }");
        frame();
        // The view gets the address of the fixture's proxy, so a test can still swap single
        // callbacks in it afterwards.
        view().sceneProxy = &scene.proxy;
    }

    CountingSceneView& view() { return widget<CountingSceneView>("v"); }
    // Draws for the side effects: drawScene stores the viewport size and the projection matrix
    // that rays are computed from. Tests that pick or drag must therefore call this first. The
    // recorder takes the GL calls while it is in scope, so no context is needed.
    void draw(int w, int h) {
        zq::test::RecordingGL gl;
        view().drawScene(vec2i(w, h), zq::brenn::makeGL(std::make_shared<zq::brenn::GLHandle>()));
    }
    // Takes the place of the view's scene handler, so in tests that call it clicks and drags are
    // only noted down and change neither selection nor objects.
    void record() {
        view().sceneEventHandler = [this](SceneView&, SceneEventKind kind, std::uint32_t, std::uint32_t buttons,
                                          SceneSelection&, vec2 pos, vec2 delta) {
            events.push_back({kind, buttons, pos, delta});
        };
    }
    // Only queues the key; the view learns of it in the next frame().
    void key(KeySym sym, bool down) {
        KeyboardInput k;
        k.keySym = sym;
        k.type = down ? KeyboardInput::Type::Down : KeyboardInput::Type::Up;
        gui().inputChannel()->write(k);
    }
    // The default handler called as a drag would call it.
    void drag(std::uint32_t mods, std::uint32_t buttons, vec2 delta) {
        // Goes past the input routing, so there is no DragStart that could pick and change the
        // selection first. The delta is in window pixels, with y running down.
        view().defaultSceneHandler(view(), SceneEventKind::Drag, mods, buttons, view().selection, vec2(0, 0), delta);
    }

    FakeScene scene;
    std::vector<Dispatched> events;
};

// Indices are row, then column. The field of view is vertical: the height alone sets m11, and m00
// is m11 divided by width / height, so the 600 x 300 view halves it.
TEST_F(SceneViews, ProjectionMatrices) {
    struct Case {
        int projection;
        float fov;
        int w, h;
        float m00, m11, m22, m32, m23;
    };
    const float n = 0.1f, f = 1000.0f;
    // The cotangent of half of 60 degrees, about 1.732; at 90 degrees the same formula gives the 1
    // of the first case.
    const float t60 = 1.0f / std::tan(30.0f * 3.14159265f / 180);
    // clang-format off
    const Case cases[] = {
        // persp. fov  w    h    m00        m11  m22                m32  m23
        {1,      90,   600, 600, 1,         1,   (f + n) / (n - f), -1,  2 * f * n / (n - f)},
        {1,      60,   600, 300, t60 / 2,   t60, (f + n) / (n - f), -1,  2 * f * n / (n - f)},
        {0,      90,   600, 300, 0.5f,      1,   -2.0f / (2 * f),   0,   0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.projection << " " << c.fov << " " << c.w << "x" << c.h);
        view().projection = c.projection;
        view().fieldOfView = c.fov;
        // The matrix is computed while drawing, so it is read only after this call, with
        // projection and field of view already set.
        draw(c.w, c.h);
        const mat4& m = view().projectionMatrix;
        EXPECT_NEAR(m(0, 0), c.m00, 1e-5);
        EXPECT_NEAR(m(1, 1), c.m11, 1e-5);
        EXPECT_NEAR(m(2, 2), c.m22, 1e-5);
        EXPECT_NEAR(m(3, 2), c.m32, 1e-5);
        EXPECT_NEAR(m(2, 3), c.m23, 1e-5);
        EXPECT_EQ(view().viewportWidth, static_cast<float>(c.w));
        EXPECT_EQ(view().viewportHeight, static_cast<float>(c.h));
    }
}

// Window y runs down and world y up, so pixel (0, 0) is the upper left corner: at 600 x 300 it
// lies at x = -2 and y = 1, one unit being half the height. Orthographic rays are parallel and
// start 1000 units behind the camera; perspective rays start at the camera and fan out.
TEST_F(SceneViews, RaysThroughThePointer) {
    struct Case {
        const char* name;
        int projection;
        int w, h;
        vec2 pos;
        vec3 origin, direction;
    };
    const float third = 1.0f / std::sqrt(6.0f); // (-2, 1, -1) normalised, per unit
    const Case cases[] = {
        {"orthographic, centre", 0, 600, 600, vec2(300, 300), vec3(0, 0, 1000), vec3(0, 0, -1)},
        {"orthographic, top-left of a wide view", 0, 600, 300, vec2(0, 0), vec3(-2, 1, 1000), vec3(0, 0, -1)},
        {"perspective, centre", 1, 600, 600, vec2(300, 300), vec3(0, 0, 0), vec3(0, 0, -1)},
        {"perspective, top-left of a wide view", 1, 600, 300, vec2(0, 0), vec3(0, 0, 0),
         vec3(-2 * third, third, -third)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view().projection = c.projection;
        draw(c.w, c.h);
        // windowToRay writes a trace to standard error; it is captured both to be checked and to
        // keep it out of the test output.
        testing::internal::CaptureStderr();
        const Ray ray = view().windowToRay(c.pos);
        const std::string trace = testing::internal::GetCapturedStderr();
        // Wider than for the direction: neighbouring floats near 1000 are already 0.00006 apart.
        expectNear(ray.origin, c.origin, 1e-3f);
        expectNear(ray.direction, c.direction);
        EXPECT_TRUE(trace.starts_with("Converting window pos " + c.pos.toString() + " to a ray\r\nwpos: ")) << trace;
        EXPECT_NE(trace.find("Result: "), std::string::npos);
        // The near point is traced for perspective rays and left out for orthographic ones.
        EXPECT_EQ(trace.find("near: ") != std::string::npos, c.projection == 1);
    }
}

// The camera position is given in the turned frame: with a yaw of 90 degrees, ten units along z
// become ten units along world x, and the camera then looks back at the origin along -x.
TEST_F(SceneViews, CameraOrbitsTheOriginAndItsAxesTurnWithIt) {
    view().cameraPosition = vec3(0, 0, 10);
    view().addYaw(90);
    // In fixed point: up to 2 / 65536 of a unit may be lost to rounding.
    EXPECT_NEAR(view().camera.origin.x, 10 * 65536, 2);
    EXPECT_NEAR(view().camera.origin.y, 0, 2);
    EXPECT_NEAR(view().camera.origin.z, 0, 2);
    expectNear(view().forwardAxis(), vec3(-1, 0, 0));
    expectNear(view().rightAxis(), vec3(0, 0, -1));
    expectNear(view().upAxis(), vec3(0, 1, 0));
    // A pitch of 90 then turns the up axis towards the old forward direction.
    view().yaw = 0;
    // Fields written directly, like the yaw above, change nothing by themselves; this call
    // recomputes the camera from all the angles, and so the new yaw counts too.
    view().addPitch(90);
    expectNear(view().upAxis(), vec3(0, 0, 1));
    view().pitch = 0;
    view().addRoll(90);
    expectNear(view().rightAxis(), vec3(0, 1, 0));
    // The orthographic ray starts behind the turned camera.
    view().roll = 0;
    // At the origin, so that only the ray's own offset remains: the camera looks along -x, and
    // 1000 units behind it is x = 1000.
    view().cameraPosition = vec3(0, 0, 0);
    view().addYaw(90);
    draw(600, 600);
    expectNear(view().windowToRay(vec2(300, 300)).origin, vec3(1000, 0, 0), 1e-2f);
}

// The matrices are loaded whether or not there is a scene, while the draw callback runs only if no
// callback of the proxy is missing.
TEST_F(SceneViews, DrawingLoadsBothMatricesAndDrawsOnlyACompleteScene) {
    struct Case {
        const char* name;
        bool withProxy;
        bool dropPick;
        int draws;
    };
    const Case cases[] = {
        {"no scene", false, false, 0},
        {"a callback missing", true, true, 0},
        {"complete", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeScene local;
        // Drawing itself does not need pick. Taking away just this one shows that the proxy is
        // checked as a whole.
        if (c.dropPick) local.proxy.pick = nullptr;
        view().sceneProxy = c.withProxy ? &local.proxy : nullptr;
        view().drawArgument = 77;
        zq::test::RecordingGL gl;
        view().drawScene(vec2i(300, 200), zq::brenn::makeGL(std::make_shared<zq::brenn::GLHandle>()));
        // Two of these six calls are the matrix loads, and the number is the same in all three
        // cases.
        EXPECT_EQ(gl.callsNamed({"MatrixMode", "LoadIdentity", "LoadMatrixf"}).size(), 6u);
        EXPECT_EQ(gl.callsNamed({"LoadMatrixf"}).size(), 2u);
        EXPECT_EQ(local.draws, c.draws);
        if (c.draws) {
            EXPECT_EQ(local.drawArgument, 77u);
        }
    }
}

// The matrices are read back from a real OpenGL context and judged by what they do to known
// points, so a wrong order of rotations or a transposed matrix would show up.
TEST_F(SceneViews, LoadedMatricesAreTheProjectionAndTheInverseCamera) {
    // Must come first and outlive the calls below: OpenGL functions can be loaded and called only
    // with a context current.
    zq::test::HeadlessGL context{32, 32};
    zq::brenn::initPlatformWin32();
    zq::brenn::loadOpenGL();
    // Drains errors left from the set-up, so that the check after drawScene sees only those raised
    // since.
    while (zq::brenn::glGetError() != zq::brenn::GL_NO_ERROR) {}
    const zq::brenn::GL gl = zq::brenn::makeGL(std::make_shared<zq::brenn::GLHandle>());
    mat4 modelview, loadedProjection;
    // Stands in for the drawing of the scene and so reads the matrices at the moment that matters,
    // after both loads.
    scene.proxy.draw = [&](vec2i, zq::brenn::GL g, std::uintptr_t) {
        g.GetFloatv(zq::brenn::GL_MODELVIEW_MATRIX, modelview.ptr());
        g.GetFloatv(zq::brenn::GL_PROJECTION_MATRIX, loadedProjection.ptr());
    };
    struct Case {
        int projection;
        float yaw, pitch, roll;
        vec3 position;
    };
    const Case cases[] = {
        {0, 0, 0, 0, vec3(0, 0, 0)},
        {1, 90, 0, 0, vec3(0, 0, 10)},
        {0, 30, -20, 10, vec3(1, 2, 5)},
    };
    // Takes a world point into eye space with the matrix last read back; it captures by reference,
    // so each case sees its own.
    auto apply = [&](vec3 p) {
        const vec4 r = modelview * vec4(p.x, p.y, p.z, 1);
        return vec3(r.x, r.y, r.z);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch << " " << c.roll);
        view().projection = c.projection;
        view().yaw = c.yaw;
        view().pitch = c.pitch;
        view().roll = c.roll;
        view().cameraPosition = c.position;
        // The angles and the position were written straight into the fields, so the camera has to
        // be recomputed before it is drawn with.
        view().updateCamera();
        view().drawScene(vec2i(64, 32), gl);
        EXPECT_EQ(zq::brenn::glGetError(), static_cast<zq::brenn::GLenum>(zq::brenn::GL_NO_ERROR));
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(loadedProjection.m[i], view().projectionMatrix.m[i], 1e-6) << i;
        // The camera sits at the eye, looking down -z with x to the right.
        const CoordSys& cam = view().camera;
        const vec3 eye(cam.origin.x / 65536.0f, cam.origin.y / 65536.0f, cam.origin.z / 65536.0f);
        // The eye must land on the origin, and one step along each camera axis on the matching
        // OpenGL eye axis. The four points together fix the whole matrix, both turn and shift.
        expectNear(apply(eye), vec3(0, 0, 0), 1e-3f);
        expectNear(apply(eye + view().forwardAxis()), vec3(0, 0, -1), 1e-3f);
        expectNear(apply(eye + view().rightAxis()), vec3(1, 0, 0), 1e-3f);
        expectNear(apply(eye + view().upAxis()), vec3(0, 1, 0), 1e-3f);
    }
}

// Pressing alone sends nothing; it becomes a click or a drag later. Two pixels of travel still
// make a click, reported at the point of release. At three, DragStart carries the point of the
// press, and Drag comes twice with the full three pixels, the second time without new movement.
TEST_F(SceneViews, ClickUnlessThePointerTravelsThreePixels) {
    record();
    using B = MouseInput::Button;
    struct Case {
        const char* name;
        vec2i to; // the one move while the button is held
        std::vector<Dispatched> events;
    };
    // The button mask still holds the button just let go, 1 for the left one; DragEnd reports it
    // in the same way.
    const Dispatched click{SceneEventKind::Click, 1, vec2(302, 300), vec2(0, 0)};
    const Case cases[] = {
        {"two pixels", vec2i(302, 300), {click}},
        {"exactly three pixels",
         vec2i(303, 300),
         {{SceneEventKind::DragStart, 1, vec2(300, 300), vec2(0, 0)},
          {SceneEventKind::Drag, 1, vec2(303, 300), vec2(3, 0)},
          {SceneEventKind::Drag, 1, vec2(303, 300), vec2(3, 0)},
          {SceneEventKind::DragEnd, 1, vec2(303, 300), vec2(0, 0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        move(300, 300);
        press(B::Left);
        move(c.to.x, c.to.y);
        release(B::Left);
        // The moves and buttons above are only queued; the view handles them, and writes its
        // trace, inside this frame.
        testing::internal::CaptureStderr();
        frame();
        const std::string trace = testing::internal::GetCapturedStderr();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(trace, c.events.size() == 1 ? "click\r\n" : "drag start\r\ndrag end\r\n");
        // Nothing of the gesture may stay behind, or the next case would start with a button held.
        EXPECT_EQ(view().heldButtons, 0u);
        EXPECT_FALSE(view().dragging);
    }
}

TEST_F(SceneViews, GestureEndsWithTheLastButtonAndHasOneReleaseHandler) {
    record();
    move(300, 300);
    press(MouseInput::Button::Right);
    press(MouseInput::Button::Left);
    frame();
    // The left button counts 1 and the right one 4.
    EXPECT_EQ(view().heldButtons, 5u);
    // The left button let go far outside: the gesture goes on.
    move(900, 900);
    release(MouseInput::Button::Left);
    frame();
    EXPECT_EQ(view().heldButtons, 4u);
    release(MouseInput::Button::Right);
    frame();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, SceneEventKind::DragEnd);
    // Only the right button was still down; its bit is reported although it has just been
    // released.
    EXPECT_EQ(events.back().buttons, 4u);
    // Two presses and two releases, each release seen once. Had the second press added another
    // handler, the first release alone would have counted twice.
    EXPECT_EQ(view().releaseCalls, 2);
    // The handler is gone: a later release reaches no handler of the view.
    release(MouseInput::Button::Right);
    frame();
    EXPECT_EQ(view().releaseCalls, 2);
}

// Plain clicks replace the selection and Control+click adds to it. The left and right buttons
// differ in one case, a click on an object that is already selected: the left one reduces the
// selection to it, the right one keeps the rest.
TEST_F(SceneViews, SelectionRulesOfClicks) {
    // Gives the view a size; without it the clicks would pick nothing.
    draw(600, 600);
    using S = std::set<SceneObject>;
    using MB = MouseInput::Button;
    struct Case {
        const char* name;
        S before;
        int x; // 50: on A, 300: empty, 550: on B
        MB button;
        bool control;
        S after;
    };
    const Case cases[] = {
        {"plain left click on empty space clears", {A}, 300, MB::Left, false, {}},
        {"Control+click adds", {A}, 550, MB::Left, true, {A, B}},
        {"right click on a selected object keeps the selection", {A, B}, 50, MB::Right, false, {A, B}},
        {"left click on a selected object makes it the selection", {A, B}, 50, MB::Left, false, {A}},
        {"right click on empty space clears", {A}, 300, MB::Right, false, {}},
        {"left click on another object", {A}, 550, MB::Left, false, {B}},
        {"Control+click on empty space keeps", {A}, 300, MB::Left, true, {A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view().selection = SceneSelection(c.before.begin(), c.before.end());
        // Queued before the click and released only after its frame, so that Control is down when
        // the click is judged.
        if (c.control) key(KeySym::Control_L, true);
        move(c.x, 300);
        press(c.button);
        release(c.button);
        frame();
        if (c.control) key(KeySym::Control_L, false);
        frame();
        // Compared as sets: the order inside the selection is not part of the rule.
        EXPECT_EQ(S(view().selection.begin(), view().selection.end()), c.after);
    }
}

TEST_F(SceneViews, LeftDragMovesTheSelection) {
    draw(600, 600);
    using S = std::set<SceneObject>;
    struct Case {
        const char* name;
        S before;
        int x;
        S after;
        S moved;
    };
    const Case cases[] = {
        {"starting on an unselected object selects and moves it", {A}, 550, {B}, {B}},
        {"starting on a selected object moves the whole selection", {A, B}, 550, {A, B}, {A, B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene with its objects at the origin, so that the moves of one case do not add to
        // those of the next.
        FakeScene fresh;
        view().sceneProxy = &fresh.proxy;
        view().selection = SceneSelection(c.before.begin(), c.before.end());
        move(c.x, 300);
        press();
        frame();
        move(c.x + 3, 300); // starts the drag: two drags of 3 pixels
        // The first three pixels count twice, as drag start and first move, and these are 30 more:
        // 3 + 3 + 30 = 36 pixels, 0.12 units.
        move(c.x + 33, 300);
        release();
        frame();
        EXPECT_EQ(S(view().selection.begin(), view().selection.end()), c.after);
        // 36 pixels at 300 pixels per unit, along the world x axis (the
        // objects' parent is the root, so their own frames are the world's).
        for (SceneObject obj : {A, B}) {
            SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(obj));
            expectNear(fresh.origin(obj), vec3(c.moved.contains(obj) ? 0.12f : 0, 0, 0));
        }
        // A1 travels with its parent A, so its own frame must stay as it is; writing to it as well
        // would move it twice.
        EXPECT_EQ(fresh.origin(A1), vec3(0, 0, 0));
    }
}

// The third case shows the plain sum: 300 pixels add 65536. The other two start 10 steps from an
// end of the 32-bit range, where the same sum would overflow and, wrapped round, throw the object
// to the far side.
TEST_F(SceneViews, SelectionMovedPastTheFixedPointRangeStopsAtItsEdge) {
    draw(600, 600);
    constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t bottom = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t from;
        float dx; // pixels: 300 make one unit
        std::int32_t to;
    };
    for (const Case& c : {Case{top - 10, 300, top}, Case{bottom + 10, -300, bottom}, Case{0, 300, 65536}}) {
        SCOPED_TRACE(c.from);
        FakeScene fresh;
        fresh.own[B].origin.x = c.from;
        view().sceneProxy = &fresh.proxy;
        view().selection = {B};
        drag(0, 1, vec2(c.dx, 0));
        EXPECT_EQ(fresh.own.at(B).origin.x, c.to);
        EXPECT_EQ(fresh.own.at(B).origin.y, 0);
    }
}

// The free move is worked out first, then the axes not held are dropped and the rest is stretched
// to the former length. X, S and Z keep the x, y and z axis of the world, not of the camera.
TEST_F(SceneViews, HeldAxisKeysConstrainTheMoveAndKeepItsLength) {
    draw(600, 600);
    view().addYaw(45);
    struct Case {
        const char* name;
        std::uint32_t mods;
        vec3 move;
    };
    // A drag of (30, -30) pixels: 0.1 along the right axis, 0.1 up.
    const float r = 0.1f * std::sqrt(0.5f);
    // With r about 0.0707 the free move is (0.0707, 0.1, -0.0707) and 0.1414 long. A single held
    // axis takes all of that length and keeps the sign the move had along it, hence -len for z.
    const float len = std::sqrt(2 * r * r + 0.01f);
    // Without z the move is only 0.1225 long, so x and y are stretched by 0.1414 / 0.1225, about
    // 1.155, to (0.0816, 0.1155, 0).
    const float xy = len / std::sqrt(r * r + 0.01f);
    const Case cases[] = {
        {"free", 0, vec3(r, 0.1f, -r)},
        {"x", ModX, vec3(len, 0, 0)},
        {"z", ModZ, vec3(0, 0, -len)},
        {"x and s", ModX | ModS, vec3(r * xy, 0.1f * xy, 0)},
        {"Shift alone does not constrain", ModShift, vec3(r, 0.1f, -r)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeScene fresh;
        view().sceneProxy = &fresh.proxy;
        // One object whose parent is not turned and one whose parent is; both must make the same
        // move in the world.
        view().selection = {B, A1};
        drag(c.mods, 1, vec2(30, -30));
        expectNear(fresh.origin(B), c.move);
        // A1 lies in the turned A: its own frame gets the move turned back.
        expectNear(rotate(fresh.own.at(A).rotation, fresh.origin(A1)), c.move);
        // A is not selected, so the move has to be written to A1 and not to its parent.
        EXPECT_EQ(fresh.origin(A), vec3(0, 0, 0));
    }
}

// The camera goes against the pointer, as if the scene were being pulled: 30 pixels right move it
// 0.1 to the left. Shift turns the vertical part into a move along z, and Control turns the camera
// by 0.3 degrees a pixel. With both keys held, one drag does both.
TEST_F(SceneViews, RightDragMovesOrTurnsTheCamera) {
    draw(600, 600);
    struct Case {
        const char* name;
        std::uint32_t mods;
        vec2 delta;
        vec3 position;
        float yaw, pitch;
    };
    const Case cases[] = {
        {"plain: pans", 0, vec2(30, 30), vec3(-0.1f, 0.1f, 0), 0, 0},
        {"Shift: dollies", ModShift, vec2(30, 30), vec3(-0.1f, 0, 0.1f), 0, 0},
        {"Control: one pixel right turns by -0.3 degrees", ModControl, vec2(1, 0), vec3(0, 0, 0), -0.3f, 0},
        {"Control: down", ModControl, vec2(0, 3), vec3(0, 0, 0), 0, -0.9f},
        {"both", ModShift | ModControl, vec2(3, 0), vec3(-0.01f, 0, 0), -0.9f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view().cameraPosition = vec3(0, 0, 0);
        view().yaw = view().pitch = 0;
        // An object is selected on purpose, to show that the right button leaves it alone.
        view().selection = {B};
        drag(c.mods, 4, c.delta);
        expectNear(view().cameraPosition, c.position);
        EXPECT_NEAR(view().yaw, c.yaw, 1e-5);
        EXPECT_NEAR(view().pitch, c.pitch, 1e-5);
        EXPECT_EQ(scene.origin(B), vec3(0, 0, 0));
    }
}

TEST_F(SceneViews, NoSceneOrNoSizeYetPicksNothingAndMovesNothing) {
    struct Case {
        const char* name;
        bool withProxy;
        bool drawn;
    };
    for (const Case& c : {Case{"no scene", false, true}, Case{"not drawn yet", true, false}}) {
        SCOPED_TRACE(c.name);
        // Puts the view back to the state before its first drawing, when dividing by the size
        // would give infinity or NaN.
        view().viewportWidth = view().viewportHeight = 0;
        if (c.drawn) draw(600, 600);
        view().sceneProxy = c.withProxy ? &scene.proxy : nullptr;
        view().selection = {A};
        view().cameraPosition = vec3(0, 0, 0);
        // In a drawn scene x = 550 would hit B, so a selection that is still A shows that neither
        // kind of event picked.
        for (SceneEventKind kind : {SceneEventKind::Click, SceneEventKind::DragStart})
            view().defaultSceneHandler(view(), kind, 0, 1, view().selection, vec2(550, 300), vec2(0, 0));
        // Both buttons at once, to try the move of the selection and that of the camera in a
        // single call.
        drag(0, 1 | 4, vec2(30, 30));
        EXPECT_EQ(view().selection, SceneSelection{A});
        EXPECT_TRUE(scene.picks.empty());
        EXPECT_EQ(scene.origin(A), vec3(0, 0, 0));
        // The camera is no part of the scene, so its position is tested only for the view that has
        // no size yet.
        if (!c.drawn) {
            EXPECT_EQ(view().cameraPosition, vec3(0, 0, 0));
        }
    }
    // Before the first drawing the ray has no direction and nothing is NaN.
    view().viewportWidth = view().viewportHeight = 0;
    view().cameraPosition = vec3(0, 0, 0);
    view().updateCamera();
    const Ray ray = view().windowToRay(vec2(10, 10));
    EXPECT_EQ(ray.direction, vec3(0, 0, 0));
    // With no direction to step back along, the start stays at the camera and not 1000 units
    // behind it.
    EXPECT_EQ(ray.origin, vec3(0, 0, 0));
}

// The view is never focused here, and the keys reach it all the same. For letters the symbol is
// the character code, so x and X are different keys.
TEST_F(SceneViews, KeyFlagsFollowKeysTypedAnywhere) {
    struct Case {
        KeySym sym;
        // The flag that must be set while the key is held; null for a key that must set none.
        bool SceneView::*flag;
    };
    const Case cases[] = {
        {static_cast<KeySym>(0x78), &SceneView::keyX}, {static_cast<KeySym>(0x73), &SceneView::keyS},
        {static_cast<KeySym>(0x7A), &SceneView::keyZ}, {KeySym::Shift_R, &SceneView::keyShift},
        {KeySym::Control_L, &SceneView::keyControl},   {KeySym::Alt_R, &SceneView::keyAlt},
        {static_cast<KeySym>(0x58), nullptr}, // upper-case X counts for nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sym));
        key(c.sym, true);
        frame();
        // Read while the key is down, in a frame of its own; press and release in one frame would
        // leave nothing to see.
        const std::uint32_t held = view().modifiers();
        if (c.flag) {
            EXPECT_TRUE(view().*c.flag);
        }
        EXPECT_EQ(held == 0, c.flag == nullptr);
        key(c.sym, false);
        frame();
        EXPECT_EQ(view().modifiers(), 0u);
    }
}

TEST_F(SceneViews, KeyHandlerGoesWithTheView) {
    // Watches the second view without owning it, so it expires as soon as the last real owner lets
    // go.
    std::weak_ptr<IWidget> gone;
    {
        auto extra = makeWidget<SceneView>();
        gone = extra;
    }
    // The handler does not keep the view alive, and a key after it is gone
    // touches nothing.
    EXPECT_TRUE(gone.expired());
    key(KeySym::Shift_L, true);
    frame();
    // The view that still exists must get the key, even though a handler registered after its own
    // has gone.
    EXPECT_TRUE(view().keyShift);
}

} // namespace
} // namespace zq::wendel::widgets
