#include "game/effects/fluff_shader.h"

#include <iterator>
#include <utility>

#include "engine/render/shader.h"
#include "engine/render/shader_source.h"

namespace Quoriel::Effects {

namespace {

using engine::shader_source::Join;
using engine::shader_source::kSceneLighting;

// The fluff shell around a candy layer: the lit vertex stage plus the object-space position, so
// the fibres stay on the candy while it spins, and its light: ambient, the main light wrapped
// softly around it and the rim's glow (thin sugar scatters light), lit per vertex since the
// shell's light changes slowly over it and its wisps hide the rest.
constexpr char kFluffVertexMain[] = R"(
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_viewProjection;
uniform mat3 u_normalMatrix;
uniform vec3 u_cameraPosition;
uniform float _RimPower;
out vec3 v_worldPosition;
out vec3 v_objectPosition;
out vec2 v_uv;
out vec3 v_light;
out float v_edge;
flat out vec3 v_fogScale;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_worldPosition = world.xyz;
    v_objectPosition = a_position;
    v_uv = a_uv;
    v_fogScale = LinearFogScale();

    vec3 normal = u_normalMatrix * a_normal;
    float len = length(normal);
    vec3 n = len > 1e-6 ? normal / len : vec3(0.0, 1.0, 0.0);
    vec3 toEye = u_cameraPosition - world.xyz;
    float eyeLen = length(toEye);
    vec3 v = eyeLen > 1e-6 ? toEye / eyeLen : -n;
    float rim = 1.0 - abs(dot(n, v));
    // Dense in the middle, wisps at the silhouette.
    v_edge = pow(clamp(rim, 0.0, 1.0), max(_RimPower, 0.01));
    float ndl = u_hasLight != 0 ? dot(n, -u_lightDirection) : 0.0;
    float wrap = clamp(ndl * 0.5 + 0.5, 0.0, 1.0);
    v_light = Ambient(n) + u_lightColor * (wrap * 0.8 + v_edge * 0.35);
    gl_Position = u_viewProjection * world;
}
)";

constexpr auto kVertex = Join(kSceneLighting, kFluffVertexMain);

// Spun sugar: warped value-noise fibres, wound around the shell's local y axis, mix the two fluff
// colours; the shell is dense where it faces the camera and breaks up into wisps towards its
// silhouette (alpha from the noise against the vertex stage's rim term), under the vertex
// stage's light. _BaseMap (a noise or detail texture) multiplies the colour; _FluffScale sets
// the fibre size, _RimPower how far in the rim reaches, _Softness how soft the wisps' edges are.
// Fog is Lit's (kSceneLighting).
constexpr char kFluffFragmentInputs[] = R"(
in vec3 v_worldPosition;
in vec3 v_objectPosition;
in vec2 v_uv;
in vec3 v_light;
in float v_edge;
flat in vec3 v_fogScale;
uniform vec4 FLUFF_PRIMARY;
uniform vec4 FLUFF_SECONDARY;
uniform vec4 _BaseColor;
uniform vec4 _FinalColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform float _FluffScale;
uniform float _Softness;
)";

constexpr char kFluffFragmentMain[] = R"(
layout(location = 0) out vec4 fragColor;

float Hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

float Noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(Hash(i + vec3(0, 0, 0)), Hash(i + vec3(1, 0, 0)), f.x),
                   mix(Hash(i + vec3(0, 1, 0)), Hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(Hash(i + vec3(0, 0, 1)), Hash(i + vec3(1, 0, 1)), f.x),
                   mix(Hash(i + vec3(0, 1, 1)), Hash(i + vec3(1, 1, 1)), f.x), f.y),
               f.z);
}

// Two octaves of value noise.
float Fbm(vec3 p) {
    return (0.5 * Noise(p) + 0.25 * Noise(p * 2.03 + vec3(1.7, 9.2, 4.1))) / 0.75;
}

void main() {
    // Fibres: long along the winding (around y), thin across it, bent up and down by a slow
    // noise that also drifts the tone over the candy.
    vec3 p = v_objectPosition * max(_FluffScale, 0.01);
    float slow = Noise(p * 0.75 + vec3(3.1, 0.0, 0.0));
    vec3 q = vec3(p.x * 0.8, p.y * 3.0 + 1.3 * slow, p.z * 0.8);
    float fibres = Fbm(q);
    float tone = slow;

    vec4 primary = FLUFF_PRIMARY;
    vec4 secondary = FLUFF_SECONDARY;
    vec4 albedo = mix(primary, secondary, smoothstep(0.35, 0.7, tone * 0.5 + fibres * 0.5));
    albedo *= _BaseColor;
#ifdef BASE_MAP
    albedo *= texture(_BaseMap, v_uv * _BaseMap_ST.xy + _BaseMap_ST.zw);
#endif

    float soft = max(_Softness, 1e-3);
    float alpha = smoothstep(0.0, soft, fibres + 0.3 - 1.1 * v_edge) * albedo.a;
    vec3 rgb = albedo.rgb * v_light * (0.85 + 0.3 * fibres);
    rgb = mix(rgb, _FinalColor.rgb, _FinalColor.a);
    if (u_fog != 0) {
        rgb = mix(rgb, _GlobalLinearFogColor.rgb, LinearFog(v_worldPosition, v_fogScale));
    }
    fragColor = vec4(rgb, alpha);
}
)";

// The colour uniforms carry the names the materials use.
constexpr auto kFragment = Join("#define FLUFF_PRIMARY ", FluffShader::primaryColor,
                                "\n#define FLUFF_SECONDARY ", FluffShader::secondaryColor, "\n",
                                kFluffFragmentInputs, kSceneLighting, kFluffFragmentMain);

using T = engine::ShaderPropertyType;

const engine::Shader::Property kProperties[] = {
    {FluffShader::primaryColor, T::Color, {1.0f, 0.74f, 0.86f, 1}},
    {FluffShader::secondaryColor, T::Color, {0.78f, 0.88f, 1.0f, 1}},
    {"_BaseColor", T::Color, glm::vec4(1.0f)},
    {"_FinalColor", T::Color, glm::vec4(0.0f)},
    {"_BaseMap_ST", T::Vector, {1, 1, 0, 0}},
    {"_FluffScale", T::Float, {4, 0, 0, 0}},
    {"_RimPower", T::Float, {1.6f, 0, 0, 0}},
    {"_Softness", T::Float, {0.35f, 0, 0, 0}},
    {"_GlobalLinearFogCenter", T::Vector, glm::vec4(0.0f)},
    {"_GlobalLinearFogStart", T::Vector, glm::vec4(0.0f)},
    {"_GlobalLinearFogExtend", T::Vector, glm::vec4(0.0f)},
    {"_GlobalLinearFogColor", T::Color, {0, 0, 0, 1}},
    {"_BaseMap", T::Texture, glm::vec4(0.0f)},
};

}  // namespace

void FluffShader::Register() {
    engine::Shader::Program program;
    program.name = name;
    program.vertex = kVertex.data();
    program.fragment = kFragment.data();
    program.properties.assign(std::begin(kProperties), std::end(kProperties));
    program.renderQueue = engine::RenderQueue::Transparent;
    program.lit = true;
    program.cull = 2;
    // It samples _BaseMap only.
    program.features = engine::ShaderFeature::BaseMap;
    engine::Shader::Register(std::move(program));
}

}  // namespace Quoriel::Effects
