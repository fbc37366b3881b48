#pragma once

#include <string>
#include <string_view>

#include "appframe/exception.h"
#include "engine/assets/asset.h"
#include "engine/assets/resources.h"
#include "engine/assets/yaml.h"

namespace Quoriel {

// YAML over the field lists: member names equal the field names, members a record does not have
// are ignored. A text that is not YAML is an error carrying the parser's message.
class Yaml {
public:
    template <engine::FieldRecord T>
    static std::string Serialize(T& data) {
        return engine::Yaml::ToText(data);
    }

    template <class T>
    static T Deserialize(std::string_view text, std::string_view source = "YAML text") {
        T data{};
        YAML::Node node;
        engine::ReadOptions options;
        options.source = std::string(source);
        options.strict = true;
        try {
            engine::Yaml::Parse(text, node, options);
        } catch (const engine::DataError& e) {
            throw Exception(e.what());
        }
        // Unknown members and values of another kind are reported but do not stop the read.
        options.strict = false;
        engine::Yaml::Read(node, data, options);
        return data;
    }

    // Reads the text resource at `path`; a missing resource is an error.
    template <class T>
    static T DeserializeFile(std::string_view path) {
        return Deserialize<T>(LoadText(path), path);
    }

    static std::string LoadText(std::string_view path) {
        auto* text = engine::Resources::Load<engine::TextAsset>(path);
        if (text == nullptr) {
            throw Exception("The text resource <b>" + std::string(path) + "</b> does not exist");
        }
        return text->Text();
    }
};

}  // namespace Quoriel
