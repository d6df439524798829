// Checked calls and state scopes against real Mesa, in a headless EGL
// context, through the libraries our loader opened.

#include "tests/support/HeadlessGL.hpp"
#include "tests/support/Thrown.hpp"
#include "zq/brenn/GLWrap.hpp"
#include "zq/brenn/OpenGL.hpp"
#include "zq/brenn/platform/Win32.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zq::brenn {
namespace {

// The context is a member, so it is built before SetUp runs and destroyed after the test body. GL
// calls in SetUp and in the tests rely on that order.
class RealGL : public ::testing::Test {
protected:
    void SetUp() override {
        initPlatformWin32();
        // Loading has to precede the loop below, which calls through the glGetError slot that it
        // fills.
        loadOpenGL();
        // Nothing may be left pending by an earlier test.
        while (glGetError() != GL_NO_ERROR) {}
    }

    static constexpr int size = 16;
    zq::test::HeadlessGL context{size, size};
    GL gl = makeGL(std::make_shared<GLHandle>());
};

TEST_F(RealGL, ClearShowsTheColourInReadPixels) {
    gl.ClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // Four bytes a pixel make 16 * 16 * 4 = 1024 bytes. A row is 64 bytes, a multiple of the
    // default pack alignment of 4, so no padding is added.
    std::vector<GLubyte> pixels(size * size * 4);
    gl.ReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ((std::vector<GLubyte>{pixels[0], pixels[1], pixels[2], pixels[3]}),
              (std::vector<GLubyte>{255, 0, 255, 255}));
    EXPECT_EQ(context.pixel(size - 1, size - 1), (std::array<std::uint8_t, 4>{255, 0, 255, 255}));
}

TEST_F(RealGL, FailedCallsThrowTheirExactMessage) {
    struct Case {
        std::function<void(const GL&)> call;
        const char* message;
    };
    // The expected texts also fix how arguments are printed: 0xFFFF in decimal, floats with two
    // decimals, and GL_TEXTURE_2D + 7 as 3553 + 7 = 3560. PopMatrix underflows because only the
    // base matrix is on the stack.
    const Case cases[] = {
        {[](const GL& g) { g.Enable(0xFFFF); }, "OpenGL error \"invalid enumerant\" in Enable(65535)"},
        {[](const GL& g) { g.PopMatrix(); }, "OpenGL error \"stack underflow\" in PopMatrix()"},
        {[](const GL& g) { g.LineWidth(-1.5f); }, "OpenGL error \"invalid value\" in LineWidth(-1.50)"},
        {[](const GL& g) { g.Viewport(0, 0, -1, 5); }, "OpenGL error \"invalid value\" in Viewport(0, 0, -1, 5)"},
        {[](const GL& g) { g.BindTexture(GL_TEXTURE_2D + 7, 3); },
         "OpenGL error \"invalid enumerant\" in BindTexture(3560, 3)"},
    };
    for (const Case& c : cases) EXPECT_EQ(zq::test::thrownMessage([&] { c.call(gl); }), c.message);
    // Reading the error for the message also cleared it, so a failed call leaves nothing behind
    // for the next checked call to report.
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(RealGL, BeginEndDrawsAndReportsErrorsOnlyAtEnd) {
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Color3f(0.0f, 1.0f, 0.0f);
    // With identity matrices this one triangle covers the whole view: its long edge is the line x
    // + y = 2, which just touches the corner (1, 1).
    withBeginEnd(gl, GL_TRIANGLES, [&] {
        gl.Vertex2f(-1, -1);
        gl.Vertex2f(3, -1);
        gl.Vertex2f(-1, 3);
    });
    EXPECT_EQ(context.pixel(size / 2, size / 2), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));

    // Enable is not allowed inside the bracket: no error at the call, End reports it.
    EXPECT_EQ(zq::test::thrownMessage([&] { withBeginEnd(gl, GL_LINES, [&] { gl.Enable(GL_BLEND); }); }),
              "OpenGL error \"invalid operation\" in End()");
    // The flag must fall even though End threw, or later calls would still be treated as inside
    // the bracket and their errors would go unreported.
    EXPECT_FALSE(gl.handle->insideBeginEnd);
    // A mode Begin rejects surfaces as the error of End, after the block ran.
    bool ran = false;
    // Begin records the invalid enumerant, and OpenGL keeps the first error until it is read. End
    // therefore reports that one, although End without an open primitive is an error too.
    EXPECT_EQ(zq::test::thrownMessage([&] { withBeginEnd(gl, 0x7777, [&] { ran = true; }); }),
              "OpenGL error \"invalid enumerant\" in End()");
    EXPECT_TRUE(ran);
}

TEST_F(RealGL, ScopesRestoreStateWhenTheBlockThrows) {
    EXPECT_THROW(withBeginEnd(gl, GL_LINES,
                              [&] {
                                  gl.Vertex2f(0, 0);
                                  throw std::runtime_error("block");
                              }),
                 std::runtime_error);
    EXPECT_FALSE(gl.handle->insideBeginEnd);
    // If the primitive were still open, this call would be an invalid operation.
    EXPECT_NO_THROW(gl.Enable(GL_BLEND)); // outside Begin/End again
    gl.Disable(GL_BLEND);

    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    EXPECT_THROW(withPushedMatrix(gl,
                                  [&] {
                                      gl.Translatef(5, 0, 0);
                                      throw std::runtime_error("block");
                                  }),
                 std::runtime_error);
    GLfloat matrix[16];
    gl.GetFloatv(GL_MODELVIEW_MATRIX, matrix);
    // Matrices are stored by column, so element 12 is the x translation. It would be 5 had the
    // pushed matrix not been popped.
    EXPECT_EQ(matrix[12], 0.0f);
    GLint depth = 0;
    gl.GetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);

    // Both capabilities start opposite to what the list asks for, so the test sees one restored to
    // off and one restored to on.
    gl.Disable(GL_BLEND);
    gl.Enable(GL_DEPTH_TEST);
    GLStateList list(gl);
    list.add(GL_BLEND, true).add(GL_DEPTH_TEST, false);
    EXPECT_THROW(withGLState(list,
                             [&] {
                                 EXPECT_TRUE(gl.IsEnabled(GL_BLEND));
                                 EXPECT_FALSE(gl.IsEnabled(GL_DEPTH_TEST));
                                 throw std::runtime_error("block");
                             }),
                 std::runtime_error);
    EXPECT_FALSE(gl.IsEnabled(GL_BLEND));
    EXPECT_TRUE(gl.IsEnabled(GL_DEPTH_TEST));
}

TEST_F(RealGL, PushedMatrixOverflowThrowsWithoutRunningTheBlock) {
    gl.MatrixMode(GL_MODELVIEW);
    GLint maxDepth = 0;
    gl.GetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxDepth);
    // The stack starts at depth 1, so maxDepth - 1 pushes fill it; with a limit of 32 that is 31.
    // The next push, made by withPushedMatrix, is the one that overflows.
    for (GLint i = 1; i < maxDepth; ++i) gl.PushMatrix();
    bool ran = false;
    EXPECT_EQ(zq::test::thrownMessage([&] { withPushedMatrix(gl, [&] { ran = true; }); }),
              "OpenGL error \"stack overflow\" in PushMatrix()");
    EXPECT_FALSE(ran);
    // The failed push added no level, so the same number of pops returns to the base matrix
    // without an underflow.
    for (GLint i = 1; i < maxDepth; ++i) gl.PopMatrix();
}

TEST_F(RealGL, GluCallsGoThroughTheGLULibrary) {
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.gluOrtho2D(0, 32, 0, 16);
    GLfloat matrix[16];
    gl.GetFloatv(GL_PROJECTION_MATRIX, matrix);
    // An orthographic projection scales by 2 / (right - left) and 2 / (top - bottom), found on the
    // diagonal at 0 and 5: here 0.0625 and 0.125.
    EXPECT_FLOAT_EQ(matrix[0], 2.0f / 32);
    EXPECT_FLOAT_EQ(matrix[5], 2.0f / 16);
    EXPECT_NE(gl.gluGetString(GLU_VERSION), nullptr);
}

} // namespace
} // namespace zq::brenn
