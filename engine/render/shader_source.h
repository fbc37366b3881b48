#pragma once

#include <array>
#include <cstddef>

// What a shader program's sources are written against. They come without their #version line:
// the backend puts "#version 330 core" (desktop) or "#version 300 es" with default precisions
// (phones, the browser) in front, and the defines of the variant being built (BASE_MAP,
// MAIN_TEX, SHADOW_MAP) after it, so one text serves both dialects and every variant.
//
// Vertex inputs are those of kVertexInputs, bound by name (a source gives them no location). Per
// draw the backend sets u_model, u_viewProjection and u_cameraPosition, and for lit
// programs u_normalMatrix, u_lightMode (0 lit, 1 unlit, 2 toon) and the uniforms of
// kSceneLighting; textures are bound in the order the program lists them.
namespace engine::shader_source {

// The vertex inputs of every program, at the locations every mesh and geometry upload feeds.
struct VertexInput {
    const char* name;
    unsigned location;
    int components;  // floats
};
inline constexpr unsigned kPosition = 0;
inline constexpr unsigned kNormal = 1;
inline constexpr unsigned kColor = 2;
inline constexpr unsigned kUv = 3;
inline constexpr VertexInput kVertexInputs[] = {
    {"a_position", kPosition, 3},
    {"a_normal", kNormal, 3},
    {"a_color", kColor, 4},
    {"a_uv", kUv, 2},
};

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

}  // namespace engine::shader_source
