#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/app/sdl_window.h"

namespace engine {

// The browser backend (built only for the web): the browser's animation frames drive the frames
// of an SdlWindow opened on a WebGL 2 canvas. There is no loop of our own and no sleep: the page
// calls back once per display frame, and a hidden page gets no frames (and a pause).
class BrowserLoop {
public:
    // What the page's frames do besides playing the game.
    struct Hooks {
        // Runs once, on the frame after the first tap or key press (browsers refuse sound
        // before one).
        std::function<void()> firstGesture;
        // When set, gives the input the frames read from the window's own (e.g. one that plays
        // for the player and passes the window's through).
        std::function<InputSource*(InputSource& window)> input;
        // Above 0, every frame lasts this long whatever the page's pace (a replay), as the
        // desktop window's fixed frame time does.
        float fixedFrameTime = 0.0f;
        // Runs once after the last frame: the game asked to quit (Application::Quit), the quit
        // was delivered, and the page's frames stopped. The page stays as it was drawn.
        std::function<void()> ended;
    };

    // Takes the window and plays frames from now on. In the browser this call does not return:
    // main's stack is left in place and the page keeps calling.
    static void Run(std::unique_ptr<SdlWindow> window, Hooks hooks);

    // Writes the data directory to the browser's persistent storage. Asynchronous: a failure is
    // logged when it is known, and play goes on; writes requested while one runs are merged.
    static void SyncStorage();

    // The canvas's size in device pixels for a canvas shown at `cssWidth` x `cssHeight` CSS
    // pixels on a screen of `ratio` device pixels per CSS pixel: drawing at it is sharp on a
    // phone and never draws more than is shown. At least 1 x 1; a ratio that is not a positive
    // number counts as 1.
    static glm::ivec2 CanvasPixels(double cssWidth, double cssHeight, double ratio) {
        const double r = ratio > 0.0 && ratio < 16.0 ? ratio : 1.0;
        const auto side = [r](double css) {
            const double px = css > 0.0 && css < 1e6 ? std::floor(css * r + 0.5) : 1.0;
            return std::max(1, static_cast<int>(px));
        };
        return {side(cssWidth), side(cssHeight)};
    }

    // A read-only value in the page's status (window.flossStatus()), read when the page asks.
    static void AddStatus(std::string name, std::function<double()> read);
};

}  // namespace engine
