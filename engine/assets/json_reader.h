#pragma once

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/assets/field_reader.h"

namespace engine {

// Overwrites a field list from a JSON object, member by member: only members present in the
// JSON change their fields. The forms are those of YamlReader: arrays or objects for vectors and
// colours, {"ref": <id>} for scene references, resource paths for asset references.
class JsonReader final : public FieldReader {
public:
    JsonReader(const nlohmann::ordered_json& record, const ReadOptions& options);

    void Value(std::string_view name, bool& value) override;
    void Value(std::string_view name, int32_t& value) override;
    void Value(std::string_view name, int64_t& value) override;
    void Value(std::string_view name, float& value) override;
    void Value(std::string_view name, double& value) override;
    void Value(std::string_view name, std::string& value) override;
    void Value(std::string_view name, glm::vec2& value) override;
    void Value(std::string_view name, glm::vec3& value) override;
    void Value(std::string_view name, glm::vec4& value) override;
    void Value(std::string_view name, glm::quat& value) override;
    void Value(std::string_view name, Color& value) override;
    void Reference(std::string_view name, ObjectId& id, const Type& type) override;
    void AssetReference(std::string_view name, Asset*& asset, const Type& type) override;
    void AssetPath(std::string_view name, AssetRefBase& ref, const Type& type) override;
    bool BeginRecord(std::string_view name) override;
    void EndRecord() override;
    bool BeginList(std::string_view name, size_t& count) override;
    void EndList() override;

private:
    // The value of member `name` of the current object, or the next element of the current
    // array; null when the JSON has nothing for it.
    const nlohmann::ordered_json* Take(std::string_view name);
    template <class T>
    void Integer(std::string_view name, T& value);
    template <class T>
    void Real(std::string_view name, T& value);
    template <size_t N>
    void Floats(std::string_view name, float (&values)[N], const char* const (&keys)[N],
                size_t minimum);

    std::vector<const nlohmann::ordered_json*> stack_;
};

}  // namespace engine
