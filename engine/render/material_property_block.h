#pragma once

#include <string_view>

#include "engine/render/property_sheet.h"
#include "engine/render/shader.h"

namespace engine {

// Values a renderer applies over its materials without changing them: objects sharing one
// material still show their own colour or texture. A renderer copies a block when it is given one
// (Renderer::SetPropertyBlock), so one block can serve many renderers.
class MaterialPropertyBlock {
public:
    void SetColor(std::string_view name, const Color& value) {
        sheet_.SetColor(Shader::PropertyToID(name), value);
    }
    void SetColor(int id, const Color& value) { sheet_.SetColor(id, value); }
    void SetFloat(std::string_view name, float value) {
        sheet_.SetFloat(Shader::PropertyToID(name), value);
    }
    void SetFloat(int id, float value) { sheet_.SetFloat(id, value); }
    void SetVector(std::string_view name, const glm::vec4& value) {
        sheet_.SetVector(Shader::PropertyToID(name), value);
    }
    void SetVector(int id, const glm::vec4& value) { sheet_.SetVector(id, value); }
    void SetTexture(std::string_view name, Texture* texture) {
        sheet_.SetTexture(Shader::PropertyToID(name), texture);
    }
    void SetTexture(int id, Texture* texture) { sheet_.SetTexture(id, texture); }

    // Absent values read as zero (null for textures).
    Color GetColor(std::string_view name) const {
        Color c(0, 0, 0, 0);
        sheet_.GetColor(Shader::PropertyToID(name), c);
        return c;
    }
    float GetFloat(std::string_view name) const {
        float f = 0.0f;
        sheet_.GetFloat(Shader::PropertyToID(name), f);
        return f;
    }
    glm::vec4 GetVector(std::string_view name) const {
        glm::vec4 v(0.0f);
        sheet_.GetVector(Shader::PropertyToID(name), v);
        return v;
    }
    Texture* GetTexture(std::string_view name) const {
        Texture* t = nullptr;
        sheet_.GetTexture(Shader::PropertyToID(name), t);
        return t;
    }
    bool HasProperty(std::string_view name) const { return sheet_.Has(Shader::PropertyToID(name)); }

    void Clear() { sheet_.Clear(); }
    bool IsEmpty() const { return sheet_.Empty(); }
    const PropertySheet& Sheet() const { return sheet_; }

private:
    PropertySheet sheet_;
};

}  // namespace engine
