#include "engine/app/browser_loop.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/player_loop.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace engine {

namespace {

struct Loop {
    std::unique_ptr<SdlWindow> window;
    BrowserLoop::Hooks hooks;
    bool gestured = false;
    double lastMs = 0.0;
    // What the page's status shows of the input layer: presses seen, the current and the longest
    // hold, in frames.
    long presses = 0;
    long holdFrames = 0;
    long longestHold = 0;
    bool hidden = false;
    double frameMs = 0.0;  // the game's own work per frame (a running mean), not the page's pace
    long syncs = 0;
    long syncFailures = 0;
    std::vector<std::pair<std::string, std::function<double()>>> status;
    std::string statusText;
};

Loop& L() {
    static Loop loop;
    return loop;
}

// The page lays the canvas out (it fills the page); its drawing buffer follows the shown size
// at the device's pixel ratio, checked every frame since a turned phone or a zoom resizes it
// without an event SDL passes on.
void FitCanvas(SdlWindow& window) {
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) !=
        EMSCRIPTEN_RESULT_SUCCESS) {
        return;
    }
    const glm::ivec2 want =
        BrowserLoop::CanvasPixels(cssWidth, cssHeight, emscripten_get_device_pixel_ratio());
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    if (want.x != width || want.y != height) {
        emscripten_set_canvas_element_size("#canvas", want.x, want.y);
        window.RefreshSize();
    }
}

void Frame(void* /*unused*/) {
    Loop& l = L();
    l.window->PumpEvents();  // the page cannot be closed from inside: no quit to act on
    FitCanvas(*l.window);
    const double now = emscripten_get_now();
    float dt = l.hooks.fixedFrameTime;
    if (dt <= 0.0f) {
        dt = static_cast<float>((now - l.lastMs) / 1000.0);
        if (l.lastMs <= 0.0 || dt <= 0.0f) {
            dt = 1.0f / 60.0f;
        }
    }
    l.lastMs = now;
    PlayerLoop::Tick(dt);
    l.window->Present();
    const double spent = emscripten_get_now() - now;
    l.frameMs = l.frameMs <= 0.0 ? spent : l.frameMs + (spent - l.frameMs) * 0.05;

    const PointerState& pointer = Input::Pointer();
    if (pointer.pressed) {
        ++l.presses;
        l.holdFrames = 0;
    }
    if (pointer.held) {
        ++l.holdFrames;
        l.longestHold = std::max(l.longestHold, l.holdFrames);
    }
    if (!l.gestured && (pointer.pressed || Input::GetKeyDown(Key::Space))) {
        l.gestured = true;
        if (l.hooks.firstGesture) {
            l.hooks.firstGesture();
        }
    }
    // A page cannot close itself: a quit ends the frames, through the same notice a window's
    // end gives, and the last frame stays on the canvas.
    if (Application::IsQuitRequested()) {
        PlayerLoop::NotifyQuit();
        emscripten_cancel_main_loop();
        Log::Info("Browser: the game quit; no more frames");
        if (l.hooks.ended) {
            l.hooks.ended();
        }
    }
}

EM_BOOL OnVisibility(int /*type*/, const EmscriptenVisibilityChangeEvent* e, void* /*unused*/) {
    Loop& l = L();
    const bool hidden = e->hidden != 0;
    if (hidden != l.hidden) {
        l.hidden = hidden;
        PlayerLoop::NotifyPause(hidden);
    }
    return EM_FALSE;
}

// The page's script (app/web/pre.js) queues the write and reports back to floss_storage_synced.
EM_JS(void, floss_sync_storage, (), { Module.flossSync(); });

}  // namespace

void BrowserLoop::Run(std::unique_ptr<SdlWindow> window, Hooks hooks) {
    Loop& l = L();
    l.window = std::move(window);
    l.hooks = std::move(hooks);
    PlayerLoop::SetInputSource(l.hooks.input ? l.hooks.input(*l.window) : l.window.get());
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
    Log::Info("Browser: frames from the page's animation frames");
    // 0 frames per second: the browser's animation frames set the pace.
    emscripten_set_main_loop_arg(&Frame, nullptr, 0, 1);
}

void BrowserLoop::SyncStorage() {
    floss_sync_storage();
}

void BrowserLoop::AddStatus(std::string name, std::function<double()> read) {
    L().status.emplace_back(std::move(name), std::move(read));
}

}  // namespace engine

extern "C" {

EMSCRIPTEN_KEEPALIVE void floss_storage_synced(int ok, const char* why) {
    engine::Loop& l = engine::L();
    if (ok != 0) {
        ++l.syncs;
    } else {
        ++l.syncFailures;
        engine::Log::Warning(
            "The saved data could not be written to the browser's storage ({}); "
            "play goes on, the next save tries again",
            why != nullptr ? why : "no reason given");
    }
}

// The page's read-only view of the game: a JSON object of numbers.
EMSCRIPTEN_KEEPALIVE const char* floss_status() {
    engine::Loop& l = engine::L();
    std::string& out = l.statusText;
    auto field = [&out](const std::string& name, double value) {
        out += out.size() > 1 ? ",\"" : "\"";
        out += name;
        out += "\":";
        // Numbers only, written the same under every locale; anything not finite reads as null.
        if (std::isfinite(value)) {
            fmt::format_to(std::back_inserter(out), "{:.6g}", value);
        } else {
            out += "null";
        }
    };
    out = "{";
    field("frames", static_cast<double>(engine::Time::FrameCount()));
    field("presses", static_cast<double>(l.presses));
    field("holdFrames", static_cast<double>(l.holdFrames));
    field("longestHoldFrames", static_cast<double>(l.longestHold));
    field("frameMs", l.frameMs);
    field("held", engine::Input::Pointer().held ? 1.0 : 0.0);
    field("gesture", l.gestured ? 1.0 : 0.0);
    field("storageSyncs", static_cast<double>(l.syncs));
    field("storageFailures", static_cast<double>(l.syncFailures));
    for (const auto& [name, read] : l.status) {
        field(name, read ? read() : 0.0);
    }
    out += "}";
    return out.c_str();
}
}
