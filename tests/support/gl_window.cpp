/*
 * Opens one hidden window on the first call and keeps the outcome in function statics, so later
 * calls get the same window or the same failure without a second attempt. Each call then checks
 * that outcome in order: a wrong kind of context fails the running test, a missing window returns
 * null with the reason, and a size other than the drawable's is refused. The environment variable
 * read by GlesRun decides both which context is asked for and whether the one received is checked.
 */
#include "support/gl_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/render/gl_backend.h"

namespace engine::testing {

// Only the first character is compared; an unset or empty variable means desktop GL.
bool GlesRun() {
    const char* gles = std::getenv("FLOSS_TEST_GLES");
    return gles != nullptr && *gles == '1';
}

SdlWindow* GlWindow(int width, int height, std::string* why) {
    static bool opened = false;
    static SdlWindow* window = nullptr;  // never closed, see the header
    static std::string failure;
    static bool wrongContext = false;
    if (!opened) {
        opened = true;
        // Both variables must be set before the window is opened, since the libraries read them
        // while starting. The final 0 keeps a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "2", 0);
        WindowOptions options;
        options.width = width;
        options.height = height;
        options.visible = false;
        options.vsync = false;
        options.gles = GlesRun();
        window = SdlWindow::Open(options, &failure).release();
        if (window == nullptr) {
            failure = "no GL context: " + failure;
        } else if (GlesRun() && GlContextVersion().rfind("OpenGL ES ", 0) != 0) {
            failure = "a GLES run drew through " + GlContextVersion();
            wrongContext = true;
            window = nullptr;  // left open, as a good one would be
        }
    }
    // Outside the block above, so every test that asks for the window fails, not just the one that
    // opened it.
    if (wrongContext) {
        ADD_FAILURE() << failure;
    }
    if (window == nullptr) {
        *why = failure;
        return nullptr;
    }
    if (window->DrawableWidth() != width || window->DrawableHeight() != height) {
        *why = "this process's window is " + std::to_string(window->DrawableWidth()) + "x" +
               std::to_string(window->DrawableHeight()) + "; run each size on its own";
        return nullptr;
    }
    return window;
}

}  // namespace engine::testing
