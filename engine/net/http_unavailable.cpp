// The browser build has no curl: requests are refused at once, so the callers' own failure paths
// run (an exception report that cannot be filed is logged, the game plays on).

#include <string_view>

#include "engine/core/cut_text.h"
#include "engine/core/log.h"
#include "engine/net/http.h"

namespace engine {

bool Http::IsValidUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.substr(0, scheme.size()) != scheme) {
        return false;
    }
    const std::string_view rest = url.substr(scheme.size());
    return !rest.empty() && rest.front() != '/' && rest.front() != ':';
}

HttpRequestId Http::Send(std::string_view, std::string_view url, const HttpOptions&, Completion) {
    static bool told = false;
    if (!told) {
        told = true;
        Log::Warning("HTTPS requests are not available in this build; {} is not sent",
                     CutText(url, 200));
    }
    return {};
}

void Http::Cancel(HttpRequestId) {}

void Http::CancelAll() {}

size_t Http::InFlight() {
    return 0;
}

void Http::Poll() {}

}  // namespace engine
