#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"

union SDL_Event;

namespace engine {

struct WindowOptions {
    std::string title = "Floss Run";
    int width = 540;  // portrait by default
    int height = 960;
    bool visible = true;
    bool resizable = true;
    bool vsync = true;
    // An OpenGL ES 3.0 context instead of OpenGL 3.3 core, as Android and the browser have;
    // there it is always so.
    bool gles = false;
};

// The desktop window: an SDL window with a GL 3.3 core (or GLES 3.0) context, the GL renderer
// installed on it, and the input source of the player loop (mouse and touch as the pointer, the
// space bar, escape and back as keys). Window events become the loop's focus, pause and quit
// notifications; a resize changes the screen size. With SDL_VIDEODRIVER=offscreen the same code
// draws without a display (screenshots, tests). SDL itself stays inside the source file.
class SdlWindow final : public InputSource {
public:
    // Opens the window and installs the GL backend; null (and `error` says why) when either
    // cannot be had.
    static std::unique_ptr<SdlWindow> Open(const WindowOptions& options, std::string* error);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Plays frames until the application quits or `frames` have run (negative: no limit); while
    // the window is suspended (see IsSuspended) it waits for events instead.
    // Real time, paced to Application::TargetFrameRate() (and vsync); with `fixedFrameTime` > 0
    // every frame lasts that long instead, as in a headless run. While Application::IsLoading()
    // real-time frames run unpaced and one is drawn and shown every few milliseconds.
    // `afterFrame` is called with the frame's number once it is drawn, before it is shown (so
    // the screen can be read back); returning false stops. Returns the frames run.
    long Run(long frames, float fixedFrameTime = 0.0f,
             const std::function<bool(long)>& afterFrame = {});
    // What Run reads the frames' input from (the window itself when null); a source that wraps
    // the window (a script, an autopilot) is set here once, before Run.
    void SetInput(InputSource* input) { input_ = input; }
    // Called once, right after the first frame is shown: what can wait until the player sees
    // something (the sound device, say) starts here.
    std::function<void()> onFirstFrameShown;
    // Sees each of the window's events before the window does; true keeps it from the game (a
    // developer tool over the game taking a key, or the mouse while it points at the tool).
    std::function<bool(const SDL_Event&)> eventFilter;

    // Handles pending window events; false when they include a request to close the window.
    bool PumpEvents();
    // True from a lost focus or a minimised window until it comes back: Run plays no frames
    // meanwhile, except its first one for a lost focus.
    bool IsSuspended() const { return focusLost_ || hidden_; }
    void Poll(long frame, std::vector<InputEvent>& out) override;
    // Shows the frame the renderer drew.
    void Present();

    // Reads the drawable size again after something outside SDL resized it (the browser page's
    // canvas).
    void RefreshSize() { UpdateSize(); }
    int DrawableWidth() const { return drawableWidth_; }
    int DrawableHeight() const { return drawableHeight_; }
    // "x11", "wayland", "offscreen"...
    const std::string& VideoDriver() const { return driver_; }
    // The SDL_Window and its SDL_GLContext, for what draws into the same window.
    void* NativeWindow() const { return window_; }
    void* NativeContext() const { return context_; }
    bool IsGles() const { return gles_; }

private:
    SdlWindow() = default;
    void UpdateSize();
    // Whether a swap waits for the display (only ever when the window was opened with vsync).
    void SetSwapWait(bool wait);

    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    std::string driver_;
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
    float pixelScaleX_ = 1.0f;
    float pixelScaleY_ = 1.0f;
    std::vector<InputEvent> pending_;
    InputSource* input_ = nullptr;
    bool focusLost_ = false;
    bool hidden_ = false;
    bool vsync_ = true;
    bool swapWaits_ = true;
    bool gles_ = false;
};

}  // namespace engine
