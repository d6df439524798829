// Checked calls and state scopes over fake entry points and a fake error
// queue: exact messages, argument texts by type, where the error query is
// made and where it is not.

#include "zq/brenn/GLWrap.hpp"
#include "zq/core/Exception.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// An argument type whose Formatter throws, used to reach the fallback text for arguments that
// cannot be written.
struct Unprintable {};
} // namespace

template <>
struct zq::utils::Formatter<Unprintable> {
    static void write(std::string&, const Unprintable&, std::string_view) { throw std::runtime_error("no text"); }
};

namespace zq::brenn {
namespace {

// What the fakes saw, and the codes the fake glGetError hands out.
std::vector<std::string> calls;
// Each fake glGetError call takes one code from the front, and an empty queue reads as
// GL_NO_ERROR. Queueing GL_NO_ERROR first lets a test place an error at a chosen later query.
std::deque<GLenum> pendingErrors;
// Codes absent from this map get a null text from the fake gluErrorString, and the message then
// shows the number, as in "code 0x506".
const std::map<GLenum, std::string> gluTexts = {{GL_INVALID_ENUM, "invalid enumerant"},
                                                {GL_STACK_UNDERFLOW, "stack underflow"}};

void record(const std::string& call) { calls.push_back(call); }

// Swaps an entry-point slot for a fake for the lifetime of the test.
class SlotGuard {
public:
    // The initialiser list runs before the body, so saved holds the slot's old value and not the
    // fake. The slot is captured by reference and must outlive the guard.
    template <typename F>
    SlotGuard(F*& slot, F* fake) : restore_([&slot, saved = slot] { slot = saved; }) {
        slot = fake;
    }
    ~SlotGuard() { restore_(); }
    // A copy would write the old value back a second time, at a moment of its own. Deleting the
    // copy also leaves the guard without a move.
    SlotGuard(const SlotGuard&) = delete;
    SlotGuard& operator=(const SlotGuard&) = delete;

private:
    std::function<void()> restore_;
};

// Members are built before the constructor body runs, in declaration order: first the guards put
// the fakes in place, then gl is made, then the body clears the records. Each test thus starts
// with empty records and a handle of its own. Destruction runs the other way, so gl goes while the
// fakes are still there.
class FakeGL : public ::testing::Test {
protected:
    FakeGL() {
        calls.clear();
        pendingErrors.clear();
    }

    // Runs action and returns the message of the Exception it throws.
    static std::string messageOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const zq::core::Exception& e) {
            // Checked for each message, so every test that uses this helper also fixes the
            // exception's type name, its empty file and the absence of a chained exception.
            // Exceptions of other types pass through and fail the test.
            EXPECT_STREQ(e.typeName(), "zq.core.Exception.Exception");
            EXPECT_TRUE(e.file().empty());
            EXPECT_EQ(e.next(), nullptr);
            return e.message();
        }
        // No expected message equals this text, so a call that wrongly succeeds fails the
        // comparison with a readable reason.
        return "(nothing thrown)";
    }

    // A deque never moves its guards, so none restores its slot early.
    std::deque<SlotGuard> guards = [] {
        std::deque<SlotGuard> g;
        // The unary plus turns the lambda into a plain function pointer. Without it the template
        // could not deduce F from the second argument.
        g.emplace_back(
            glGetError, +[]() -> GLenum {
                record("GetError");
                // The query is recorded before this test, so tests can count queries that find no
                // error as well.
                if (pendingErrors.empty()) return GL_NO_ERROR;
                GLenum code = pendingErrors.front();
                pendingErrors.pop_front();
                return code;
            });
        g.emplace_back(
            gluErrorString, +[](GLenum code) -> const GLubyte* {
                auto it = gluTexts.find(code);
                // The pointer leads into a constant map with static lifetime, so it stays valid
                // after the return.
                return it == gluTexts.end() ? nullptr : reinterpret_cast<const GLubyte*>(it->second.c_str());
            });
        g.emplace_back(
            glEnable, +[](GLenum cap) { record("Enable(" + std::to_string(cap) + ")"); });
        g.emplace_back(
            glDisable, +[](GLenum cap) { record("Disable(" + std::to_string(cap) + ")"); });
        g.emplace_back(
            glBegin, +[](GLenum mode) { record("Begin(" + std::to_string(mode) + ")"); });
        g.emplace_back(
            glEnd, +[] { record("End"); });
        g.emplace_back(
            glVertex2f, +[](GLfloat, GLfloat) { record("Vertex2f"); });
        g.emplace_back(
            glPushMatrix, +[] { record("PushMatrix"); });
        g.emplace_back(
            glPopMatrix, +[] { record("PopMatrix"); });
        // From here on the fakes record nothing: their tests look at the message or the result,
        // not at the order of calls.
        g.emplace_back(
            glDrawArrays, +[](GLenum, GLint, GLsizei) {});
        g.emplace_back(
            glColor4f, +[](GLfloat, GLfloat, GLfloat, GLfloat) {});
        g.emplace_back(
            glVertex2fv, +[](const GLfloat*) {});
        g.emplace_back(
            glColorMask, +[](GLboolean, GLboolean, GLboolean, GLboolean) {});
        g.emplace_back(
            glNormal3b, +[](GLbyte, GLbyte, GLbyte) {});
        g.emplace_back(
            glIndexub, +[](GLubyte) {});
        g.emplace_back(
            glLineStipple, +[](GLint, GLushort) {});
        g.emplace_back(
            glClear, +[](GLbitfield) {});
        g.emplace_back(
            glRotated, +[](GLdouble, GLdouble, GLdouble, GLdouble) {});
        g.emplace_back(
            glTexImage2D, +[](GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const GLvoid*) {});
        g.emplace_back(
            gluOrtho2D, +[](GLdouble, GLdouble, GLdouble, GLdouble) {});
        g.emplace_back(
            gluQuadricTexture, +[](GLUquadric*, GLboolean) {});
        // The fakes with results return fixed values that the pass-through test looks for.
        g.emplace_back(
            glIsEnabled, +[](GLenum) -> GLboolean { return 1; });
        g.emplace_back(
            glGenLists, +[](GLsizei) -> GLuint { return 7; });
        g.emplace_back(
            glGetString, +[](GLenum) -> const GLubyte* { return reinterpret_cast<const GLubyte*>("v"); });
        g.emplace_back(
            gluBuild2DMipmaps,
            +[](GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) -> GLint { return 100901; });
        // A made-up address that is compared but never dereferenced.
        g.emplace_back(
            gluNewQuadric, +[]() -> GLUquadric* { return reinterpret_cast<GLUquadric*>(0xabc0); });
        // Returning the deque hands over its storage or builds it in place, so the guards stay
        // where they are and no slot is restored here.
        return g;
    }();
    GL gl = makeGL(std::make_shared<GLHandle>());
};

TEST_F(FakeGL, FailedCallNamesTheErrorTheCallAndEveryArgumentByType) {
    // Never read through: the fake ignores its argument. It shows that pointers are written as
    // lower-case hex without a prefix.
    const GLfloat* somewhere = reinterpret_cast<const GLfloat*>(std::uintptr_t{0x1f2e30});
    struct Case {
        GLenum code;
        std::function<void(const GL&)> call;
        const char* message;
    };
    // The rows fix the text for each kind of argument. Floating-point values get two decimals, cut
    // and not rounded: 0.0567 becomes 0.05. Very large ones switch to an exponent, so 1e10 becomes
    // 1.00e+10, while 1e-10 becomes 0.00. Byte types are written as numbers, not characters, and a
    // null pointer as 0. Flags appear as their decimal sum: 16384 + 256 = 16640 for Clear.
    const Case cases[] = {
        {GL_INVALID_ENUM, [](const GL& g) { g.Enable(GL_TEXTURE_2D); },
         "OpenGL error \"invalid enumerant\" in Enable(3553)"},
        {1286, [](const GL& g) { g.DrawArrays(4, 0, 6); }, "OpenGL error \"code 0x506\" in DrawArrays(4, 0, 6)"},
        {GL_STACK_UNDERFLOW, [](const GL& g) { g.PopMatrix(); }, "OpenGL error \"stack underflow\" in PopMatrix()"},
        {GL_INVALID_VALUE, [](const GL& g) { g.Color4f(0.5f, 1.0f, 0.0567f, -2.0f); },
         "OpenGL error \"code 0x501\" in Color4f(0.50, 1.00, 0.05, -2.00)"},
        {GL_INVALID_VALUE, [](const GL& g) { g.Vertex2fv(nullptr); }, "OpenGL error \"code 0x501\" in Vertex2fv(0)"},
        {GL_INVALID_VALUE, [&](const GL& g) { g.Vertex2fv(somewhere); },
         "OpenGL error \"code 0x501\" in Vertex2fv(1f2e30)"},
        {GL_INVALID_VALUE, [](const GL& g) { g.ColorMask(GL_TRUE, GL_FALSE, 1, 0); },
         "OpenGL error \"code 0x501\" in ColorMask(1, 0, 1, 0)"},
        {GL_INVALID_VALUE, [](const GL& g) { g.Normal3b(-1, 2, -128); },
         "OpenGL error \"code 0x501\" in Normal3b(-1, 2, -128)"},
        {GL_INVALID_VALUE, [](const GL& g) { g.Indexub(255); }, "OpenGL error \"code 0x501\" in Indexub(255)"},
        {GL_INVALID_VALUE, [](const GL& g) { g.LineStipple(-1, 0xFFFF); },
         "OpenGL error \"code 0x501\" in LineStipple(-1, 65535)"},
        {GL_INVALID_VALUE, [](const GL& g) { g.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); },
         "OpenGL error \"code 0x501\" in Clear(16640)"},
        {GL_INVALID_VALUE, [](const GL& g) { g.Rotated(1e10, 0, 0, 1e-10); },
         "OpenGL error \"code 0x501\" in Rotated(1.00e+10, 0.00, 0.00, 0.00)"},
        {GL_INVALID_ENUM,
         [](const GL& g) { g.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr); },
         "OpenGL error \"invalid enumerant\" in TexImage2D(3553, 0, 6408, 64, 32, 0, 6408, 5121, 0)"},
        {GL_INVALID_VALUE, [](const GL& g) { g.gluOrtho2D(0, 640, 480, 0); },
         "OpenGL error \"code 0x501\" in gluOrtho2D(0.00, 640.00, 480.00, 0.00)"},
        {GL_INVALID_VALUE, [](const GL& g) { g.gluQuadricTexture(nullptr, GL_TRUE); },
         "OpenGL error \"code 0x501\" in gluQuadricTexture(0, 1)"},
        {0x10000, [](const GL& g) { g.Enable(GL_BLEND); }, "OpenGL error \"code 0x10000\" in Enable(3042)"},
    };
    for (const Case& c : cases) {
        // One code per case: the check takes it, so nothing is left over for the next row.
        pendingErrors = {c.code};
        EXPECT_EQ(messageOf([&] { c.call(gl); }), c.message);
    }
}

TEST_F(FakeGL, ThrowGLErrorJoinsItsThreeTexts) {
    // The arguments come as name, error text, argument list, but the message puts the error text
    // first. The parentheses belong to the third text; throwGLError adds none.
    EXPECT_EQ(messageOf([] { throwGLError("Begin", "bad", "(7)"); }), "OpenGL error \"bad\" in Begin(7)");
}

TEST_F(FakeGL, ArgumentThatCannotBeFormattedIsWrittenAsError) {
    // The unprintable value sits between two plain ones, to show that the arguments after it are
    // still written. The name passed to checkedGLCall is just text for the message and need not
    // match the entry point.
    auto* entry = +[](GLenum, Unprintable, GLsizei) {};
    pendingErrors = {1286};
    EXPECT_EQ(messageOf([&] { checkedGLCall(gl, "DrawArrays", entry, 4, Unprintable{}, 6); }),
              "OpenGL error \"code 0x506\" in DrawArrays(4, (error), 6)");
}

TEST_F(FakeGL, ResultsPassThroughUnchangedWithOrWithoutTheQuery) {
    // The first round makes the error query and finds nothing; the second skips it. Both have to
    // return the same values.
    for (bool inside : {false, true}) {
        gl.handle->insideBeginEnd = inside;
        EXPECT_EQ(gl.IsEnabled(GL_BLEND), GLboolean{1});
        // The operand of decltype is not evaluated, so this adds no call; it makes sure the
        // wrapper does not turn GLboolean into another type.
        static_assert(std::is_same_v<decltype(gl.IsEnabled(0)), GLboolean>);
        EXPECT_EQ(gl.GenLists(1), 7u);
        EXPECT_STREQ(reinterpret_cast<const char*>(gl.GetString(GL_VERSION)), "v");
        EXPECT_EQ(gl.gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, nullptr), 100901);
        EXPECT_EQ(gl.gluNewQuadric(), reinterpret_cast<GLUquadric*>(0xabc0));
    }
}

TEST_F(FakeGL, InsideBeginEndNoQueryIsMadeAndTheNextCheckedCallReports) {
    // OpenGL does not allow glGetError between glBegin and glEnd, so the wrappers read this flag
    // and skip the query while it is set.
    gl.handle->insideBeginEnd = true;
    pendingErrors = {GL_INVALID_ENUM};
    EXPECT_NO_THROW(gl.Enable(GL_BLEND));
    EXPECT_NO_THROW(gl.Vertex2f(1, 2));
    // No GetError entry: the queued code is still there, waiting for a later query.
    EXPECT_EQ(calls, (std::vector<std::string>{"Enable(3042)", "Vertex2f"}));
    // Another GL value of the same context shares the flag.
    GL copy = gl;
    EXPECT_NO_THROW(copy.Disable(GL_BLEND));
    gl.handle->insideBeginEnd = false;
    // The code queued before Enable(3042) is reported under Disable(2929). The call named in a
    // message is thus the one whose check found the error, not always the one that caused it.
    EXPECT_EQ(messageOf([&] { copy.Disable(GL_DEPTH_TEST); }), "OpenGL error \"invalid enumerant\" in Disable(2929)");
}

TEST_F(FakeGL, ValueWithoutHandleIsChecked) {
    pendingErrors = {GL_INVALID_ENUM};
    // With no handle there is no flag to read, and the call counts as outside a Begin/End pair.
    EXPECT_EQ(messageOf([] { GL().Enable(1); }), "OpenGL error \"invalid enumerant\" in Enable(1)");
}

TEST_F(FakeGL, OneCodePerCheckedCall) {
    pendingErrors = {GL_INVALID_ENUM, GL_STACK_UNDERFLOW};
    EXPECT_EQ(messageOf([&] { gl.Enable(5); }), "OpenGL error \"invalid enumerant\" in Enable(5)");
    // PushMatrix is blamed for the second code because a check takes one code and leaves the rest
    // queued. The third call finds the queue empty.
    EXPECT_EQ(messageOf([&] { gl.PushMatrix(); }), "OpenGL error \"stack underflow\" in PushMatrix()");
    EXPECT_NO_THROW(gl.PushMatrix());
}

TEST_F(FakeGL, LaterGLUFunctionsNeverCallAnUnresolvedSlot) {
    // The cast gives the null pointer a type from which F can be deduced. The guard puts the slot
    // back when the test ends.
    SlotGuard unresolved(gluCheckExtension, static_cast<PFN_gluCheckExtension*>(nullptr));
    EXPECT_EQ(messageOf([&] { gl.gluCheckExtension(nullptr, nullptr); }), "Proc not found: gluCheckExtension");
    // The missing function is found before anything is called, so not even an error query follows.
    EXPECT_TRUE(calls.empty());
}

TEST_F(FakeGL, BeginEndQueriesOnlyAfterEnd) {
    withBeginEnd(gl, GL_LINES, [&] {
        EXPECT_TRUE(gl.handle->insideBeginEnd);
        gl.Vertex2f(0, 0);
        gl.Vertex2f(1, 1);
    });
    // Begin and both vertices run without a query. The flag is cleared before End is checked,
    // which gives the single GetError at the very end.
    EXPECT_EQ(calls, (std::vector<std::string>{"Begin(1)", "Vertex2f", "Vertex2f", "End", "GetError"}));
    EXPECT_FALSE(gl.handle->insideBeginEnd);

    // An error raised anywhere in the bracket is End's.
    calls.clear();
    pendingErrors = {GL_INVALID_ENUM};
    // The mode 0x7777 appears in decimal as 30583 in the call list, but not in the message, since
    // End takes no arguments.
    EXPECT_EQ(messageOf([&] { withBeginEnd(gl, 0x7777, [&] { gl.Vertex2f(0, 0); }); }),
              "OpenGL error \"invalid enumerant\" in End()");
    EXPECT_EQ(calls, (std::vector<std::string>{"Begin(30583)", "Vertex2f", "End", "GetError"}));
    EXPECT_FALSE(gl.handle->insideBeginEnd);
}

TEST_F(FakeGL, BeginEndCleansUpWhenTheBlockThrows) {
    pendingErrors = {GL_INVALID_OPERATION};
    // Two failures meet here: the block's exception and the queued GL error. The block's exception
    // reaches the caller; End is still called and its query still made, but that error does not
    // replace the exception.
    EXPECT_THROW(withBeginEnd(gl, GL_LINE_LOOP, [] { throw std::runtime_error("block"); }), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"Begin(2)", "End", "GetError"}));
    EXPECT_FALSE(gl.handle->insideBeginEnd);
}

TEST_F(FakeGL, BeginEndNeedsAHandle) {
    // Without a handle there is nowhere to keep the flag, so the call is refused before glBegin
    // runs.
    EXPECT_EQ(messageOf([] { withBeginEnd(GL(), GL_LINES, [] {}); }),
              "withBeginEnd needs a GL value that carries a context handle");
    EXPECT_TRUE(calls.empty());
}

TEST_F(FakeGL, PushedMatrixPopsAlsoAfterAThrowAndNotAfterAFailedPush) {
    EXPECT_THROW(withPushedMatrix(gl, [] { throw std::runtime_error("block"); }), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"PushMatrix", "GetError", "PopMatrix", "GetError"}));

    calls.clear();
    // A push that fails has put nothing on the stack. A pop would remove a matrix that belongs to
    // the caller, so neither the block nor PopMatrix may run.
    pendingErrors = {GL_STACK_OVERFLOW};
    bool ran = false;
    EXPECT_EQ(messageOf([&] { withPushedMatrix(gl, [&] { ran = true; }); }),
              "OpenGL error \"code 0x503\" in PushMatrix()");
    EXPECT_FALSE(ran);
    EXPECT_EQ(calls, (std::vector<std::string>{"PushMatrix", "GetError"}));
}

TEST_F(FakeGL, GLStateSwitchesInListOrderAndBackInTheSameOrder) {
    GLStateList list(gl);
    // true means enabled while the block runs, false disabled.
    list.add(GL_BLEND, true).add(GL_DEPTH_TEST, false);
    withGLState(list, [] { record("block"); });
    // Clean-up sets each capability to the opposite of its entry, not to the state it had before.
    // A capability that was already enabled is therefore disabled after the block.
    EXPECT_EQ(calls, (std::vector<std::string>{"Enable(3042)", "GetError", "Disable(2929)", "GetError", "block",
                                               "Disable(3042)", "GetError", "Enable(2929)", "GetError"}));

    calls.clear();
    EXPECT_THROW(withGLState(list, [] { throw std::runtime_error("block"); }), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"Enable(3042)", "GetError", "Disable(2929)", "GetError", "Disable(3042)",
                                               "GetError", "Enable(2929)", "GetError"}));

    calls.clear();
    int runs = 0;
    // An empty list still runs its block, with no GL call around it.
    withGLState(GLStateList(gl), [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(FakeGL, GLStateSetUpFailureStopsBeforeTheBlock) {
    GLStateList list(gl);
    list.add(1, true).add(2, true).add(3, false);
    // The first code answers the query after Enable(1), the second the one after Enable(2).
    // Disable(3) is never reached.
    pendingErrors = {GL_NO_ERROR, GL_INVALID_ENUM};
    bool ran = false;
    EXPECT_EQ(messageOf([&] { withGLState(list, [&] { ran = true; }); }),
              "OpenGL error \"invalid enumerant\" in Enable(2)");
    EXPECT_FALSE(ran);
    // Set-up that fails is not rolled back: no Disable(1) follows, so the first capability stays
    // enabled.
    EXPECT_EQ(calls, (std::vector<std::string>{"Enable(1)", "GetError", "Enable(2)", "GetError"}));

    // An error the block left behind is reported by the first clean-up check.
    calls.clear();
    // Three entries use up three queries during set-up, so the fourth code meets the first
    // clean-up call, Disable(1).
    pendingErrors = {GL_NO_ERROR, GL_NO_ERROR, GL_NO_ERROR, GL_INVALID_ENUM};
    EXPECT_EQ(messageOf([&] { withGLState(list, [] {}); }), "OpenGL error \"invalid enumerant\" in Disable(1)");
}

TEST_F(FakeGL, GLStateListHoldsSixteenEntries) {
    GLStateList list(gl);
    for (GLenum cap = 0; cap < 16; ++cap) list.add(cap, true);
    EXPECT_EQ(list.count, 16);
    // The count is unchanged after the refusal, so the list keeps its sixteen entries and can
    // still be used.
    EXPECT_EQ(messageOf([&] { list.add(16, true); }), "A GL state list holds at most 16 entries");
    EXPECT_EQ(list.count, 16);
}

} // namespace
} // namespace zq::brenn
