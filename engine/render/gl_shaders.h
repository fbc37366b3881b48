#pragma once

#include "engine/render/shader_source.h"

// The built-in programs' sources, in the form every program is given (see shader_source.h).
namespace engine::gl_shaders {

using shader_source::Join;
using shader_source::kSceneLighting;

inline constexpr char kLitVertexMain[] = R"(
in vec3 a_position;
in vec3 a_normal;
in vec4 a_color;
in vec2 a_uv;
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

inline constexpr auto kLitVertexText = Join(kSceneLighting, kLitVertexMain);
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

inline constexpr auto kLitFragmentText = Join(kLitFragmentInputs, kSceneLighting, kLitFragmentMain);
inline constexpr const char* kLitFragment = kLitFragmentText.data();

inline constexpr const char* kSkyboxVertex = R"(
in vec3 a_position;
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
in vec3 a_position;
in vec4 a_color;
in vec2 a_uv;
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

// The shadow map: depth only, seen from the light.
inline constexpr const char* kShadowDepthVertex = R"(
in vec3 a_position;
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
in vec3 a_position;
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
