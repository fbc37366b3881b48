#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/property_sheet.h"

namespace engine {

// Render queues: lower draws first. Queues above kTransparentQueueStart are blended and sorted
// back to front.
namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
constexpr int kTransparentQueueStart = 2500;
}  // namespace RenderQueue

// Features a program's variants can tell apart: each variant is its sources built with the
// defines of its features ("BASE_MAP", "MAIN_TEX", "SHADOW_MAP"), so a draw pays only for what it
// uses (a software rasteriser runs both sides of a branch on a uniform and fetches even a 1x1
// white texture at full price).
namespace ShaderFeature {
constexpr unsigned BaseMap = 1;    // the draw's chain sets _BaseMap
constexpr unsigned MainTex = 2;    // the draw's chain (or its renderer's geometry) sets _MainTex
constexpr unsigned ShadowMap = 4;  // a receiver drawn while a shadow map is drawn
constexpr unsigned Textures = BaseMap | MainTex;
constexpr unsigned All = Textures | ShadowMap;
}  // namespace ShaderFeature

// The shader programs the renderer knows, the ids of property and keyword names, and the global
// shader state (values and keywords every material sees unless it sets its own).
//
// Built-in programs (a material names one; unknown names draw with Lit and are logged once):
//   "Floss/Lit"     meshes: _BaseColor, _Color, _FinalColor, _BaseMap, _MainTex, vertex colours
//                   (or, with VERTEX_COLOR_ALPHA, their red as the alpha over white), light
//                   modes (none, LIGHT_MODE_UNLIT, LIGHT_MODE_TOON), linear fog
//   "Floss/Skybox"  the sky: _MainTex (panorama) or a gradient, _Tint, _Exposure, _Rotation,
//                   FOG_SKYBOX_SPHERE with _FogPower
//   "Floss/Sprite"  sprites, lines, trails, particles, 3D text and UI: unlit, blended
// A game adds its own with Register before the first frame that draws them.
class Shader {
public:
    // A property a program reads, with the value it has when nothing sets it.
    struct Property {
        const char* name;  // outlives the program: a literal
        ShaderPropertyType type;
        glm::vec4 defaultValue;
    };
    // A program a material can name: its sources (see shader_source.h) and how it is drawn.
    struct Program {
        std::string name;
        std::string vertex;
        std::string fragment;
        // What it reads, in a fixed order: the uniforms it is given, the textures in unit order.
        std::vector<Property> properties;
        // The queue its materials draw in unless they set their own.
        int renderQueue = RenderQueue::Geometry;
        // Given the pass's lights and fog, and normals (kSceneLighting's uniforms).
        bool lit = false;
        // The culling its materials get unless they set "_Cull" (0 off, 1 front, 2 back).
        int cull = 2;
        // The ShaderFeature bits its sources tell apart: a variant is built for each set of them
        // a draw needs, when first used; the one with every texture feature is built before the
        // first frame and stands in for a variant that does not build.
        unsigned features = ShaderFeature::Textures;
    };
    static constexpr const char* kLit = "Floss/Lit";
    static constexpr const char* kSkybox = "Floss/Skybox";
    static constexpr const char* kSprite = "Floss/Sprite";

    // Adds a program, or replaces the one of that name (backends build it again).
    static void Register(Program program);
    // The program's place among the registered ones, -1 when there is none of that name. Places
    // stay as they are for the run.
    static int ProgramIndex(std::string_view shaderName);
    static int ProgramCount();
    static const Program& ProgramAt(int index);
    // How often the program at `index` was registered: a backend rebuilds what it built before.
    static uint32_t ProgramRevision(int index);

    // The queue a material of this shader draws in unless it sets its own.
    static int DefaultRenderQueue(std::string_view shaderName);
    static bool IsKnown(std::string_view shaderName);
    // The properties a program reads (an unknown name: Lit's), in a fixed order.
    static std::span<const Property> Properties(std::string_view shaderName);
    // A shader property's default; false when the shader does not read it.
    static bool DefaultValue(std::string_view shaderName, int id, glm::vec4& out);

    // Ids of property and keyword names: the same name always gives the same id in a run.
    static int PropertyToID(std::string_view name);
    static const std::string& PropertyName(int id);

    // Global values, used by every material that does not set the property itself.
    static void SetGlobalFloat(std::string_view name, float value);
    static void SetGlobalFloat(int id, float value);
    static void SetGlobalColor(std::string_view name, const Color& value);
    static void SetGlobalColor(int id, const Color& value);
    static void SetGlobalVector(std::string_view name, const glm::vec4& value);
    static void SetGlobalVector(int id, const glm::vec4& value);
    static void SetGlobalTexture(std::string_view name, Texture* texture);
    static void SetGlobalTexture(int id, Texture* texture);
    // Absent globals read as zero (null for textures).
    static float GetGlobalFloat(std::string_view name);
    static Color GetGlobalColor(std::string_view name);
    static glm::vec4 GetGlobalVector(std::string_view name);
    static Texture* GetGlobalTexture(std::string_view name);
    static const PropertySheet& Globals();

    // Global keywords: a keyword is on for a material when the material or the globals enable it.
    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static bool IsKeywordEnabled(std::string_view keyword);
    static bool IsKeywordEnabled(int id);
    static const std::vector<int>& GlobalKeywords();

    // Drops every global value and keyword (tests, a new run).
    static void ResetGlobals();
};

}  // namespace engine
