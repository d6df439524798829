/*
 * Ties the widget tree to a native window and its OpenGL context. A top-level window offers its
 * native size to the layout and takes the resulting frame size back. During a render event it
 * lends its GL to the renderer in the first pass, and in the second it flushes, takes the GL back,
 * pumps messages and swaps buffers. A viewport in the tree hooks into that same pass by queuing an
 * application callback with the renderer. The framed variant needs afterConstruction to have run
 * before its frame can be used. initGLWidgets fills the property list and registers the types by
 * name.
 */
#include "zq/wendel/backend/gl/Widgets.hpp"

#include <climits>

#include "zq/brenn/GLConsts.hpp"
#include "zq/wendel/Layout.hpp"
#include "zq/wendel/Misc.hpp"
#include "zq/wendel/WendelException.hpp"
#include "zq/wendel/WidgetFactory.hpp"
#include "zq/wendel/backend/gl/Renderer.hpp"

namespace zq::wendel::backend::gl {
namespace {

using namespace zq::brenn; // the GL constants
using zq::wendel::widgets::WindowFrame;

// The factory lives in a function-local static, so it is constructed on first use, whichever
// caller comes first. An empty std::function stands for the default window.
WindowFactory& windowFactory() {
    static WindowFactory factory;
    return factory;
}

std::unique_ptr<GLWindow> makeWindow() {
    // Tested at each call, so a changed factory affects only windows made later. The first pair of
    // parentheses fetches the factory, the second runs it.
    if (windowFactory()) return windowFactory()();
    return std::make_unique<GLWindow>();
}

// The cast drops the fraction toward zero: (80.9, -0.5) becomes (80, 0).
vec2i truncated(vec2 v) { return vec2i(static_cast<int>(v.x), static_cast<int>(v.y)); }

// A null event.renderer ends in the same exception as a renderer of another type, because
// dynamic_cast gives null for both.
Renderer& glRenderer(const RenderEvent& event, std::string_view who) {
    auto* renderer = dynamic_cast<Renderer*>(event.renderer);
    if (!renderer) throwWendelException("{} draws only through the OpenGL renderer", who);
    return *renderer;
}

} // namespace

void setWindowFactory(WindowFactory factory) { windowFactory() = std::move(factory); }

void resetWindowFactory() { windowFactory() = nullptr; }

// ---- TopLevelWindow ----

TopLevelWindow::TopLevelWindow() {
    layout(std::make_unique<BinLayout>());
    // The frame size must be set before the native window is sized, because width() and height()
    // read it: 80 and 60 at this point.
    overrideSizeForFrame(minSize());
    glWindow_ = makeWindow();
    glWindow_->setTitle("Wendel test");
    glWindow_->setDecorations(false);
    glWindow_->setWidth(width());
    glWindow_->setHeight(height());
    glWindow_->create();
    // Installed after create(), so a resize reported during creation does not reach the widget
    // while it is still being built.
    glWindow_->setResizeHandler([this](std::int32_t w, std::int32_t h) { reshape(w, h); });
    // A virtual call from a constructor runs this class's version; an override in a subclass is
    // not reached here.
    setupGL();
    inputWriter_ = std::make_shared<zq::input::writer::Win32InputWriter>(gui().inputChannel(), false);
    glWindow_->messageHook = [this, writer = inputWriter_](win32::HWND window, win32::UINT message,
                                                           win32::WPARAM wParam, win32::LPARAM lParam,
                                                           win32::LRESULT& result) {
        // A close request must not destroy the window and its context under
        // the GUI: it becomes a request the application reads.
        if (message == win32::WM_CLOSE) {
            // By the time a message arrives construction is normally over, so this virtual call
            // reaches the override of a subclass such as FramedTopLevelWindow.
            onCloseRequest();
            result = 0;
            return false;
        }
        return writer->onMessage(window, message, wParam, lParam, result);
    };
    // Should the window still be destroyed by the system, nothing ends the
    // process behind the application's back; rendering then stops.
    glWindow_->closeHandler = [this] { onCloseRequest(); };
}

TopLevelWindow::~TopLevelWindow() {
    // Messages sent while the window is destroyed must not reach this widget.
    glWindow_->messageHook = nullptr;
    // The handlers capture a plain this. glWindow_ is the first member declared and so the last
    // destroyed, when the other members are already gone; a handler left in place could then touch
    // dead members.
    glWindow_->closeHandler = nullptr;
    glWindow_->setResizeHandler(nullptr);
}

int TopLevelWindow::iterExportedProperties(const std::function<int(const Property&)>& callback) {
    // A non-zero result from the callback ends the iteration, so the window's own properties are
    // visited only if the inherited ones all gave 0.
    if (int result = Group::iterExportedProperties(callback)) return result;
    return iterProperties(properties(), callback);
}

// Reads the native window, not the frame size, so a size changed from outside enters the next
// layout as this widget's wish. handleExpandLayout carries the answer back.
vec2 TopLevelWindow::desiredSize() {
    return vec2(static_cast<float>(glWindow_->width()), static_cast<float>(glWindow_->height()));
}

int TopLevelWindow::width() const { return static_cast<int>(overrideSizeForFrame().x); }

int TopLevelWindow::height() const { return static_cast<int>(overrideSizeForFrame().y); }

void TopLevelWindow::reshape(int width, int height) { traceLine("reshape [{} {}]", width, height); }

void TopLevelWindow::setupGL() {
    traceLine("setupGL");
    // Bottom is the height and top is 0, which puts (0, 0) in the upper left corner. The modelview
    // matrix is left selected, as the drawing code expects to find it.
    glWindow_->use([this](GL gl) {
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.gluOrtho2D(0.0, glWindow_->width(), glWindow_->height(), 0.0);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
    });
}

EventHandling TopLevelWindow::handleExpandLayout(ExpandLayoutEvent& event) {
    const EventHandling result = Group::handleExpandLayout(event);
    // Only the second pass has the final frame size to hand on. Each side is compared first, so an
    // unchanged size causes no call to the native window: a frame of 200.7 x 60.2 on a window of
    // 200 x 60 changes nothing.
    if (!event.firstPass) {
        const int w = width();
        const int h = height();
        if (glWindow_->width() != w) {
            traceLine("Width changed");
            glWindow_->setWidth(w);
        }
        if (glWindow_->height() != h) {
            traceLine("Height changed");
            glWindow_->setHeight(h);
        }
    }
    return result;
}

EventHandling TopLevelWindow::handleRender(RenderEvent& event) {
    Renderer& renderer = glRenderer(event, "TopLevelWindow");
    // A hidden window, or one the system destroyed, has nothing to draw into.
    if (!widgetVisible() || !glWindow_->created()) return EventHandling::Stop;
    // The GL stays lent to the renderer between the two passes, while the children draw. Continue
    // lets the event go on to them.
    if (event.firstPass) {
        renderer.setGL(glWindow_->getGL());
        renderer.setViewportSize(vec2i(width(), height()));
        renderer.gl().Clear(GL_COLOR_BUFFER_BIT);
        Group::handleRender(event);
        return EventHandling::Continue;
    }
    Group::handleRender(event);
    const GL gl = renderer.gl();
    try {
        // The flush comes before the states are switched off, so what it still has to draw finds
        // them as the renderer left them.
        renderer.flush();
        gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.DisableClientState(GL_VERTEX_ARRAY);
        gl.DisableClientState(GL_COLOR_ARRAY);
        gl.Disable(GL_TEXTURE_2D);
        gl.Disable(GL_BLEND);
        gl.Disable(GL_SCISSOR_TEST);
    } catch (...) {
        // The renderer must not keep the window's GL past the pass.
        renderer.clearGL();
        glWindow_->releaseGL();
        throw;
    }
    renderer.clearGL();
    glWindow_->releaseGL();
    // Pumping messages can destroy the window, hence the second look at created() before the swap.
    // The GL has been given back by then, so no handler runs while the renderer holds it.
    glWindow_->update();
    if (glWindow_->created()) glWindow_->swapBuffers();
    return EventHandling::Stop;
}

// The frame must not be null. The window must already be owned by a shared_ptr: called from a
// constructor, weak_from_this() would be empty and the handlers would do nothing.
void TopLevelWindow::setDragHandle(std::shared_ptr<WindowFrame> frame) {
    dragFrame_ = std::move(frame);
    // The handle may outlive this window; it then drags nothing.
    Widget& handle = dragFrame_->handle();
    std::weak_ptr<IWidget> self = weak_from_this();
    const auto window = [self] { return std::dynamic_pointer_cast<TopLevelWindow>(self.lock()); };
    handle.addHandler<MouseButtonEvent>([window](MouseButtonEvent& e) {
        auto w = window();
        return w ? w->handleDragPress(e) : EventHandling::Continue;
    });
    handle.addHandler<MouseMoveEvent>([window](MouseMoveEvent& e) {
        auto w = window();
        return w ? w->handleDragMove(e) : EventHandling::Continue;
    });
}

// While no drag is on, each move records where the window lies relative to the pointer. The press
// only sets dragging_, which freezes the last recorded offset for the moves that follow.
EventHandling TopLevelWindow::handleDragMove(MouseMoveEvent& event) {
    const vec2i pointer = truncated(event.globalPos);
    if (!dragging_) {
        // INT_MIN: the system has not placed the window yet.
        const vec2i position = glWindow_->position();
        // With no known position the previous offset stays, which is (0, 0) at the start.
        if (position.x != INT_MIN && position.y != INT_MIN) dragOffset_ = position - pointer;
        return EventHandling::Continue;
    }
    if (!event.firstPass) return EventHandling::Continue;
    // With the window at (100, 50) and the pointer at (130, 60) the offset is (-30, -10). Moving
    // the pointer to (140, 65) puts the window at (110, 55).
    glWindow_->setPosition(pointer + dragOffset_);
    return EventHandling::Stop;
}

EventHandling TopLevelWindow::handleDragPress(MouseButtonEvent& event) {
    if (event.button() == 1 && event.firstPass) {
        dragging_ = event.down;
        std::weak_ptr<IWidget> self = weak_from_this();
        // The release is awaited globally because the pointer may be off the handle by then. The
        // handler returns true once the window is gone or the drag has ended.
        gui().addGlobalHandler<MouseButtonEvent>([self](MouseButtonEvent& e) {
            auto window = std::dynamic_pointer_cast<TopLevelWindow>(self.lock());
            return !window || window->handleDragRelease(e);
        });
    }
    return EventHandling::Stop;
}

bool TopLevelWindow::handleDragRelease(MouseButtonEvent& event) {
    if (event.down) return false;
    dragging_ = false;
    return true;
}

// The flag stays true once set; nothing in the class lowers it again.
void TopLevelWindow::onCloseRequest() { closeRequested_ = true; }

TopLevelWindow& TopLevelWindow::text(const std::string& title) {
    glWindow_->setTitle(title);
    return *this;
}

std::string TopLevelWindow::text() const { return glWindow_->title(); }

TopLevelWindow& TopLevelWindow::rootPos(vec2i position) {
    glWindow_->setPosition(position);
    return *this;
}

vec2i TopLevelWindow::rootPos() const { return glWindow_->position(); }

TopLevelWindow& TopLevelWindow::showCursor(bool show) {
    // The native window comes first: if that call throws, the remembered value still matches the
    // earlier state.
    glWindow_->showCursor(show);
    showCursor_ = show;
    return *this;
}

// One list shared by all top-level windows, empty until initGLWidgets fills it.
std::vector<Property>& TopLevelWindow::properties() {
    static std::vector<Property> list;
    return list;
}

// ---- FramedTopLevelWindow ----

void FramedTopLevelWindow::afterConstruction() {
    CustomWidgetT<TopLevelWindow>::afterConstruction();
    const auto it = subWidgets_.find("frame");
    // A sub-widget of another type casts to null and so ends in the same error as a missing one.
    if (it != subWidgets_.end()) frame_ = std::dynamic_pointer_cast<WindowFrame>(it->second);
    if (!frame_)
        throwWendelException("The definition of '{}' in the config must export a WindowFrame as \"frame\" "
                             "(frame = sub(...);)",
                             widgetTypeName());
    // The iterator is valid here, since a frame was found through it. frame_ now holds the widget,
    // and getSubWidget still answers to the name.
    subWidgets_.erase(it);
    setDragHandle(frame_);
}

IWidget* FramedTopLevelWindow::getSubWidget(std::string_view name) {
    if (name == "frame") return frame_.get();
    return CustomWidgetT<TopLevelWindow>::getSubWidget(name);
}

Widget& FramedTopLevelWindow::onFrameEnd() {
    const std::string title = frame_->text();
    // The frame's text wins: a title set directly on the window is replaced at the next frame end
    // if it differs. The comparison spares the native call when nothing changed.
    if (title != text()) text(title);
    return CustomWidgetT<TopLevelWindow>::onFrameEnd();
}

void FramedTopLevelWindow::onCloseRequest() {
    CustomWidgetT<TopLevelWindow>::onCloseRequest();
    // Before afterConstruction has found the frame, a close request only sets the flag.
    if (frame_) frame_->requestClose();
}

// ---- GLViewport ----

EventHandling GLViewport::handleRender(RenderEvent& event) {
    if (!widgetVisible()) return EventHandling::Stop;
    if (event.firstPass && renderingHandler_) {
        // With any other renderer the viewport silently draws nothing, where TopLevelWindow would
        // throw.
        if (auto* renderer = dynamic_cast<Renderer*>(event.renderer)) {
            renderer->pushClip();
            // The clip rectangle is given by two corners: offset (10, 20) and size (100, 50) make
            // (10, 20) to (110, 70). The pop after queuing keeps it off whatever is drawn next.
            renderer->intersectClip(makeRect(globalOffset(), globalOffset() + overrideSizeForFrame()));
            std::weak_ptr<IWidget> self = weak_from_this();
            // The queued call may run after the viewport has gone, so it holds only a weak
            // reference and then does nothing.
            renderer->direct([self](GuiRenderer& r) {
                if (auto viewport = std::dynamic_pointer_cast<GLViewport>(self.lock())) viewport->drawDirect(r);
            });
            renderer->popClip();
        }
    }
    return EventHandling::Continue;
}

GLViewport& GLViewport::get(std::string_view name, GuiId index, const CallSite& where) {
    return gui().widget<GLViewport>(name, index, where);
}

GLViewport& GLViewport::renderingHandler(RenderingHandler handler) {
    renderingHandler_ = std::move(handler);
    return *this;
}

// Expects a callback to be set, which handleRender checks before queuing; calling an empty
// std::function throws. The reference cast throws std::bad_cast for another renderer.
void GLViewport::drawDirect(GuiRenderer& renderer) {
    const GL gl = dynamic_cast<Renderer&>(renderer).gl();
    saveGLState(gl);
    try {
        renderingHandler_(truncated(overrideSizeForFrame()), gl);
    } catch (...) {
        restoreGLState(gl);
        throw;
    }
    restoreGLState(gl);
}

// Must be paired with restoreGLState. The callback starts with both matrices at identity and the
// modelview matrix selected, and must leave the matrix and attribute stacks as deep as it found
// them.
void GLViewport::saveGLState(const GL& gl) {
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.PushAttrib(0xFFFFF);
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
    gl.Disable(GL_TEXTURE_2D);
    gl.Disable(GL_BLEND);
    gl.Color3f(1.0f, 1.0f, 1.0f);
}

// Undoes saveGLState in reverse order. Each matrix mode has its own stack, so the mode is selected
// before each pop instead of relying on what the callback left selected.
void GLViewport::restoreGLState(const GL& gl) {
    gl.PopAttrib();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
}

// ---- registration ----

void initGLWidgets() {
    // Assigned, not appended, so a repeated call leaves no duplicates.
    TopLevelWindow::properties() = {
        plainProperty<TopLevelWindow, std::string>(
            "text", [](TopLevelWindow& w) { return w.text(); },
            [](TopLevelWindow& w, const std::string& v) { w.text(v); }),
        plainProperty<TopLevelWindow, vec2i>(
            "rootPos", [](TopLevelWindow& w) { return w.rootPos(); },
            [](TopLevelWindow& w, const vec2i& v) { w.rootPos(v); }),
        plainProperty<TopLevelWindow, bool>(
            "showCursor", [](TopLevelWindow& w) { return w.showCursor(); },
            [](TopLevelWindow& w, const bool& v) { w.showCursor(v); }),
        readOnlyProperty<TopLevelWindow, bool>("closeRequested", [](TopLevelWindow& w) { return w.closeRequested(); }),
    };
    static WidgetRegistration registration;
    registerWidgetOnce(registration, [] {
        registerWidget<TopLevelWindow>("TopLevelWindow");
        registerWidget<FramedTopLevelWindow>("FramedTopLevelWindow");
        registerWidget<GLViewport>("GLViewport");
    });
}

} // namespace zq::wendel::backend::gl
