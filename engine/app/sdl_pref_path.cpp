// Built for Android only, where the application's files live in its own storage.
#ifdef __ANDROID__

#include "engine/app/sdl_pref_path.h"

#include <SDL.h>

namespace engine {

std::string SdlPrefPath(const std::string& organisation, const std::string& application,
                        std::string& error) {
    char* given = SDL_GetPrefPath(organisation.c_str(), application.c_str());
    if (given == nullptr) {
        error = SDL_GetError();
        return {};
    }
    std::string path = given;
    SDL_free(given);
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace engine

#endif  // __ANDROID__
