#pragma once

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/assets/read_options.h"
#include "engine/core/fields.h"

namespace engine {

// Writes a field list as a JSON object in the form JsonReader reads: members by field name,
// vectors, colours and rotations as arrays, scene references as {"ref": <id>} named by
// WriteOptions (null otherwise), asset references as resource paths.
class JsonWriter final : public FieldVisitor {
public:
    explicit JsonWriter(const WriteOptions& options = {});
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // The object written so far.
    nlohmann::ordered_json& Result() { return root_; }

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
    nlohmann::ordered_json& Put(std::string_view name, nlohmann::ordered_json value);
    static nlohmann::ordered_json Floats(std::initializer_list<float> values);

    WriteOptions options_;
    nlohmann::ordered_json root_ = nlohmann::ordered_json::object();
    std::vector<nlohmann::ordered_json*> stack_;
};

}  // namespace engine
