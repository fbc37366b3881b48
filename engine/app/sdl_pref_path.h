#pragma once

#include <string>

namespace engine {

// SDL's preference path for this application, without its trailing '/': on Android the app's
// own internal storage. Empty with `error` set when SDL cannot give one. Android only.
std::string SdlPrefPath(const std::string& organisation, const std::string& application,
                        std::string& error);

}  // namespace engine
