#pragma once
// The widgets that connect the GUI to the operating system and to raw
// OpenGL: TopLevelWindow owns one native window with its OpenGL context,
// feeds its messages into the GUI's input channel, follows its own layout
// size and runs the render pass; FramedTopLevelWindow takes its content and
// its window frame (title bar, drag handle, title) from its config
// definition; GLViewport calls an application's OpenGL callback at its place
// in the drawing order, inside saved OpenGL state.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zq/brenn/backend/Native.hpp"
#include "zq/input/Writer.hpp"
#include "zq/wendel/CustomWidget.hpp"
#include "zq/wendel/widgets/Group.hpp"
#include "zq/wendel/widgets/WindowFrame.hpp"

namespace zq::wendel::backend::gl {

using zq::brenn::GL;
using zq::brenn::backend::GLWindow;
using vec2i = zq::numra::core::vec2i;

// Makes the native window of a new top-level window (a GLWindow unless
// replaced; unit tests install a fake).
using WindowFactory = std::function<std::unique_ptr<GLWindow>()>;
void setWindowFactory(WindowFactory factory);
// Back to making real GLWindows.
void resetWindowFactory();

class TopLevelWindow : public zq::wendel::widgets::Group {
public:
    // Opens the window at once: 80 x 60 pixels, titled "Wendel test",
    // without system decorations, its messages written as input records
    // into the GUI context's input channel.
    TopLevelWindow();
    ~TopLevelWindow() override;

    std::string widgetTypeName() const override { return "TopLevelWindow"; }
    std::string fullClassName() const override { return "zq.wendel.backend.gl.Widgets.TopLevelWindow"; }
    int iterExportedProperties(const std::function<int(const Property&)>& callback) override;
    vec2 minSize() override { return vec2(80.0f, 60.0f); }
    // The window's current client size.
    vec2 desiredSize() override;
    // After the children: the window takes the frame size, cut toward zero.
    EventHandling handleExpandLayout(ExpandLayoutEvent& event) override;
    // Needs the OpenGL renderer. Before the children: lends it the
    // window's GL and clears; after them: flushes, resets the GL state,
    // pumps the window's messages and swaps the buffers.
    EventHandling handleRender(RenderEvent& event) override;

    // The frame size cut toward zero.
    virtual int width() const;
    virtual int height() const;
    // The window's resize callback: a trace line only.
    virtual void reshape(int width, int height);
    // A pixel projection with y growing downwards.
    virtual void setupGL();
    // Installs the drag handlers on the frame's handle.
    virtual void setDragHandle(std::shared_ptr<zq::wendel::widgets::WindowFrame> frame);
    virtual bool handleDragRelease(MouseButtonEvent& event);
    virtual EventHandling handleDragPress(MouseButtonEvent& event);
    virtual EventHandling handleDragMove(MouseMoveEvent& event);
    // The window system asked to close the window (its close button,
    // Alt+F4): the window stays open and "closeRequested" reads true, so
    // the application can end its run cleanly.
    virtual void onCloseRequest();

    virtual TopLevelWindow& text(const std::string& title);
    virtual std::string text() const;
    virtual TopLevelWindow& rootPos(vec2i position);
    virtual vec2i rootPos() const;
    virtual TopLevelWindow& showCursor(bool show);
    virtual bool showCursor() const { return showCursor_; }
    bool closeRequested() const { return closeRequested_; }
    bool dragging() const { return dragging_; }

    GLWindow& window() const { return *glWindow_; }

    static std::vector<Property>& properties();

private:
    std::unique_ptr<GLWindow> glWindow_;
    std::shared_ptr<zq::input::writer::Win32InputWriter> inputWriter_;
    bool showCursor_ = true;
    std::shared_ptr<zq::wendel::widgets::WindowFrame> dragFrame_;
    bool dragging_ = false;
    vec2i dragOffset_{0, 0};
    bool closeRequested_ = false;
};

class FramedTopLevelWindow : public CustomWidgetT<TopLevelWindow> {
public:
    std::string widgetTypeName() const override { return "FramedTopLevelWindow"; }
    std::string fullClassName() const override { return "zq.wendel.backend.gl.Widgets.FramedTopLevelWindow"; }
    // Builds the definition, then takes its "frame" (a WindowFrame; anything
    // else throws WendelException) out of the named sub-widgets and makes it
    // the drag handle.
    void afterConstruction() override;
    // "frame" is the frame; other names as for every custom widget.
    IWidget* getSubWidget(std::string_view name) override;
    // Copies the frame's "text" into the window title when they differ.
    Widget& onFrameEnd() override;
    // Also reported by the frame's "closeClicked".
    void onCloseRequest() override;

    virtual zq::wendel::widgets::WindowFrame& frame() const { return *frame_; }

private:
    std::shared_ptr<zq::wendel::widgets::WindowFrame> frame_;
};

class GLViewport : public Widget {
public:
    // (size in whole pixels, the GL to draw with).
    using RenderingHandler = std::function<void(vec2i size, GL gl)>;

    std::string widgetTypeName() const override { return "GLViewport"; }
    std::string fullClassName() const override { return "zq.wendel.backend.gl.Widgets.GLViewport"; }
    // With a callback and the OpenGL renderer: queues drawDirect, clipped to
    // the viewport's rectangle. Draws nothing of its own.
    EventHandling handleRender(RenderEvent& event) override;

    // The immediate-mode call: the viewport of this call site and index, or
    // of the config entry `name`.
    static GLViewport& get(std::string_view name, GuiId index = -1, const CallSite& where = CallSite::current());

    virtual GLViewport& renderingHandler(RenderingHandler handler);
    // Calls the callback with the frame size cut toward zero inside
    // saveGLState / restoreGLState; the state is restored also when the
    // callback throws, and the exception passes on.
    virtual void drawDirect(GuiRenderer& renderer);
    virtual void saveGLState(const GL& gl);
    virtual void restoreGLState(const GL& gl);

private:
    RenderingHandler renderingHandler_;
};

// Registers the properties and the three widget types.
void initGLWidgets();

} // namespace zq::wendel::backend::gl
