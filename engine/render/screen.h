#pragma once

namespace engine {

// The size of what the game draws into, in pixels: the window's drawable area, or the fixed
// size of a run without a window (portrait 540 x 960 unless set). Backends set it; game code and
// cameras read it, so layout is the same with and without a GPU.
class Screen {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    static int Width() { return width_; }
    static int Height() { return height_; }
    static void SetSize(int width, int height) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
    }
    // Dots per inch of the display (a phone-like default without one).
    static float Dpi() { return dpi_; }
    static void SetDpi(float dpi) { dpi_ = dpi; }

private:
    static inline int width_ = kDefaultWidth;
    static inline int height_ = kDefaultHeight;
    static inline float dpi_ = 160.0f;
};

}  // namespace engine
