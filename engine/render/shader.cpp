/*
 * Keeps three process-wide tables behind static methods: the ids of names, the registered
 * programs, and the global values with their keywords. Each table is made on first use and stays
 * for the run. The overloads that take a name turn it into an id with PropertyToID and go on with
 * the id, so properties and keywords share one id space. Program lookups go from a name to a place
 * in a list, and that place stays the same when a program is registered again. ResetGlobals
 * empties the values and keywords alone.
 */
#include "engine/render/shader.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/render/gl_shaders.h"

namespace engine {

namespace {

// Looked up by string_view without making a string, so name lookups every frame allocate nothing.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// An id is an index into `names`, and `ids` is the way back, so the two must grow together.
struct Names {
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> ids;
    std::vector<std::string> names{""};  // id 0 is no name
};

// Allocated once and not deleted, so references to it stay valid even while other statics are
// destroyed at exit.
Names& GetNames() {
    static Names* names = new Names();
    return *names;
}

struct GlobalState {
    PropertySheet values;
    // Ids of the enabled keywords, without duplicates, in the order they were enabled.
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

// Order matters here: textures take their units in list order, so _BaseMap comes before _MainTex.
// The value beside a texture is a filler that DefaultValue skips.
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

// A Float keeps its default in the first component, so {1, 0, 0, 0} is 1.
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

// _MainTex comes first here, the other way round from the lit list, which swaps their texture
// units.
const Shader::Property kSpriteProperties[] = {
    {"_BaseColor", T::Color, kWhite},
    {"_Color", T::Color, kWhite},
    {"_MainTex", T::Texture, kZero},
    {"_BaseMap", T::Texture, kZero},
};

// The registered programs, the built-in ones first. Kept apart from the global values, which
// ResetGlobals drops.
struct Programs {
    std::vector<Shader::Program> list;
    // Parallel to `list`: the entry at an index counts the registrations of the program at that
    // index.
    std::vector<uint32_t> revisions;
    Programs() {
        // Lit has to be added first: Properties falls back to index 0 for a name it does not find.
        Add({Shader::kLit,
             gl_shaders::kLitVertex,
             gl_shaders::kLitFragment,
             {std::begin(kLitProperties), std::end(kLitProperties)},
             RenderQueue::Geometry,
             true,
             2,
             ShaderFeature::All});
        // Drawn without culling, and with no features to tell apart it needs a single variant.
        Add({Shader::kSkybox,
             gl_shaders::kSkyboxVertex,
             gl_shaders::kSkyboxFragment,
             {std::begin(kSkyboxProperties), std::end(kSkyboxProperties)},
             RenderQueue::Background,
             false,
             0,
             0});
        Add({Shader::kSprite,
             gl_shaders::kSpriteVertex,
             gl_shaders::kSpriteFragment,
             {std::begin(kSpriteProperties), std::end(kSpriteProperties)},
             RenderQueue::Transparent,
             false,
             0,
             ShaderFeature::Textures});
    }
    int Find(std::string_view name) const {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    void Add(Shader::Program program) {
        // A known name is replaced in place, so indices held elsewhere still fit and the raised
        // revision is the sign to rebuild. Registering "Floss/Lit" once more keeps index 0 and
        // takes its revision from 1 to 2.
        if (const int at = Find(program.name); at >= 0) {
            list[static_cast<size_t>(at)] = std::move(program);
            ++revisions[static_cast<size_t>(at)];
            return;
        }
        // Growing the list can move its programs, so a reference from ProgramAt should not be kept
        // across a Register call.
        list.push_back(std::move(program));
        revisions.push_back(1);
    }
};

Programs& GetPrograms() {
    static Programs* programs = new Programs();
    return *programs;
}

}  // namespace

void Shader::Register(Program program) {
    GetPrograms().Add(std::move(program));
}

int Shader::ProgramIndex(std::string_view shaderName) {
    return GetPrograms().Find(shaderName);
}

int Shader::ProgramCount() {
    return static_cast<int>(GetPrograms().list.size());
}

const Shader::Program& Shader::ProgramAt(int index) {
    // The index must lie in 0 to ProgramCount() - 1; test for the -1 of ProgramIndex before
    // calling.
    return GetPrograms().list[static_cast<size_t>(index)];
}

uint32_t Shader::ProgramRevision(int index) {
    return GetPrograms().revisions[static_cast<size_t>(index)];
}

std::span<const Shader::Property> Shader::Properties(std::string_view shaderName) {
    const Programs& programs = GetPrograms();
    const int at = programs.Find(shaderName);
    // The span looks into the program's own vector, so it holds only until the next Register.
    return programs.list[static_cast<size_t>(at >= 0 ? at : 0)].properties;
}

// `out` is written only on success. An unknown shader name is answered from Lit's list, because
// Properties falls back to it.
bool Shader::DefaultValue(std::string_view shaderName, int id, glm::vec4& out) {
    for (const Property& p : Properties(shaderName)) {
        // PropertyToID gives a name its id on first sight, so even this lookup may add to the name
        // table.
        if (p.type != ShaderPropertyType::Texture && PropertyToID(p.name) == id) {
            out = p.defaultValue;
            return true;
        }
    }
    return false;
}

int Shader::DefaultRenderQueue(std::string_view shaderName) {
    const Programs& programs = GetPrograms();
    const int at = programs.Find(shaderName);
    // An unknown name gets the queue the built-in Lit uses, in keeping with drawing as Lit.
    return at >= 0 ? programs.list[static_cast<size_t>(at)].renderQueue : RenderQueue::Geometry;
}

bool Shader::IsKnown(std::string_view shaderName) {
    return GetPrograms().Find(shaderName) >= 0;
}

int Shader::PropertyToID(std::string_view name) {
    Names& n = GetNames();
    if (auto it = n.ids.find(name); it != n.ids.end()) {
        return it->second;
    }
    // The size before the append is the new id: with only the empty entry present the first name
    // gets 1, the next 2.
    const int id = static_cast<int>(n.names.size());
    n.names.emplace_back(name);
    n.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    const Names& n = GetNames();
    // Ids that were not handed out, 0 and negatives included, give the empty string. The reference
    // points into a growing vector, so copy the string before a new name may be added.
    if (id <= 0 || static_cast<size_t>(id) >= n.names.size()) {
        return n.names[0];
    }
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
    // The starting value is what the caller gets when the global is not set; the getters below do
    // likewise.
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
    // Each id is held once, so a single DisableKeyword undoes several enables of the same keyword.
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
    // A linear search: its cost grows with the number of enabled keywords. Callers that ask often
    // can keep the id and skip the name lookup.
    const auto& k = State().keywords;
    return std::find(k.begin(), k.end(), id) != k.end();
}

const std::vector<int>& Shader::GlobalKeywords() {
    return State().keywords;
}

void Shader::ResetGlobals() {
    // Names and programs are left alone, so ids and program indices obtained earlier stay valid
    // after a reset.
    State().values.Clear();
    State().keywords.clear();
}

}  // namespace engine
