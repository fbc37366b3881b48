#pragma once

#include <cstdint>
#include <string>

#include "engine/app/player_loop.h"

union SDL_Event;

namespace engine {
class SdlWindow;
}

namespace Quoriel::Application::Overlay {

// The developer overlay over the game's window: the scene tree with each object's components and
// fields, the game-flow and UI machines' states, the settings assets and schemes (edited through
// their edited-value hook, as live editing does), the frame time by phase, the pools and the
// allocations. F1 shows and hides it.
//
// Hidden it costs nothing: no frame of its own, no clock read, no allocation, nothing drawn; the
// only work left is a look at each window event for the key. Its drawing state is made the first
// time it is shown and only then.
class Overlay final : public engine::LoopSystem {
public:
    Overlay() = default;
    // Takes itself out of the window and the loop; its drawing state goes while the window's GL
    // context still exists, so an overlay goes before its window.
    ~Overlay() override;
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // Draws over this window's frames, after the game's render step, and hears its events.
    void Attach(engine::SdlWindow& window);
    // Joins the frame without a window (nothing is drawn; the game sees it as it sees a hidden
    // one).
    void JoinLoop();

    bool Shown() const { return shown_; }
    void SetShown(bool shown);
    void Toggle() { SetShown(!shown_); }
    // How many frames the overlay has drawn.
    long DrawnFrames() const { return drawnFrames_; }

    // Where the allocations of the calling thread are counted, when the program counts them
    // (the executable does); none: the overlay says they are not counted.
    using AllocationCounter = long (*)();
    static void SetAllocationCounter(AllocationCounter counter) { allocationCounter_ = counter; }

    void Render() override;

private:
    bool OnEvent(const SDL_Event& event);
    bool Start();
    void Stop();
    void Draw();
    void DrawFrame();

    engine::SdlWindow* window_ = nullptr;  // the window outlives its overlay
    bool shown_ = false;
    bool started_ = false;
    bool failed_ = false;  // the drawing state could not be made: said once, not tried again
    bool inLoop_ = false;
    long drawnFrames_ = 0;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    // Allocations counted before the game's part of the frame and after the overlay's own.
    long allocationsAfterDraw_ = -1;
    long gameAllocations_ = 0;
    float drawSeconds_ = 0.0f;   // the overlay's own part of the last render step
    std::string font_;           // the font file's bytes, read by the atlas while it lives
    char sceneFilter_[64] = {};  // the names of the scene's objects shown
    static inline AllocationCounter allocationCounter_ = nullptr;
};

}  // namespace Quoriel::Application::Overlay
