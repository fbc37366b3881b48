/*
 * Stores a material's values and keywords by integer property id, with names turned into ids by
 * Shader::PropertyToID. A getter looks in values_ first and, except for textures, then asks the
 * shader for its default. Keywords use the same ids as properties and sit in a list without
 * duplicates. VisitFields turns the ids back into names for the visitor, then rebuilds the values,
 * and the keywords if they changed, from what the visitor leaves.
 */
#include "engine/render/material.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// The stored form of one named value.
template <class T>
struct NamedValue {
    std::string name;
    T value{};
    void VisitFields(FieldVisitor& v) {
        Field(v, "name", name);
        Field(v, "value", value);
    }
};

struct NamedTexture {
    std::string name;
    Texture* value = nullptr;
    void VisitFields(FieldVisitor& v) {
        Field(v, "name", name);
        Field(v, "value", value);
    }
};

}  // namespace

std::unique_ptr<Material> Material::Create(std::string shaderName) {
    return std::make_unique<Material>(std::move(shaderName));
}

// The shader goes in through the constructor, the rest through CopyPropertiesFrom. The caller owns
// the copy.
std::unique_ptr<Material> Material::CreateInstance() const {
    auto copy = std::make_unique<Material>(shader_);
    copy->CopyPropertiesFrom(*this);
    return copy;
}

// Replaces rather than merges: values and keywords that only this material had are gone, and the
// shader is taken over as well.
void Material::CopyPropertiesFrom(const Material& other) {
    shader_ = other.shader_;
    renderQueue_ = other.renderQueue_;
    values_ = other.values_;
    keywords_ = other.keywords_;
}

// Any negative queue means unset, not only -1; 0 counts as the material's own.
int Material::RenderQueue() const {
    return renderQueue_ >= 0 ? renderQueue_ : Shader::DefaultRenderQueue(shader_);
}

void Material::SetColor(std::string_view name, const Color& value) {
    values_.SetColor(Shader::PropertyToID(name), value);
}
void Material::SetFloat(std::string_view name, float value) {
    values_.SetFloat(Shader::PropertyToID(name), value);
}
void Material::SetVector(std::string_view name, const glm::vec4& value) {
    values_.SetVector(Shader::PropertyToID(name), value);
}
void Material::SetTexture(std::string_view name, Texture* texture) {
    values_.SetTexture(Shader::PropertyToID(name), texture);
}

Color Material::GetColor(std::string_view name) const {
    return GetColor(Shader::PropertyToID(name));
}
// A value set on the material wins over the shader's default; c stays transparent black when
// neither has one.
Color Material::GetColor(int id) const {
    Color c(0, 0, 0, 0);
    if (!values_.GetColor(id, c)) {
        glm::vec4 d;
        if (Shader::DefaultValue(shader_, id, d)) {
            c = Color(d);
        }
    }
    return c;
}
float Material::GetFloat(std::string_view name) const {
    return GetFloat(Shader::PropertyToID(name));
}
float Material::GetFloat(int id) const {
    float f = 0.0f;
    if (!values_.GetFloat(id, f)) {
        glm::vec4 d;
        if (Shader::DefaultValue(shader_, id, d)) {
            // Defaults come as four floats whatever the property's type; a float takes the first.
            f = d.x;
        }
    }
    return f;
}
glm::vec4 Material::GetVector(std::string_view name) const {
    glm::vec4 v(0.0f);
    const int id = Shader::PropertyToID(name);
    if (!values_.GetVector(id, v)) {
        Shader::DefaultValue(shader_, id, v);
    }
    return v;
}
Texture* Material::GetTexture(std::string_view name) const {
    return GetTexture(Shader::PropertyToID(name));
}
// The shader is not asked for a default here, so an unset texture stays null.
Texture* Material::GetTexture(int id) const {
    Texture* t = nullptr;
    values_.GetTexture(id, t);
    return t;
}
// Looks at the material's own values only, so it can be false for a name whose getter returns a
// shader default.
bool Material::HasProperty(std::string_view name) const {
    return values_.Has(Shader::PropertyToID(name));
}

Color Material::MainColor() const {
    // Looked up once, on the first call, and shared by all materials.
    static const int id = Shader::PropertyToID("_BaseColor");
    return GetColor(id);
}

void Material::EnableKeyword(std::string_view keyword) {
    const int id = Shader::PropertyToID(keyword);
    // Enabling a keyword twice keeps one entry, so KeywordIds lists an id once.
    if (std::find(keywords_.begin(), keywords_.end(), id) == keywords_.end()) {
        keywords_.push_back(id);
    }
}

void Material::DisableKeyword(std::string_view keyword) {
    std::erase(keywords_, Shader::PropertyToID(keyword));
}

void Material::SetKeyword(std::string_view keyword, bool enabled) {
    if (enabled) {
        EnableKeyword(keyword);
    } else {
        DisableKeyword(keyword);
    }
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return IsKeywordEnabled(Shader::PropertyToID(keyword));
}

bool Material::IsKeywordEnabled(int id) const {
    return std::find(keywords_.begin(), keywords_.end(), id) != keywords_.end();
}

std::vector<std::string> Material::ShaderKeywords() const {
    std::vector<std::string> out;
    out.reserve(keywords_.size());
    for (int id : keywords_) {
        out.push_back(Shader::PropertyName(id));
    }
    return out;
}

// One path serves both reading and writing: the lists are filled from the current state, shown to
// the visitor, then put back.
void Material::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "shader", shader_);
    Field(v, "renderQueue", renderQueue_);

    // The runtime form is keyed by property id; the stored form by name. Each list is read back
    // only when the visitor had it, so a reader without the field leaves the values alone.
    std::vector<std::string> keywords = ShaderKeywords();
    const std::vector<std::string> keywordsBefore = keywords;
    Field(v, "keywords", keywords);
    // Without the clear, keywords missing from the list just read would stay on. EnableKeyword
    // drops repeats, so [A, B, A] gives A, B.
    if (keywords != keywordsBefore) {
        keywords_.clear();
        for (const std::string& k : keywords) {
            EnableKeyword(k);
        }
    }

    std::vector<NamedValue<Color>> colors;
    std::vector<NamedValue<float>> floats;
    std::vector<NamedValue<glm::vec4>> vectors;
    std::vector<NamedTexture> textures;
    for (const PropertySheet::Entry& e : values_.Entries()) {
        const std::string& name = Shader::PropertyName(e.id);
        switch (e.type) {
            case ShaderPropertyType::Color:
                colors.push_back({name, Color(e.value)});
                break;
            case ShaderPropertyType::Vector:
                vectors.push_back({name, e.value});
                break;
            // Both are a single number held in value.x, so they share the floats list.
            case ShaderPropertyType::Float:
            case ShaderPropertyType::Range:
                floats.push_back({name, e.value.x});
                break;
            case ShaderPropertyType::Texture:
                textures.push_back({name, e.texture.Get()});
                break;
        }
    }
    Field(v, "colors", colors);
    Field(v, "floats", floats);
    Field(v, "vectors", vectors);
    Field(v, "textures", textures);

    // Built afresh rather than updated in place, so a name dropped from a list that was read loses
    // its value. A list the visitor left alone still holds the current entries and puts them back.
    PropertySheet read;
    for (const auto& c : colors) {
        read.SetColor(Shader::PropertyToID(c.name), c.value);
    }
    for (const auto& f : floats) {
        read.SetFloat(Shader::PropertyToID(f.name), f.value);
    }
    for (const auto& vec : vectors) {
        read.SetVector(Shader::PropertyToID(vec.name), vec.value);
    }
    for (const auto& t : textures) {
        read.SetTexture(Shader::PropertyToID(t.name), t.value);
    }
    values_ = std::move(read);
}

}  // namespace engine
