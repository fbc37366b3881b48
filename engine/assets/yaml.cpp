/*
 * Turns YAML text into a node tree and back, and writes a data asset as its type name beside its
 * fields. A syntax error is logged and gives false, or is thrown as DataError in strict reading.
 */
#include "engine/assets/yaml.h"

#include <fmt/format.h>

#include "engine/assets/asset.h"
#include "engine/core/log.h"

namespace engine {

YAML::Node Yaml::WriteDataAsset(DataAsset& asset) {
    YAML::Node node(YAML::NodeType::Map);
    node["type"] = asset.GetType().FullName();
    node["fields"] = Write(asset);
    return node;
}

bool Yaml::Parse(std::string_view text, YAML::Node& out, const ReadOptions& options) {
    try {
        out = YAML::Load(std::string(text));
        return true;
    } catch (const YAML::Exception& e) {
        // The parser's marks count from 0, so one is added to both for people.
        const std::string message = fmt::format("{}{}not valid YAML: {} (line {}, column {})",
                                                options.source, options.source.empty() ? "" : ": ",
                                                e.msg, e.mark.line + 1, e.mark.column + 1);
        if (options.strict) {
            throw DataError(message);
        }
        Log::Error("{}", message);
        return false;
    }
}

std::string Yaml::Emit(const YAML::Node& node) {
    YAML::Emitter out;
    out << node;
    std::string text = out.c_str();
    // The emitter does not end its text with a line break.
    text += '\n';
    return text;
}

}  // namespace engine
