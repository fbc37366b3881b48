#pragma once

#include <yaml-cpp/yaml.h>

#include <string>
#include <string_view>

#include "engine/assets/yaml_reader.h"
#include "engine/assets/yaml_writer.h"

namespace engine {

class DataAsset;

// Entry points for YAML over field lists; they take objects and plain records alike (anything
// with VisitFields). Readers return true when the data had no problem; problems are logged with
// the source and field named, or thrown as DataError when the options ask for strict reading.
class Yaml {
public:
    template <FieldRecord T>
    static bool Read(const YAML::Node& node, T& into, const ReadOptions& options = {}) {
        YamlReader reader(node, options);
        into.VisitFields(reader);
        return reader.ErrorCount() == 0;
    }

    // Parses `text` and reads it into `into`; unparsable text is a problem and changes nothing.
    template <FieldRecord T>
    static bool ReadText(std::string_view text, T& into, const ReadOptions& options = {}) {
        YAML::Node node;
        return Parse(text, node, options) && Read(node, into, options);
    }

    template <FieldRecord T>
    static YAML::Node Write(T& from, const WriteOptions& options = {}) {
        YamlWriter writer(options);
        from.VisitFields(writer);
        return writer.Result();
    }

    template <FieldRecord T>
    static std::string ToText(T& from, const WriteOptions& options = {}) {
        return Emit(Write(from, options));
    }

    // The file form of a data asset: {type: <full type name>, fields: {...}}.
    static YAML::Node WriteDataAsset(DataAsset& asset);

    static bool Parse(std::string_view text, YAML::Node& out, const ReadOptions& options = {});
    static std::string Emit(const YAML::Node& node);
};

}  // namespace engine
