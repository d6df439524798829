#pragma once
// An OpenGL context without any display, for tests that draw through real
// Mesa: EGL on the surfaceless platform with a pbuffer of the given size,
// desktop OpenGL (compatibility profile, so OpenGL 1.1 immediate mode works).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zq::test {

class HeadlessGL {
public:
    // Creates the context and makes it current; throws std::runtime_error
    // naming the EGL step that failed.
    HeadlessGL(int width, int height);
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    void makeCurrent();
    int width() const { return width_; }
    int height() const { return height_; }

    // The colour buffer as RGBA bytes, rows from the bottom (OpenGL's order).
    std::vector<std::uint8_t> readPixels() const;
    // One pixel, (0, 0) at the bottom left.
    std::array<std::uint8_t, 4> pixel(int x, int y) const;

private:
    struct State;
    std::unique_ptr<State> state_;
    int width_;
    int height_;
};

} // namespace zq::test
