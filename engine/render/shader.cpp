/*
 * Gives shader names their built-in property tables, defaults and render queues, and holds the
 * global property values and keywords. PropertyToID turns names into small integers, and values,
 * keywords and default lookups all work with those numbers, so one name means the same id
 * everywhere. The name overloads of the setters and getters resolve the id first and then reach
 * the one global state. Asking for a new name registers it, even in a getter, so the name table
 * only grows.
 */
#include "engine/render/shader.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace engine {

namespace {

// Looked up by string_view without making a string, so name lookups every frame allocate nothing.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// names[id] is the reverse of ids[name]; the two are extended together and never shortened, so an
// id stays valid until the program ends.
struct Names {
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> ids;
    std::vector<std::string> names{""};  // id 0 is no name
};

Names& GetNames() {
    static Names* names = new Names();
    return *names;
}

// Keyword ids come from the same name table as property ids. The vector is used as a set:
// EnableKeyword keeps each id in it once.
struct GlobalState {
    PropertySheet values;
    std::vector<int> keywords;
};

GlobalState& State() {
    static GlobalState* state = new GlobalState();
    return *state;
}

}  // namespace

namespace {

using T = ShaderPropertyType;
constexpr glm::vec4 kWhite(1.0f);
constexpr glm::vec4 kZero(0.0f);

// Also the table for names that match no built-in shader. The zero alpha of _FinalColor leaves the
// result as it is, and the _BaseMap_ST default is a tiling of 1 by 1 with no offset.
const Shader::Property kLitProperties[] = {
    {"_BaseColor", T::Color, kWhite},
    {"_Color", T::Color, kWhite},
    {"_FinalColor", T::Color, kZero},          // laid over the result by its alpha
    {"_BaseMap_ST", T::Vector, {1, 1, 0, 0}},  // tiling and offset of _BaseMap
    {"_GlobalLinearFogCenter", T::Vector, kZero},
    {"_GlobalLinearFogStart", T::Vector, kZero},
    {"_GlobalLinearFogExtend", T::Vector, kZero},
    {"_GlobalLinearFogColor", T::Color, {0, 0, 0, 1}},
    {"_BaseMap", T::Texture, kZero},
    {"_MainTex", T::Texture, kZero},
};

// A Float keeps its default in x, so _Exposure starts at 1 and its other components are padding.
const Shader::Property kSkyboxProperties[] = {
    {"_Tint", T::Color, {0.5f, 0.5f, 0.5f, 0.5f}},
    {"_Exposure", T::Float, {1, 0, 0, 0}},
    {"_Rotation", T::Float, kZero},  // degrees about the vertical axis
    {"_SkyColor", T::Color, {0.36f, 0.58f, 0.92f, 1}},
    {"_HorizonColor", T::Color, {0.82f, 0.88f, 0.96f, 1}},
    {"_GroundColor", T::Color, {0.34f, 0.32f, 0.30f, 1}},
    {"_FogPower", T::Float, {1, 0, 0, 0}},
    {"_GlobalLinearFogColor", T::Color, {0, 0, 0, 1}},
    {"_MainTex", T::Texture, kZero},  // a panorama: longitude across, latitude up
};

const Shader::Property kSpriteProperties[] = {
    {"_BaseColor", T::Color, kWhite},
    {"_Color", T::Color, kWhite},
    {"_MainTex", T::Texture, kZero},
    {"_BaseMap", T::Texture, kZero},
};

// The two long Color_ names are lookup keys like the rest: one changed character would yield
// another id, and a lookup by the old name would find no default here.
const Shader::Property kFluffProperties[] = {
    {"Color_c97d19116e3241d894c530e054f82775", T::Color, {1.0f, 0.74f, 0.86f, 1}},  // primary
    {"Color_673f1d79dc11465e87fad4b1024ef6d9", T::Color, {0.78f, 0.88f, 1.0f, 1}},  // secondary
    {"_BaseColor", T::Color, kWhite},
    {"_FinalColor", T::Color, kZero},
    {"_BaseMap_ST", T::Vector, {1, 1, 0, 0}},
    {"_FluffScale", T::Float, {4, 0, 0, 0}},
    {"_RimPower", T::Float, {1.6f, 0, 0, 0}},
    {"_Softness", T::Float, {0.35f, 0, 0, 0}},
    {"_GlobalLinearFogCenter", T::Vector, kZero},
    {"_GlobalLinearFogStart", T::Vector, kZero},
    {"_GlobalLinearFogExtend", T::Vector, kZero},
    {"_GlobalLinearFogColor", T::Color, {0, 0, 0, 1}},
    {"_BaseMap", T::Texture, kZero},
};

}  // namespace

std::span<const Shader::Property> Shader::Properties(std::string_view shaderName) {
    if (shaderName == kSkybox) {
        return kSkyboxProperties;
    }
    if (shaderName == kFluff) {
        return kFluffProperties;
    }
    if (shaderName == kSprite) {
        return kSpriteProperties;
    }
    return kLitProperties;
}

// Texture entries are passed over, as their vector is only a filler; for them or an unknown id
// `out` stays untouched. For kSkybox and the id of _Exposure the walk ends at the second entry
// with (1, 0, 0, 0).
bool Shader::DefaultValue(std::string_view shaderName, int id, glm::vec4& out) {
    for (const Property& p : Properties(shaderName)) {
        if (p.type != ShaderPropertyType::Texture && PropertyToID(p.name) == id) {
            out = p.defaultValue;
            return true;
        }
    }
    return false;
}

int Shader::DefaultRenderQueue(std::string_view shaderName) {
    if (shaderName == kSkybox) {
        return RenderQueue::Background;
    }
    if (shaderName == kSprite || shaderName == kFluff) {
        return RenderQueue::Transparent;
    }
    return RenderQueue::Geometry;
}

// A false answer does not stop Properties and DefaultRenderQueue, which treat such a name like
// kLit.
bool Shader::IsKnown(std::string_view shaderName) {
    return shaderName == kLit || shaderName == kSkybox || shaderName == kSprite ||
           shaderName == kFluff;
}

int Shader::PropertyToID(std::string_view name) {
    Names& n = GetNames();
    if (auto it = n.ids.find(name); it != n.ids.end()) {
        return it->second;
    }
    // Read before the push, the size is the index the name is about to get: 1 for the first name,
    // as entry 0 is taken. Ids follow the order of first use, so they may differ between runs.
    const int id = static_cast<int>(n.names.size());
    n.names.emplace_back(name);
    n.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    const Names& n = GetNames();
    if (id <= 0 || static_cast<size_t>(id) >= n.names.size()) {
        return n.names[0];
    }
    // Refers into the vector, so registering a new name can invalidate it.
    return n.names[static_cast<size_t>(id)];
}

void Shader::SetGlobalFloat(std::string_view name, float value) {
    SetGlobalFloat(PropertyToID(name), value);
}
void Shader::SetGlobalFloat(int id, float value) {
    State().values.SetFloat(id, value);
}
void Shader::SetGlobalColor(std::string_view name, const Color& value) {
    SetGlobalColor(PropertyToID(name), value);
}
void Shader::SetGlobalColor(int id, const Color& value) {
    State().values.SetColor(id, value);
}
void Shader::SetGlobalVector(std::string_view name, const glm::vec4& value) {
    SetGlobalVector(PropertyToID(name), value);
}
void Shader::SetGlobalVector(int id, const glm::vec4& value) {
    State().values.SetVector(id, value);
}
void Shader::SetGlobalTexture(std::string_view name, Texture* texture) {
    SetGlobalTexture(PropertyToID(name), texture);
}
void Shader::SetGlobalTexture(int id, Texture* texture) {
    State().values.SetTexture(id, texture);
}

float Shader::GetGlobalFloat(std::string_view name) {
    // Comes back as 0 if the sheet writes nothing.
    float v = 0.0f;
    State().values.GetFloat(PropertyToID(name), v);
    return v;
}
Color Shader::GetGlobalColor(std::string_view name) {
    Color c(0, 0, 0, 0);
    State().values.GetColor(PropertyToID(name), c);
    return c;
}
glm::vec4 Shader::GetGlobalVector(std::string_view name) {
    glm::vec4 v(0.0f);
    State().values.GetVector(PropertyToID(name), v);
    return v;
}
Texture* Shader::GetGlobalTexture(std::string_view name) {
    Texture* t = nullptr;
    State().values.GetTexture(PropertyToID(name), t);
    return t;
}
const PropertySheet& Shader::Globals() {
    return State().values;
}

void Shader::EnableKeyword(std::string_view keyword) {
    const int id = PropertyToID(keyword);
    auto& k = State().keywords;
    if (std::find(k.begin(), k.end(), id) == k.end()) {
        k.push_back(id);
    }
}

void Shader::DisableKeyword(std::string_view keyword) {
    const int id = PropertyToID(keyword);
    std::erase(State().keywords, id);
}

bool Shader::IsKeywordEnabled(std::string_view keyword) {
    return IsKeywordEnabled(PropertyToID(keyword));
}

bool Shader::IsKeywordEnabled(int id) {
    const auto& k = State().keywords;
    return std::find(k.begin(), k.end(), id) != k.end();
}

const std::vector<int>& Shader::GlobalKeywords() {
    return State().keywords;
}

void Shader::ResetGlobals() {
    // The name table stays, so ids held by callers still match their names.
    State().values.Clear();
    State().keywords.clear();
}

}  // namespace engine
