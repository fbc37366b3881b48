#pragma once

#include <array>
#include <cstddef>

// Shader sources without their #version line: the backend puts "#version 330 core" (desktop)
// or "#version 300 es" with default precisions (phones) in front, so both dialects share them.
namespace engine::gl_shaders {

namespace detail {

// The parts one after the other, as one NUL-terminated text, at compile time.
template <std::size_t... N>
constexpr auto Join(const char (&... parts)[N]) {
    std::array<char, (N + ...) - sizeof...(N) + 1> joined{};
    std::size_t at = 0;
    auto append = [&](const char* part, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) {
            joined[at++] = part[i];
        }
    };
    (append(parts, N - 1), ...);
    return joined;
}

}  // namespace detail

// The scene's light and fog as every lit stage takes them: the uniforms, the ambient term (sky,
// horizon and ground by the normal's height) and linear fog (per axis, fog grows from `start` to
// `start + extend` away from the centre; the strongest axis wins). The vertex stage works out
// the fog's per-axis scale (1 / extend, 0 for an axis without fog) and hands it on flat, so a
// pixel pays no division for it.
inline constexpr char kSceneLighting[] = R"(
uniform int u_fog;
uniform vec4 _GlobalLinearFogCenter;
uniform vec4 _GlobalLinearFogStart;
uniform vec4 _GlobalLinearFogExtend;
uniform vec4 _GlobalLinearFogColor;
uniform int u_hasLight;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientEquator;
uniform vec3 u_ambientGround;

vec3 Ambient(vec3 n) {
    return n.y >= 0.0 ? mix(u_ambientEquator, u_ambientSky, n.y)
                      : mix(u_ambientEquator, u_ambientGround, -n.y);
}

vec3 LinearFogScale() {
    vec3 extend = _GlobalLinearFogExtend.xyz;
    return step(vec3(1e-5), extend) / max(extend, vec3(1e-5));
}

float LinearFog(vec3 p, vec3 scale) {
    vec3 d = abs(p - _GlobalLinearFogCenter.xyz);
    vec3 f = clamp((d - _GlobalLinearFogStart.xyz) * scale, 0.0, 1.0);
    return max(f.x, max(f.y, f.z));
}
)";

inline constexpr char kLitVertexMain[] = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_viewProjection;
uniform mat3 u_normalMatrix;
uniform int u_vertexAlpha;
out vec3 v_worldPosition;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
flat out vec3 v_fogScale;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_worldPosition = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    // VERTEX_COLOR_ALPHA: the vertex colour's red is how much of the material shows (a fade
    // painted black to white), chosen per vertex so no pixel pays for it.
    v_color = u_vertexAlpha != 0 ? vec4(1.0, 1.0, 1.0, a_color.r) : a_color;
    v_uv = a_uv;
    v_fogScale = LinearFogScale();
    gl_Position = u_viewProjection * world;
}
)";

inline constexpr auto kLitVertexText = detail::Join(kSceneLighting, kLitVertexMain);
inline constexpr const char* kLitVertex = kLitVertexText.data();

// Light modes: 0 the default (ambient from sky, horizon and ground plus the main light),
// 1 unlit, 2 toon (the main light in one hard step). Ambient and fog come from kSceneLighting,
// which stands between the material inputs and the rest.
inline constexpr char kLitFragmentInputs[] = R"(
in vec3 v_worldPosition;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
flat in vec3 v_fogScale;
uniform vec4 _BaseColor;
uniform vec4 _Color;
uniform vec4 _FinalColor;
uniform sampler2D _BaseMap;
uniform sampler2D _MainTex;
uniform vec4 _BaseMap_ST;
uniform int u_lightMode;
)";

// SHADOW_MAP (a define put in front by the backend) builds the variant that samples the shadow
// map; receivers draw with it only while a map is drawn. Kept out of the plain variant, since a
// software rasteriser runs both sides of a branch on a uniform for every pixel.
inline constexpr char kLitFragmentMain[] = R"(
layout(location = 0) out vec4 fragColor;
#ifdef SHADOW_MAP
uniform highp sampler2DShadow u_shadowMap;
uniform mat4 u_shadowMatrix;
uniform float u_shadowStrength;
uniform float u_shadowTexel;

// How much of the light reaches p (1: all of it), from four taps of the shadow map around it;
// outside the map everything is lit.
float Visibility(vec3 p) {
    vec4 s = u_shadowMatrix * vec4(p, 1.0);
    vec3 c = s.xyz / s.w * 0.5 + 0.5;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) {
        return 1.0;
    }
    float z = c.z - 0.002;
    float t = u_shadowTexel;
    float sum = texture(u_shadowMap, vec3(c.xy + vec2(-0.5, -0.5) * t, z)) +
                texture(u_shadowMap, vec3(c.xy + vec2(0.5, -0.5) * t, z)) +
                texture(u_shadowMap, vec3(c.xy + vec2(-0.5, 0.5) * t, z)) +
                texture(u_shadowMap, vec3(c.xy + vec2(0.5, 0.5) * t, z));
    return sum * 0.25;
}
#endif

void main() {
    vec4 albedo = _BaseColor * _Color * v_color;
#ifdef BASE_MAP
    albedo *= texture(_BaseMap, v_uv * _BaseMap_ST.xy + _BaseMap_ST.zw);
#endif
#ifdef MAIN_TEX
    albedo *= texture(_MainTex, v_uv);
#endif
    vec3 rgb = albedo.rgb;
    if (u_lightMode != 1) {
        float len = length(v_normal);
        vec3 n = len > 1e-6 ? v_normal / len : vec3(0.0, 1.0, 0.0);
        float ndl = u_hasLight != 0 ? dot(n, -u_lightDirection) : 0.0;
        float diffuse = u_lightMode == 2 ? smoothstep(-0.02, 0.02, ndl) : max(ndl, 0.0);
        rgb = albedo.rgb * (Ambient(n) + u_lightColor * diffuse);
    }
#ifdef SHADOW_MAP
    rgb *= 1.0 - u_shadowStrength * (1.0 - Visibility(v_worldPosition));
#endif
    rgb = mix(rgb, _FinalColor.rgb, _FinalColor.a);
    if (u_fog != 0) {
        rgb = mix(rgb, _GlobalLinearFogColor.rgb, LinearFog(v_worldPosition, v_fogScale));
    }
    fragColor = vec4(rgb, albedo.a);
}
)";

inline constexpr auto kLitFragmentText =
    detail::Join(kLitFragmentInputs, kSceneLighting, kLitFragmentMain);
inline constexpr const char* kLitFragment = kLitFragmentText.data();

inline constexpr const char* kSkyboxVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_inverseViewProjection;
out vec3 v_direction;
void main() {
    vec4 p = u_inverseViewProjection * vec4(a_position.xy, 1.0, 1.0);
    v_direction = p.xyz / p.w;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// A panorama (_MainTex, longitude across, latitude up) or, without one, a gradient from the
// ground through the horizon to the sky; tinted, exposed and turned about the vertical axis.
// FOG_SKYBOX_SPHERE lays the fog colour over it, full at and below the horizon and fading with
// height as (1 - up)^_FogPower.
inline constexpr const char* kSkyboxFragment = R"(
in vec3 v_direction;
uniform sampler2D _MainTex;
uniform int u_hasTexture;
uniform vec4 _Tint;
uniform float _Exposure;
uniform float _Rotation;
uniform vec4 _SkyColor;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform int u_skyFog;
uniform float _FogPower;
uniform vec4 _GlobalLinearFogColor;
layout(location = 0) out vec4 fragColor;
const float PI = 3.14159265358979;
void main() {
    vec3 d = normalize(v_direction);
    float a = radians(_Rotation);
    vec3 r = vec3(d.x * cos(a) - d.z * sin(a), d.y, d.x * sin(a) + d.z * cos(a));
    vec3 base;
    if (u_hasTexture != 0) {
        vec2 uv = vec2(atan(r.x, r.z) / (2.0 * PI) + 0.5, asin(clamp(r.y, -1.0, 1.0)) / PI + 0.5);
        base = texture(_MainTex, uv).rgb;
    } else if (r.y >= 0.0) {
        base = mix(_HorizonColor.rgb, _SkyColor.rgb, sqrt(r.y));
    } else {
        base = mix(_HorizonColor.rgb, _GroundColor.rgb, sqrt(-r.y));
    }
    vec3 rgb = base * _Tint.rgb * 2.0 * _Exposure;
    if (u_skyFog != 0) {
        float f = pow(clamp(1.0 - max(d.y, 0.0), 0.0, 1.0), max(_FogPower, 1e-3));
        rgb = mix(rgb, _GlobalLinearFogColor.rgb, f);
    }
    fragColor = vec4(rgb, 1.0);
}
)";

inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_viewProjection;
out vec4 v_color;
out vec2 v_uv;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = u_viewProjection * (u_model * vec4(a_position, 1.0));
}
)";

inline constexpr const char* kSpriteFragment = R"(
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform sampler2D _BaseMap;
uniform vec4 _BaseColor;
uniform vec4 _Color;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = v_color * _BaseColor * _Color;
#ifdef MAIN_TEX
    fragColor *= texture(_MainTex, v_uv);
#endif
#ifdef BASE_MAP
    fragColor *= texture(_BaseMap, v_uv);
#endif
}
)";

// The fluff shell around a candy layer: the lit vertex stage plus the object-space position, so
// the fibres stay on the candy while it spins, and its light: ambient, the main light wrapped
// softly around it and the rim's glow (thin sugar scatters light), lit per vertex since the
// shell's light changes slowly over it and its wisps hide the rest.
inline constexpr char kFluffVertexMain[] = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 3) in vec2 a_uv;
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

inline constexpr auto kFluffVertexText = detail::Join(kSceneLighting, kFluffVertexMain);
inline constexpr const char* kFluffVertex = kFluffVertexText.data();

// Spun sugar: warped value-noise fibres, wound around the shell's local y axis, mix the two fluff
// colours; the shell is dense where it faces the camera and breaks up into wisps towards its
// silhouette (alpha from the noise against the vertex stage's rim term), under the vertex
// stage's light. _BaseMap (a noise or detail texture) multiplies the colour; _FluffScale sets
// the fibre size, _RimPower how far in the rim reaches, _Softness how soft the wisps' edges are.
// Fog is Lit's (kSceneLighting).
inline constexpr char kFluffFragmentInputs[] = R"(
in vec3 v_worldPosition;
in vec3 v_objectPosition;
in vec2 v_uv;
in vec3 v_light;
in float v_edge;
flat in vec3 v_fogScale;
uniform vec4 Color_c97d19116e3241d894c530e054f82775;
uniform vec4 Color_673f1d79dc11465e87fad4b1024ef6d9;
uniform vec4 _BaseColor;
uniform vec4 _FinalColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform float _FluffScale;
uniform float _Softness;
)";

inline constexpr char kFluffFragmentMain[] = R"(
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

    vec4 primary = Color_c97d19116e3241d894c530e054f82775;
    vec4 secondary = Color_673f1d79dc11465e87fad4b1024ef6d9;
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

inline constexpr auto kFluffFragmentText =
    detail::Join(kFluffFragmentInputs, kSceneLighting, kFluffFragmentMain);
inline constexpr const char* kFluffFragment = kFluffFragmentText.data();

// The shadow map: depth only, seen from the light.
inline constexpr const char* kShadowDepthVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_viewProjection;
void main() {
    gl_Position = u_viewProjection * (u_model * vec4(a_position, 1.0));
}
)";

inline constexpr const char* kShadowDepthFragment = R"(
void main() {
}
)";

// The scene buffer stretched over the screen (a quad in clip space).
inline constexpr const char* kUpscaleVertex = R"(
layout(location = 0) in vec3 a_position;
out vec2 v_uv;
void main() {
    v_uv = a_position.xy * 0.5 + 0.5;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
)";

inline constexpr const char* kUpscaleFragment = R"(
in vec2 v_uv;
uniform sampler2D u_scene;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(u_scene, v_uv);
}
)";

}  // namespace engine::gl_shaders
