#pragma once

#include <yaml-cpp/yaml.h>

#include <vector>

#include "engine/assets/read_options.h"
#include "engine/core/fields.h"

namespace engine {

// Writes a field list as a YAML map in the form YamlReader reads: vectors, colours and rotations
// as flow sequences, floats in their shortest exact form, scene references as {ref: <id>} named
// by WriteOptions, asset references as resource paths.
class YamlWriter final : public FieldVisitor {
public:
    explicit YamlWriter(const WriteOptions& options = {});

    // The map written so far.
    const YAML::Node& Result() const { return root_; }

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

    // The scalar forms the writer uses, for code that builds YAML around fields.
    static YAML::Node Number(float value);
    static YAML::Node Number(double value);
    static YAML::Node Floats(std::initializer_list<float> values);

private:
    void Put(std::string_view name, const YAML::Node& node);

    WriteOptions options_;
    YAML::Node root_;
    std::vector<YAML::Node> stack_;
};

}  // namespace engine
