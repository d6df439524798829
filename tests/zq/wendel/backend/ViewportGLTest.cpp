// The GL viewport's saved state against real Mesa, in a headless EGL
// context: whatever the application's callback changes, and also when it
// throws, matrices, their stacks and attributes are as before.

#include "tests/support/HeadlessGL.hpp"
#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/platform/Win32.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"
#include "zq/wendel/backend/gl/Widgets.hpp"

#include <gtest/gtest.h>

#include <array>

namespace zq::wendel::backend::gl {
namespace {

using namespace zq::brenn;

// Compares snapshots of the GL state taken before GLViewport::drawDirect, inside its rendering
// callback and after it. SetUp first puts the context into a state that differs from the GL
// defaults, so a restore that only reset everything would show up. The callback then disturbs
// lighting, line width and both matrices, once returning and once throwing, and the last snapshot
// has to equal the first.
constexpr GLenum attribStackDepth = 0x0BB0; // GL_ATTRIB_STACK_DEPTH

struct GLState {
    std::array<GLfloat, 16> projection{}, modelview{};
    GLint projectionDepth = 0, modelviewDepth = 0, attribDepth = 0, matrixMode = 0;
    GLboolean lighting = 0, blend = 0;
    GLfloat lineWidth = 0;

    // Only queries GL, so a snapshot taken inside the callback does not change the state under
    // test.
    static GLState of(const GL& gl) {
        GLState s;
        gl.GetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
        gl.GetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
        gl.GetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
        gl.GetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelviewDepth);
        gl.GetIntegerv(attribStackDepth, &s.attribDepth);
        gl.GetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        s.lighting = gl.IsEnabled(GL_LIGHTING);
        s.blend = gl.IsEnabled(GL_BLEND);
        gl.GetFloatv(GL_LINE_WIDTH, &s.lineWidth);
        return s;
    }
    // Floats are compared exactly, which holds when saved matrices come back as they were and not
    // when they are recomputed.
    bool operator==(const GLState&) const = default;
};

class ViewportGL : public ::testing::Test {
protected:
    void SetUp() override {
        initPlatformWin32();
        loadOpenGL();
        // GL keeps error flags until they are read, so old ones are drained here and cannot be
        // blamed on the drawing.
        while (glGetError() != GL_NO_ERROR) {}
        renderer.setGL(gl);
        // The fractions show that the callback's size is cut, not rounded: 31.7 has to arrive as
        // 31.
        viewport->overrideSizeForFrame(vec2(31.7f, 20.2f));
        // A state of the GUI's own: a pixel projection, blending on.
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.gluOrtho2D(0, 32, 32, 0);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.Translatef(1, 2, 0);
        gl.Enable(GL_BLEND);
    }
    void TearDown() override { renderer.clearGL(); }

    // Declared first, so the context exists before the members below and is destroyed after them.
    zq::test::HeadlessGL context{32, 32};
    GL gl = makeGL(std::make_shared<GLHandle>());
    Renderer renderer;
    std::shared_ptr<GLViewport> viewport = std::make_shared<GLViewport>();
};

TEST_F(ViewportGL, CallbackRunsInAFreshStateThatIsRestoredAfterwards) {
    struct Case {
        const char* name;
        bool throws;
    };
    for (const Case& c : {Case{"returns", false}, Case{"throws", true}}) {
        SCOPED_TRACE(c.name);
        const GLState before = GLState::of(gl);
        GLState inside;
        vec2i size;
        // Captures this round's locals by reference, so the handler must not run once the round is
        // over.
        viewport->renderingHandler([&](vec2i s, GL g) {
            size = s;
            inside = GLState::of(g);
            // Everything a drawing routine might leave behind.
            g.Enable(GL_LIGHTING);
            g.LineWidth(3);
            g.Translatef(5, 5, 0);
            // Leaves the projection matrix current, so the matrix mode has to be restored too, not
            // just the matrices.
            g.MatrixMode(GL_PROJECTION);
            g.Translatef(7, 0, 0);
            // Thrown last, when every change above has already been made.
            if (c.throws) throw WendelException("drawing failed");
        });
        if (c.throws)
            EXPECT_THROW(viewport->drawDirect(renderer), WendelException);
        else
            viewport->drawDirect(renderer);
        EXPECT_EQ(size, vec2i(31, 20));
        // Inside: identity matrices one level deeper, blending off, model-view current.
        EXPECT_EQ(inside.modelviewDepth, before.modelviewDepth + 1);
        EXPECT_EQ(inside.projectionDepth, before.projectionDepth + 1);
        EXPECT_EQ(inside.attribDepth, before.attribDepth + 1);
        EXPECT_EQ(inside.matrixMode, static_cast<GLint>(GL_MODELVIEW));
        EXPECT_FALSE(inside.blend);
        // GL stores matrices by column, so element 12 is the x translation: SetUp made it 1, and 0
        // means the callback got a fresh matrix.
        EXPECT_EQ(inside.modelview[12], 0.0f);
        // After: exactly as before.
        EXPECT_TRUE(GLState::of(gl) == before);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

} // namespace
} // namespace zq::wendel::backend::gl
