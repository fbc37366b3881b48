#pragma once

#include <string>
#include <string_view>

#include "appframe/exception.h"
#include "engine/assets/json.h"
#include "framework/yaml.h"

namespace Quoriel {

// JSON over the field lists: written and read by member name.
class Json {
public:
    template <engine::FieldRecord T>
    static std::string Serialize(T& data) {
        return engine::Json::ToText(data);
    }

    // A new T read from the text; an unreadable text or a member of the wrong kind is an error.
    template <class T>
    static T Deserialize(std::string_view text, std::string_view source = "JSON text") {
        T data{};
        engine::ReadOptions options;
        options.source = std::string(source);
        options.strict = true;
        try {
            engine::Json::FromJsonOverwrite(text, data, options);
        } catch (const engine::DataError& e) {
            throw Exception(e.what());
        }
        return data;
    }

    template <class T>
    static T DeserializeFile(std::string_view path) {
        return Deserialize<T>(Yaml::LoadText(path), path);
    }
};

}  // namespace Quoriel
