#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "engine/assets/json_reader.h"
#include "engine/assets/json_writer.h"

namespace engine {

// The JSON utility over field lists: writes an object's or record's stored fields and reads or
// overwrites them by member name. Reading never clears what the JSON does not name.
class Json {
public:
    template <FieldRecord T>
    static nlohmann::ordered_json ToJson(T& from, const WriteOptions& options = {}) {
        JsonWriter writer(options);
        from.VisitFields(writer);
        return std::move(writer.Result());
    }

    // Compact text, or indented by `indent` spaces.
    template <FieldRecord T>
    static std::string ToText(T& from, int indent = -1, const WriteOptions& options = {}) {
        return ToJson(from, options).dump(indent);
    }

    // Overwrites the fields named in `json` (an object); true when it had no problem.
    template <FieldRecord T>
    static bool Read(const nlohmann::ordered_json& json, T& into, const ReadOptions& options = {}) {
        JsonReader reader(json, options);
        into.VisitFields(reader);
        return reader.ErrorCount() == 0;
    }

    // The same from text; unparsable text is a problem and changes nothing.
    template <FieldRecord T>
    static bool FromJsonOverwrite(std::string_view text, T& into, const ReadOptions& options = {}) {
        nlohmann::ordered_json json;
        return Parse(text, json, options) && Read(json, into, options);
    }

    static bool Parse(std::string_view text, nlohmann::ordered_json& out,
                      const ReadOptions& options = {});
};

}  // namespace engine
