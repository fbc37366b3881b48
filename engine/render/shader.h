#pragma once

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

// The shaders the renderer knows, the ids of property and keyword names, and the global shader
// state (values and keywords every material sees unless it sets its own).
//
// Built-in shaders (a material names one; unknown names draw with Lit and are logged once):
//   "Floss/Lit"     meshes: _BaseColor, _Color, _FinalColor, _BaseMap, _MainTex, vertex colours
//                   (or, with VERTEX_COLOR_ALPHA, their red as the alpha over white), light
//                   modes (none, LIGHT_MODE_UNLIT, LIGHT_MODE_TOON), linear fog
//   "Floss/Skybox"  the sky: _MainTex (panorama) or a gradient, _Tint, _Exposure, _Rotation,
//                   FOG_SKYBOX_SPHERE with _FogPower
//   "Floss/Sprite"  sprites, lines, trails, particles, 3D text and UI: unlit, blended
//   "Floss/Fluff"   candy-floss shells: two fluff colours (Color_c97d19116e3241d894c530e054f82775
//                   primary, Color_673f1d79dc11465e87fad4b1024ef6d9 secondary) in noisy fibres,
//                   a soft see-through rim, _BaseColor, _BaseMap, _FluffScale, _RimPower,
//                   _Softness, _FinalColor, linear fog; blended (transparent queue)
class Shader {
public:
    // A property a built-in shader reads, with the value it has when nothing sets it.
    struct Property {
        const char* name;
        ShaderPropertyType type;
        glm::vec4 defaultValue;
    };
    static constexpr const char* kLit = "Floss/Lit";
    static constexpr const char* kSkybox = "Floss/Skybox";
    static constexpr const char* kSprite = "Floss/Sprite";
    static constexpr const char* kFluff = "Floss/Fluff";

    // The queue a material of this shader draws in unless it sets its own.
    static int DefaultRenderQueue(std::string_view shaderName);
    static bool IsKnown(std::string_view shaderName);
    // The properties a built-in shader reads (an unknown name: Lit's), in a fixed order.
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
