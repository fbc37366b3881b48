#include "engine/assets/json.h"

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {

bool Json::Parse(std::string_view text, nlohmann::ordered_json& out, const ReadOptions& options) {
    try {
        out = nlohmann::ordered_json::parse(text);
        return true;
    } catch (const nlohmann::ordered_json::exception& e) {
        // Parse errors, and numbers too large for a double (1e400), which the library reports
        // as out of range.
        const std::string message = fmt::format("{}{}not valid JSON: {}", options.source,
                                                options.source.empty() ? "" : ": ", e.what());
        if (options.strict) {
            throw DataError(message);
        }
        Log::Error("{}", message);
        return false;
    }
}

}  // namespace engine
