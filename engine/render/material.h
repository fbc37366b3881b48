#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/render/property_sheet.h"
#include "engine/render/shader.h"

namespace engine {

class Texture;

// A shader with its named values and keywords, and the queue it draws in. Shared materials are
// assets; a renderer that needs its own values draws with an instance (Renderer::GetMaterial).
// On disk a material is a data asset:
//
//   type: Engine.Material
//   fields:
//     shader: Floss/Lit
//     renderQueue: -1                 # -1: the shader's queue
//     keywords: [QUORIEL_LINEAR_FOG]
//     colors: [{name: _BaseColor, value: [1, 0.5, 0.5, 1]}]
//     floats: [{name: _Exposure, value: 1}]
//     vectors: [{name: _UVScroll, value: [0, 1, 0, 0]}]
//     textures: [{name: _BaseMap, value: Textures/candy}]
class Material : public DataAsset {
    FLOSS_OBJECT(Material, DataAsset, "Engine.Material")

public:
    Material() = default;
    explicit Material(std::string shaderName) : shader_(std::move(shaderName)) {}

    static std::unique_ptr<Material> Create(std::string shaderName = Shader::kLit);
    // A copy with every value, keyword and the queue; what renderers make their instances with.
    std::unique_ptr<Material> CreateInstance() const;
    void CopyPropertiesFrom(const Material& other);

    const std::string& ShaderName() const { return shader_; }
    void SetShader(std::string shaderName) { shader_ = std::move(shaderName); }

    // The queue it draws in: its own, or the shader's when it has none (-1).
    int RenderQueue() const;
    void SetRenderQueue(int queue) { renderQueue_ = queue; }
    int RawRenderQueue() const { return renderQueue_; }

    void SetColor(std::string_view name, const Color& value);
    void SetColor(int id, const Color& value) { values_.SetColor(id, value); }
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value) { values_.SetFloat(id, value); }
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    void SetVector(std::string_view name, const glm::vec4& value);
    void SetVector(int id, const glm::vec4& value) { values_.SetVector(id, value); }
    void SetTexture(std::string_view name, Texture* texture);
    void SetTexture(int id, Texture* texture) { values_.SetTexture(id, texture); }

    // Properties the material does not set read as its shader's defaults (Shader::Properties),
    // or else as colour (0, 0, 0, 0), float 0, vector zero; textures as null.
    Color GetColor(std::string_view name) const;
    Color GetColor(int id) const;
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    glm::vec4 GetVector(std::string_view name) const;
    Texture* GetTexture(std::string_view name) const;
    Texture* GetTexture(int id) const;
    bool HasProperty(std::string_view name) const;
    bool HasProperty(int id) const { return values_.Has(id); }

    // "_BaseColor" (the material colour the entity operations use); white for the built-in
    // shaders when unset.
    Color MainColor() const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    void SetKeyword(std::string_view keyword, bool enabled);
    bool IsKeywordEnabled(std::string_view keyword) const;
    bool IsKeywordEnabled(int id) const;
    std::vector<std::string> ShaderKeywords() const;
    const std::vector<int>& KeywordIds() const { return keywords_; }

    const PropertySheet& Properties() const { return values_; }

    void VisitFields(FieldVisitor& v) override;

private:
    std::string shader_ = Shader::kLit;
    int renderQueue_ = -1;
    PropertySheet values_;
    std::vector<int> keywords_;
};

}  // namespace engine
