#pragma once
// The interface of a top-level window: title, decorations, mouse pointer,
// full screen, screen position, visibility and the message pump. Setters
// return the window itself; go back to the concrete type with dynamic_cast.

#include "zq/numra/core/LinearAlgebra.hpp"

#include <string>

namespace zq::brenn {

class Window {
public:
    virtual ~Window() = default;

    virtual std::string title() const = 0;
    // Stores the title and retitles an existing window.
    virtual Window& setTitle(const std::string& title) = 0;
    // Caption and border on or off, applied at the next create.
    virtual Window& setDecorations(bool on) = 0;
    virtual bool decorations() const = 0;
    virtual Window& showCursor(bool show) = 0;
    // Full screen at the next create.
    virtual Window& setFullscreen(bool on) = 0;
    virtual bool fullscreen() const = 0;
    // Stores the position (screen pixels) and moves an existing window.
    virtual Window& setPosition(zq::numra::core::vec2i position) = 0;
    virtual zq::numra::core::vec2i position() const = 0;
    // Shown and not minimised.
    virtual bool visible() const = 0;
    // Removes and dispatches every pending message of the window.
    virtual Window& update() = 0;
};

} // namespace zq::brenn
