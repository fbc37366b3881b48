#pragma once

#include <yaml-cpp/yaml.h>

#include <vector>

#include "engine/assets/field_reader.h"

namespace engine {

// Reads a field list from a YAML map: members by field name, lists from sequences, nested
// records from maps, enumerations as integers, vectors and colours as [x, y, z] or {x:, y:, z:}
// ({r:, g:, b:, a:} for colours, [x, y, z, w] for rotations), scene references as {ref: <id>}
// and asset references as resource paths.
class YamlReader final : public FieldReader {
public:
    YamlReader(const YAML::Node& record, const ReadOptions& options);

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
    // The node of field `name` in the current map, or the next element of the current list;
    // undefined when the data has nothing for it.
    YAML::Node Take(std::string_view name);
    template <class T>
    void Number(std::string_view name, T& value, const char* expected);
    template <size_t N>
    void Floats(std::string_view name, float (&values)[N], const char* const (&keys)[N],
                size_t minimum);

    std::vector<YAML::Node> stack_;
};

}  // namespace engine
