#include "engine/app/sdl_window.h"

#include <SDL.h>

#include <chrono>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/app/application.h"
#include "engine/app/player_loop.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"

namespace engine {

namespace {

SDL_Window* AsWindow(void* w) {
    return static_cast<SDL_Window*>(w);
}

// A software GL driver frees the large blocks of a frame at its end and takes them again in the
// next; glibc hands such blocks back to the system at once (a trim, or an unmap of an mmapped
// block) and the next frame pays for fresh zeroed pages. Keeping them costs no more memory than
// a frame's peak and saves milliseconds a frame on llvmpipe.
void KeepFrameMemory() {
#ifdef __GLIBC__
    // Free memory at the top of the heap goes back to the system only beyond 256 MiB, and requests
    // below 32 MiB are served from the heap instead of a mapping of their own.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options, std::string* error) {
    auto fail = [&](std::string why) {
        if (error != nullptr) {
            *error = std::move(why);
        }
        return nullptr;
    };
    KeepFrameMemory();
    // Touches arrive as touches only: no mouse events made up from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return fail(std::string("the video system cannot start: ") + SDL_GetError());
    }
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
    // The browser's WebGL 2 and Android's GL are GLES 3.0 and nothing else.
    const bool gles = true;
#else
    const bool gles = options.gles;
#endif
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (options.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, flags);
    if (window == nullptr) {
        std::string why = std::string("the window cannot open: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(why);
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        std::string why =
            std::string(gles ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 core context: ") +
            SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(why);
    }
    SDL_GL_MakeCurrent(window, context);
#ifndef __EMSCRIPTEN__
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);  // in the browser, animation frames pace
#endif

    std::unique_ptr<SdlWindow> self(new SdlWindow());
    self->window_ = window;
    self->context_ = context;
    self->vsync_ = options.vsync;
    self->swapWaits_ = options.vsync;
    self->gles_ = gles;
    self->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    self->UpdateSize();

    std::string backendError;
    std::unique_ptr<RenderBackend> backend = CreateGlBackend(&backendError);
    if (!backend) {
        return fail("the renderer cannot start: " + backendError);  // the destructor closes up
    }
    RenderSystem::SetBackend(std::move(backend));
    self->UpdateSize();
    Log::Info("Window: {} x {} ({} video driver, {})", self->drawableWidth_, self->drawableHeight_,
              self->driver_, GlContextVersion());
    return self;
}

SdlWindow::~SdlWindow() {
    // The GL backend frees its objects, so it goes while the context is still current.
    if (RenderSystem::HasGpu()) {
        RenderSystem::SetBackend(nullptr);
    }
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(AsWindow(window_));
    }
    // Balances the SDL_InitSubSystem in Open. SDL counts these calls, so a subsystem that
    // something else also started stays up.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::UpdateSize() {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(AsWindow(window_), &drawableWidth_, &drawableHeight_);
    SDL_GetWindowSize(AsWindow(window_), &w, &h);
    // If either drawable side is not positive, both are replaced by the window size, which makes
    // the scale 1.
    if (drawableWidth_ <= 0 || drawableHeight_ <= 0) {
        drawableWidth_ = w;
        drawableHeight_ = h;
    }
    // Mouse positions come in window units; the screen is in drawable pixels.
    pixelScaleX_ = w > 0 ? static_cast<float>(drawableWidth_) / static_cast<float>(w) : 1.0f;
    // A window of 800 x 600 units with a 1600 x 1200 drawable gives a scale of 2 on both axes. A
    // zero side gives 1 instead of a division by zero.
    pixelScaleY_ = h > 0 ? static_cast<float>(drawableHeight_) / static_cast<float>(h) : 1.0f;
    Screen::SetSize(drawableWidth_, drawableHeight_);
    RenderSystem::Backend().SetWindowSize(drawableWidth_, drawableHeight_);
}

bool SdlWindow::PumpEvents() {
    bool quit = false;
    SDL_Event e;
    const auto height = static_cast<float>(drawableHeight_);
    auto mouse = [&](float x, float y) {
        // Screen pixels have their origin at the bottom left.
        return glm::vec2(x * pixelScaleX_, height - y * pixelScaleY_);
    };
    auto push = [&](InputEvent::Kind kind, glm::vec2 position, int touch, int key = 0) {
        InputEvent ev;
        ev.kind = kind;
        ev.position = position;
        ev.touchId = touch;
        ev.key = key;
        pending_.push_back(ev);
    };
    while (SDL_PollEvent(&e) != 0) {
        if (eventFilter && e.type != SDL_QUIT && eventFilter(e)) {
            continue;
        }
        switch (e.type) {
            case SDL_QUIT:
                quit = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    push(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown
                                                       : InputEvent::Kind::PointerUp,
                         mouse(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), 0);
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) {
                    push(InputEvent::Kind::PointerMove,
                         mouse(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), 0);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // Finger ids are the platform's; the mouse is touch 0, fingers count from 1.
                const glm::vec2 p(e.tfinger.x * static_cast<float>(drawableWidth_),
                                  height - e.tfinger.y * height);
                const int id = static_cast<int>(e.tfinger.fingerId % 1000000) + 1;
                const auto kind = e.type == SDL_FINGERDOWN ? InputEvent::Kind::PointerDown
                                  : e.type == SDL_FINGERUP ? InputEvent::Kind::PointerUp
                                                           : InputEvent::Kind::PointerMove;
                push(kind, p, id);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat != 0) {
                    break;
                }
                int key = 0;
                switch (e.key.keysym.sym) {
                    case SDLK_SPACE:
                        key = static_cast<int>(Key::Space);
                        break;
                    case SDLK_ESCAPE:
                        key = static_cast<int>(Key::Escape);
                        break;
                    case SDLK_AC_BACK:
                        key = static_cast<int>(Key::Back);
                        break;
                    default:
                        break;
                }
                if (key != 0) {
                    push(
                        e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp,
                        glm::vec2(0.0f), 0, key);
                }
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focusLost_ = false;
                        PlayerLoop::NotifyFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        focusLost_ = true;
                        PlayerLoop::NotifyFocus(false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        hidden_ = true;
                        PlayerLoop::NotifyPause(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        hidden_ = false;
                        PlayerLoop::NotifyPause(false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        UpdateSize();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                hidden_ = true;
                PlayerLoop::NotifyPause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                hidden_ = false;
                PlayerLoop::NotifyPause(false);
                break;
            default:
                break;
        }
    }
    return !quit;
}

// Appends to `out` without clearing it. Events pumped while no frame ran are still in pending_ and
// arrive together here.
void SdlWindow::Poll(long /*frame*/, std::vector<InputEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

void SdlWindow::SetSwapWait(bool wait) {
#ifndef __EMSCRIPTEN__
    wait = wait && vsync_;
    if (wait != swapWaits_) {
        swapWaits_ = wait;
        SDL_GL_SetSwapInterval(wait ? 1 : 0);
    }
#else
    (void)wait;  // in the browser, animation frames pace
#endif
}

void SdlWindow::Present() {
    SDL_GL_SwapWindow(AsWindow(window_));
}

long SdlWindow::Run(long frames, float fixedFrameTime,
                    const std::function<bool(long)>& afterFrame) {
    using Clock = std::chrono::steady_clock;
    // While loading, a frame is shown at most this often; the ones between run undrawn.
    constexpr auto kLoadingShowInterval = std::chrono::milliseconds(8);
    PlayerLoop::SetInputSource(input_ != nullptr ? input_ : this);
    long done = 0;
    Clock::time_point last = Clock::now();
    Clock::time_point next = last;
    Clock::time_point shown = last;
    while ((frames < 0 || done < frames) && !Application::IsQuitRequested()) {
        if (!PumpEvents()) {
            PlayerLoop::NotifyQuit();
            Application::Quit();
            break;
        }
        // In the background the game stands still: no frame runs, and the time spent away
        // does not reach the next one. Closing the window still ends the run. A window that
        // opens without the focus still shows its first frame (the preloader) first: a start
        // behind another window would otherwise show nothing at all.
        if (hidden_ || (focusLost_ && done > 0)) {
            SDL_WaitEventTimeout(nullptr, 100);
            last = Clock::now();
            next = last;
            continue;
        }
        const Clock::time_point now = Clock::now();
        float dt = fixedFrameTime;
        if (dt <= 0.0f) {
            dt = std::chrono::duration<float>(now - last).count();
            if (done == 0 || dt <= 0.0f) {
                dt = 1.0f / 60.0f;
            }
        }
        last = now;
        // A start-up's frames hold almost no work: in real time they run back to back, and only
        // some are drawn and shown, without waiting for the display. Fixed-time runs (the
        // screenshots) draw every frame as before.
        const bool loading = fixedFrameTime <= 0.0f && Application::IsLoading();
        SetSwapWait(!loading);
        const bool show = !loading || done == 0 || now - shown >= kLoadingShowInterval;
        PlayerLoop::Tick(dt, show);
        ++done;
        bool more = true;
        if (show) {
            more = !afterFrame || afterFrame(static_cast<long>(Time::FrameCount()));
            Present();
            shown = now;
            if (done == 1 && onFirstFrameShown) {
                onFirstFrameShown();
            }
        }
        // The last frame does not wait for a next one.
        if (!more || (frames >= 0 && done >= frames)) {
            break;
        }
        // Frame pacing: vsync does most of it; a target frame rate caps it further.
        const int fps = Application::TargetFrameRate();
        if (loading) {
            next = Clock::now();
        } else if (fixedFrameTime <= 0.0f && fps > 0) {
            next += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / fps));
            const Clock::time_point after = Clock::now();
            if (next > after) {
                std::this_thread::sleep_until(next);
            } else {
                next = after;  // late: do not try to catch up
            }
        }
    }
    SetSwapWait(true);
    PlayerLoop::SetInputSource(nullptr);
    return done;
}

}  // namespace engine
