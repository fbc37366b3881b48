/*
 * Wraps three SDL desktop services behind the same pattern: do nothing without the video
 * subsystem, log SDL's reason on failure and return whether the call worked.
 */
#include "engine/app/desktop_shell.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

bool DesktopShell::IsAvailable() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

bool DesktopShell::ShowMessageBox(const std::string& title, const std::string& message) {
    if (!IsAvailable()) {
        return false;
    }
    // The box is attached to the window whose GL context is current on this thread; with none the
    // parent is null, which SDL accepts.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(),
                                 SDL_GL_GetCurrentWindow()) != 0) {
        Log::Error("Cannot show the message box '{}': {}", title, SDL_GetError());
        return false;
    }
    return true;
}

bool DesktopShell::OpenUrl(const std::string& url) {
    if (!IsAvailable()) {
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Error("Cannot open {}: {}", url, SDL_GetError());
        return false;
    }
    return true;
}

bool DesktopShell::SetClipboardText(const std::string& text) {
    if (!IsAvailable()) {
        return false;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Error("Cannot set the clipboard: {}", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
