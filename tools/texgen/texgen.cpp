// Makes the game's generated textures: candy layers, fluff noise, gates, track, ground, finish,
// obstacles and toppings. Every pixel comes from a fixed integer hash, so the output is the same
// on every machine and run; the PNGs are committed under assets/Textures and `--check` (run by
// the tests) says whether they still match what this program makes.
//
//   texgen --out DIR     write every texture below DIR (the assets folder)
//   texgen --check DIR   compare the textures below DIR with freshly made ones
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/texture.h"

namespace {

using engine::Color;
namespace fs = std::filesystem;

// ---- deterministic noise ----------------------------------------------------------------------

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float Hash01(int x, int y, uint32_t seed) {
    return static_cast<float>(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) >> 8) /
           16777216.0f;
}

float Smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Value noise with a lattice of `px` x `py` cells, wrapping so the image tiles.
float TiledNoise(float u, float v, int px, int py, uint32_t seed) {
    const float x = u * static_cast<float>(px);
    const float y = v * static_cast<float>(py);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = Smooth(x - static_cast<float>(x0));
    const float fy = Smooth(y - static_cast<float>(y0));
    auto at = [&](int i, int j) {
        const int wi = ((i % px) + px) % px;
        const int wj = ((j % py) + py) % py;
        return Hash01(wi, wj, seed);
    };
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}

// Octaves of tiled noise, 0..1, the first with `px` x `py` cells.
float Fbm(float u, float v, int px, int py, int octaves, uint32_t seed) {
    float sum = 0;
    float amplitude = 0.5f;
    float total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum +=
            amplitude * TiledNoise(u, v, px << o, py << o, seed + static_cast<uint32_t>(o) * 101u);
        total += amplitude;
        amplitude *= 0.5f;
    }
    return sum / total;
}

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

float Fbm(float u, float v, int period, int octaves, uint32_t seed) {
    return Fbm(u, v, period, period, octaves, seed);
}

Color Mix(const Color& a, const Color& b, float t) {
    return engine::LerpUnclamped(a, b, Clamp01(t));
}

float SmoothStep(float e0, float e1, float x) {
    return Smooth(Clamp01((x - e0) / (e1 - e0)));
}

// Diagonal stripes of `a` and `b`, four across, with soft edges.
std::function<Color(float, float)> Stripes(Color a, Color b) {
    return [a, b](float u, float v) {
        const float s = std::fmod((u + v) * 4.0f, 1.0f);
        const float t = SmoothStep(0.46f, 0.54f, s) - SmoothStep(0.96f, 1.0f, s);
        return Mix(a, b, t);
    };
}

constexpr float kPi = 3.14159265358979f;

// ---- the textures -----------------------------------------------------------------------------

struct Recipe {
    const char* path;  // below the assets folder
    int width;
    int height;
    std::function<Color(float u, float v)> pixel;  // u, v in 0..1, v = 0 at the top row
};

// Diagonal candy stripes of two colours, softened and bent by noise; tiles.
Color CandyStripes(float u, float v, const Color& a, const Color& b, int stripes, uint32_t seed) {
    const float warp = Fbm(u, v, 4, 3, seed) - 0.5f;
    const float s = std::sin((u + v + warp * 0.35f) * kPi * 2.0f * static_cast<float>(stripes));
    const Color base = Mix(a, b, SmoothStep(-0.35f, 0.35f, s));
    const float grain = Fbm(u, v, 16, 2, seed + 7) * 0.16f - 0.08f;
    return {Clamp01(base.r + grain), Clamp01(base.g + grain), Clamp01(base.b + grain), 1};
}

// ---- what tells good from bad without colour: good things are smooth with hearts and stars,
// bad ones striped with jagged edges ------------------------------------------------------------

float Cover(float d, float soft);

// Roughly the signed distance to a heart of about `size` centred at the origin, point down (y
// down): the heart curve (x^2 + y^2 - 1)^3 - x^2 y^3, scaled.
float Heart(float x, float y, float size) {
    const float hx = x / size * 1.25f;
    const float hy = -y / size * 1.25f + 0.15f;
    const float q = hx * hx + hy * hy - 1.0f;
    return (q * q * q - hx * hx * hy * hy * hy) * size * 0.6f;
}

// Signed distance to a five-pointed star of radius `r` at the origin.
float Star(float x, float y, float r) {
    const float a = std::atan2(y, x) + kPi * 0.5f;
    const float sector = 2.0f * kPi / 5.0f;
    const float f =
        std::fabs(std::fmod(a + sector * 10.0f, sector) - sector * 0.5f) / (sector * 0.5f);
    const float edge = r * (0.45f + 0.55f * f * f);  // points at f = 1
    return std::sqrt(x * x + y * y) - edge;
}

// The see-through veil of a good gate: a faint wash with a glossy band across its top and rows of
// hearts, white so the veil's colour tints it. The veil is about 1.5 times as wide as tall.
Color GoodVeil(float u, float v) {
    const float aspect = 1.47f;
    const float gloss = SmoothStep(0.08f, 0.16f, v) * (1.0f - SmoothStep(0.24f, 0.34f, v));
    const int row = static_cast<int>(v * 3.0f);
    const float shift = (row % 2) * 0.5f;
    const float cx = (std::fmod(u * 4.0f + shift, 1.0f) - 0.5f) * aspect / 4.0f * 3.0f;
    const float cy = std::fmod(v * 3.0f, 1.0f) - 0.55f;
    const float heart = Cover(Heart(cx, cy, 0.3f), 0.02f) * (v > 0.36f ? 1.0f : 0.0f);
    const float a = std::fmax(0.3f + 0.45f * gloss, heart);
    return {1, 1, 1, a};
}

// The veil of a bad gate: bold chevron stripes, dark and light, between saw-toothed bands at the
// top and bottom. Chevrons are the same mirrored, so the veil's front and back faces, seen one
// through the other, lie on each other.
Color BadVeil(float u, float v) {
    const float s = std::fmod((std::fabs(u - 0.5f) * 1.47f + v) * 3.0f, 1.0f);
    const float stripe = SmoothStep(0.45f, 0.5f, s) - SmoothStep(0.95f, 1.0f, s);
    const float tooth = std::fabs(std::fmod(u * 8.0f, 1.0f) - 0.5f) * 2.0f;  // 0..1..0
    const float edge = std::fmin(v, 1.0f - v);
    const bool jagged = edge < 0.06f + 0.1f * tooth;
    if (jagged) {
        return {0.2f, 0.2f, 0.2f, 1};
    }
    return stripe > 0.5f ? Color{0.25f, 0.25f, 0.25f, 1} : Color{1, 1, 1, 0.35f};
}

// Posts and banner of a good gate: smooth, with a glossy highlight running along them.
Color GoodFrame(float u, float v) {
    const float shine = 1.0f - SmoothStep(0.0f, 0.12f, std::fabs(u - 0.3f));
    const float g = Clamp01(0.82f + 0.1f * (1.0f - v) + 0.35f * shine);
    return {g, g, g, 1};
}

// Posts and banner of a bad gate: dark warning stripes across (the material tiles them along the
// post).
Color BadFrame(float u, float v) {
    const float s = std::fmod(u + v * 2.0f, 1.0f);
    const float t = SmoothStep(0.46f, 0.54f, s) - SmoothStep(0.96f, 1.0f, s);
    const float g = 1.0f - 0.72f * t;
    return {g, g, g, 1};
}

// A good candy layer: two colours swirled smoothly by noise (no stripes), glossy, sprinkled with
// little cream stars; tiles.
Color GoodLayer(float u, float v, const Color& a, const Color& b) {
    const float n = Fbm(u, v, 3, 3, 33);
    Color c = Mix(a, b, SmoothStep(0.35f, 0.65f, n));
    const float gloss = SmoothStep(0.55f, 0.75f, Fbm(u, v, 4, 2, 34)) * 0.18f;
    c = {Clamp01(c.r + gloss), Clamp01(c.g + gloss), Clamp01(c.b + gloss), 1};
    const int cx = static_cast<int>(u * 6);
    const int cy = static_cast<int>(v * 6);
    const float jx = Hash01(cx, cy, 35) * 0.4f - 0.2f;
    const float jy = Hash01(cx, cy, 36) * 0.4f - 0.2f;
    const float lx = u * 6 - static_cast<float>(cx) - 0.5f - jx;
    const float ly = v * 6 - static_cast<float>(cy) - 0.5f - jy;
    const float star = Cover(Star(lx, ly, 0.22f), 0.03f);
    return Mix(c, Color{1.0f, 0.97f, 0.88f, 1}, star);
}

// A bad candy layer: zigzag stripes of two colours with mouldy spots; tiles.
Color BadLayer(float u, float v, const Color& a, const Color& b) {
    const float zig = std::fabs(std::fmod(u * 8.0f, 1.0f) - 0.5f) * 0.25f;
    const float s = std::fmod((v + zig) * 5.0f, 1.0f);
    const float t = SmoothStep(0.44f, 0.5f, s) - SmoothStep(0.94f, 1.0f, s);
    Color c = Mix(a, b, t);
    const float grain = Fbm(u, v, 16, 2, 43) * 0.16f - 0.08f;
    c = {Clamp01(c.r + grain), Clamp01(c.g + grain), Clamp01(c.b + grain), 1};
    const float spots = Fbm(u, v, 8, 2, 42);
    const float d = SmoothStep(0.64f, 0.7f, spots);
    return Mix(c, Color{0.18f, 0.22f, 0.10f, 1}, d * 0.8f);
}

// ---- particle sprites: white or self-coloured shapes on transparent, soft at their rims --------

// Coverage of a shape whose signed distance (negative inside) is `d`, with an edge `soft` wide.
float Cover(float d, float soft) {
    return 1.0f - SmoothStep(-soft, soft, d);
}

// Signed distance to an ellipse with half axes `a`, `b` centred at (cx, cy), turned by `angle`
// (radians); close to the true distance for the gentle shapes used here.
float Ellipse(float x, float y, float cx, float cy, float a, float b, float angle) {
    const float dx = x - cx;
    const float dy = y - cy;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float u = (dx * c + dy * s) / a;
    const float v = (-dx * s + dy * c) / b;
    return (std::sqrt(u * u + v * v) - 1.0f) * std::fmin(a, b);
}

// Signed distance to a box with half sizes `hx`, `hy` and corners rounded by `r`.
float RoundBox(float x, float y, float hx, float hy, float r) {
    const float qx = std::fabs(x) - hx + r;
    const float qy = std::fabs(y) - hy + r;
    const float ox = std::fmax(qx, 0.0f);
    const float oy = std::fmax(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::fmin(std::fmax(qx, qy), 0.0f) - r;
}

// A drop of floss syrup: a round body brightest towards a highlight at the upper left, a
// slightly darker rim, soft edges; white so the spray's colour tints it.
Color Droplet(float u, float v) {
    const float x = u * 2.0f - 1.0f;
    const float y = v * 2.0f - 1.0f;
    const float d = std::sqrt(x * x + y * y);
    const float body = Cover(d - 0.78f, 0.14f);
    const float shade = 0.78f + 0.22f * (1.0f - SmoothStep(0.2f, 0.85f, d));
    const float hx = x + 0.3f;
    const float hy = y + 0.3f;
    const float glint = 1.0f - SmoothStep(0.05f, 0.28f, std::sqrt(hx * hx + hy * hy));
    const float g = Clamp01(shade + glint * 0.4f);
    return {g, g, g, body};
}

// A soft puff of dust or mist: a blurred round spot.
Color Puff(float u, float v) {
    const float x = u * 2.0f - 1.0f;
    const float y = v * 2.0f - 1.0f;
    const float a = 1.0f - SmoothStep(0.0f, 1.0f, std::sqrt(x * x + y * y));
    return {1, 1, 1, a * a};
}

// A fly seen from above, two frames of a wing beat side by side: a dark body with a round head,
// pale see-through wings raised (left frame) and swept back (right frame). Coloured itself: the
// particle colour stays white.
Color Fly(float u, float v) {
    const int frame = u < 0.5f ? 0 : 1;
    const float x = (u - 0.5f * static_cast<float>(frame)) * 4.0f - 1.0f;  // -1..1 in the tile
    const float y = v * 2.0f - 1.0f;                                       // down is +
    const float sweep = frame == 0 ? 0.55f : 1.05f;  // wing angle from the body's axis
    float wing = 0.0f;
    for (const float side : {-1.0f, 1.0f}) {
        const float angle = side * sweep;
        const float cx = side * 0.34f * std::sin(sweep + 0.35f);
        const float cy = 0.02f - 0.18f * std::cos(sweep);
        wing = std::fmax(wing, Cover(Ellipse(x, y, cx, cy, 0.2f, 0.42f, angle), 0.05f));
    }
    const float abdomen = Cover(Ellipse(x, y, 0.0f, 0.2f, 0.2f, 0.38f, 0.0f), 0.05f);
    const float thorax = Cover(Ellipse(x, y, 0.0f, -0.22f, 0.2f, 0.18f, 0.0f), 0.05f);
    const float head = Cover(Ellipse(x, y, 0.0f, -0.5f, 0.15f, 0.13f, 0.0f), 0.05f);
    const float body = std::fmax(abdomen, std::fmax(thorax, head));
    // Faint bands across the abdomen, a glint on the head: it reads as an insect, not a dot.
    const float band = 0.5f + 0.5f * std::sin((y - 0.2f) * 28.0f);
    const float tone = 0.06f + 0.06f * band * abdomen * (y > 0.0f ? 1.0f : 0.0f);
    const Color dark{tone, tone * 0.95f, tone * 1.1f, 1};
    const Color pale{0.82f, 0.88f, 0.95f, 0.5f * wing};
    Color c = body > 0.0f ? Mix(pale, dark, body) : pale;
    c.a = std::fmax(body, 0.5f * wing);
    return c;
}

// Distance from (x, y) to the segment a..b, less the radius: a capsule's signed distance.
float Capsule(float x, float y, float ax, float ay, float bx, float by, float radius) {
    const float px = x - ax;
    const float py = y - ay;
    const float dx = bx - ax;
    const float dy = by - ay;
    const float t = std::fmax(0.0f, std::fmin(1.0f, (px * dx + py * dy) / (dx * dx + dy * dy)));
    return std::hypot(px - dx * t, py - dy * t) - radius;
}

// The application's icon: a pink candy floss on its stick, on a sky-blue tile with rounded
// corners (transparent outside them), so it reads at 48 pixels as at 256.
Color AppIcon(float u, float v) {
    const float cu = std::fabs(u - 0.5f);
    const float cv = std::fabs(v - 0.5f);
    const float corner = 0.18f;
    const float qx = std::fmax(cu - (0.5f - corner), 0.0f);
    const float qy = std::fmax(cv - (0.5f - corner), 0.0f);
    const float outside = std::sqrt(qx * qx + qy * qy) - corner;  // > 0 beyond the tile
    Color c = Mix({0.55f, 0.84f, 1.0f, 1}, {0.33f, 0.62f, 0.96f, 1}, v);
    c.a = 1.0f - SmoothStep(-0.006f, 0.006f, outside);
    // The stick, from the middle of the cloud down.
    if (std::fabs(u - 0.5f) < 0.028f && v > 0.45f && v < 0.9f) {
        c = {0.96f, 0.88f, 0.72f, c.a};
    }
    // The cloud: three overlapping lobes with a fluffed edge, lighter towards the top left.
    const float lobes[3][3] = {{0.40f, 0.40f, 0.19f}, {0.60f, 0.38f, 0.20f}, {0.50f, 0.27f, 0.20f}};
    float inside = -1.0f;
    for (const auto& l : lobes) {
        const float dx = u - l[0];
        const float dy = v - l[1];
        inside = std::fmax(inside, l[2] - std::sqrt(dx * dx + dy * dy));
    }
    inside += (Fbm(u, v, 8, 3, 91) - 0.5f) * 0.04f;
    const float cloud = SmoothStep(-0.006f, 0.006f, inside);
    const Color pink =
        Mix({1.0f, 0.78f, 0.88f, 1}, {0.95f, 0.45f, 0.68f, 1}, Clamp01((u + v - 0.45f) * 1.4f));
    return Mix(c, {pink.r, pink.g, pink.b, c.a}, cloud);
}

// A hand pointing up with its index finger, white with a dark outline so that it reads over
// any scene: the hint of where to press.
Color PointingHand(float u, float v) {
    const float finger = Capsule(u, v, 0.45f, 0.14f, 0.45f, 0.60f, 0.1f);
    const float palm = Capsule(u, v, 0.50f, 0.70f, 0.60f, 0.70f, 0.17f);
    const float thumb = Capsule(u, v, 0.38f, 0.74f, 0.27f, 0.58f, 0.075f);
    const float knuckles = Capsule(u, v, 0.60f, 0.56f, 0.70f, 0.60f, 0.08f);
    const float d = std::fmin(std::fmin(finger, palm), std::fmin(thumb, knuckles));
    const float inside = 1.0f - SmoothStep(-0.006f, 0.006f, d + 0.03f);
    const float shape = 1.0f - SmoothStep(-0.006f, 0.006f, d);
    const float g = 0.12f + 0.88f * inside;
    return {g, g, g, shape};
}

// Paper confetti, four pieces in a 2 x 2 sheet: a rectangle with a fold, a square, a curled strip
// and a disc. White, shaded lightly (the fold, the curl) so each reads as paper; the particle
// colour tints it.
Color Confetti(float u, float v) {
    const int tile = (u < 0.5f ? 0 : 1) + (v < 0.5f ? 0 : 2);
    const float x = std::fmod(u, 0.5f) * 4.0f - 1.0f;
    const float y = std::fmod(v, 0.5f) * 4.0f - 1.0f;
    float d = 1.0f;
    float shade = 1.0f;
    switch (tile) {
        case 0:
            d = RoundBox(x, y, 0.75f, 0.45f, 0.06f);
            shade = x < 0.1f ? 1.0f : 0.82f;  // folded along a line
            break;
        case 1:
            d = RoundBox(x, y, 0.55f, 0.55f, 0.06f);
            shade = 0.88f + 0.12f * (y * -0.5f + 0.5f);
            break;
        case 2: {
            // A strip bent into a wave, its hollows in shadow.
            const float wave = 0.28f * std::sin(x * kPi * 1.2f);
            d = std::fmax(std::fabs(y - wave) - 0.17f, std::fabs(x) - 0.85f);
            shade = 0.8f + 0.2f * (0.5f + 0.5f * std::cos(x * kPi * 1.2f));
            break;
        }
        default:
            d = std::sqrt(x * x + y * y) - 0.6f;
            shade = 0.86f + 0.14f * Clamp01(0.5f - (x + y) * 0.5f);
            break;
    }
    return {shade, shade, shade, Cover(d, 0.06f)};
}

std::vector<Recipe> Recipes() {
    const Color pink{1.0f, 0.62f, 0.80f, 1};
    const Color cream{1.0f, 0.95f, 0.97f, 1};
    return {
        {"Textures/Fluff/fluff.noise.png", 128, 128,
         [](float u, float v) {
             // Streaky: long cells across, fine ones down, so it reads as fibres.
             const float n = Fbm(u, v, 2, 12, 4, 11) * 0.65f + Fbm(u, v, 4, 4, 3, 12) * 0.35f;
             const float g = SmoothStep(0.2f, 0.8f, n);
             return Color{g, g, g, 1};
         }},
        {"Textures/Candy/candy.initial.png", 128, 128,
         [=](float u, float v) { return CandyStripes(u, v, cream, pink, 3, 21); }},
        {"Textures/Candy/candy.positive.png", 128, 128,
         [](float u, float v) {
             return GoodLayer(u, v, {1.0f, 0.45f, 0.70f, 1}, {1.0f, 0.88f, 0.45f, 1});
         }},
        {"Textures/Candy/candy.negative.png", 128, 128,
         [](float u, float v) {
             return BadLayer(u, v, {0.45f, 0.80f, 0.25f, 1}, {0.50f, 0.28f, 0.70f, 1});
         }},
        {"Textures/Gates/gate.positive.png", 64, 128, GoodFrame},
        {"Textures/Gates/gate.negative.png", 64, 128, BadFrame},
        {"Textures/Gates/veil.positive.png", 128, 128, GoodVeil},
        {"Textures/Gates/veil.negative.png", 128, 128, BadVeil},
        {"Textures/Track/track.block.png", 128, 128,
         [](float u, float v) {
             // A pastel tile: four panels with soft grooves and a little grain.
             const float fu = std::fmod(u * 2.0f, 1.0f);
             const float fv = std::fmod(v * 2.0f, 1.0f);
             const float edge = std::fmin(std::fmin(fu, 1 - fu), std::fmin(fv, 1 - fv));
             const float light = 0.78f + 0.22f * SmoothStep(0.0f, 0.05f, edge);
             const float grain = Fbm(u, v, 16, 2, 51) * 0.08f - 0.04f;
             const Color base{0.98f, 0.90f, 0.82f, 1};
             return Color{Clamp01(base.r * light + grain), Clamp01(base.g * light + grain),
                          Clamp01(base.b * light + grain), 1};
         }},
        {"Textures/Track/ground.png", 128, 128,
         [](float u, float v) {
             // Soft meadow: two greens by large noise, flecks of a light one.
             const float n = Fbm(u, v, 4, 4, 61);
             Color c =
                 Mix({0.42f, 0.72f, 0.40f, 1}, {0.55f, 0.82f, 0.45f, 1}, SmoothStep(0.3f, 0.7f, n));
             const float fleck = Hash01(static_cast<int>(u * 128), static_cast<int>(v * 128), 62);
             if (fleck > 0.985f) {
                 c = Mix(c, {0.85f, 0.95f, 0.6f, 1}, 0.7f);
             }
             return c;
         }},
        {"Textures/Track/finish.png", 128, 128,
         [](float u, float v) {
             const int cell = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2;
             return cell == 0 ? Color{0.12f, 0.12f, 0.14f, 1} : Color{0.97f, 0.97f, 0.97f, 1};
         }},
        {"Textures/Obstacles/obstacle.stripes.png", 64, 64,
         Stripes({0.92f, 0.2f, 0.22f, 1}, {0.98f, 0.96f, 0.92f, 1})},
        // Warning stripes, red on near black: the frame of a gate that ends the run.
        {"Textures/Obstacles/lose.stripes.png", 64, 64,
         Stripes({0.9f, 0.1f, 0.12f, 1}, {0.09f, 0.07f, 0.08f, 1})},
        {"Textures/UI/hand.png", 128, 128, PointingHand},
        {"Textures/UI/icon.png", 256, 256, AppIcon},
        {"Textures/Toppings/sprinkles.png", 128, 128,
         [](float u, float v) {
             // Short dashes of five colours on transparent, one per cell of an 8 x 8 grid.
             const Color colours[] = {{1.0f, 0.35f, 0.45f, 1},
                                      {1.0f, 0.85f, 0.3f, 1},
                                      {0.4f, 0.8f, 1.0f, 1},
                                      {0.55f, 0.9f, 0.45f, 1},
                                      {0.85f, 0.55f, 1.0f, 1}};
             const int cx = static_cast<int>(u * 8);
             const int cy = static_cast<int>(v * 8);
             const float lx = u * 8 - static_cast<float>(cx) - 0.5f;
             const float ly = v * 8 - static_cast<float>(cy) - 0.5f;
             const float angle = Hash01(cx, cy, 71) * kPi;
             const float along = lx * std::cos(angle) + ly * std::sin(angle);
             const float across = -lx * std::sin(angle) + ly * std::cos(angle);
             const float dash = (1.0f - SmoothStep(0.22f, 0.28f, std::fabs(along))) *
                                (1.0f - SmoothStep(0.06f, 0.1f, std::fabs(across)));
             Color c = colours[Hash(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), 72) % 5];
             c.a = dash;
             return c;
         }},
        {"Textures/Effects/droplet.png", 32, 32, Droplet},
        {"Textures/Effects/puff.png", 32, 32, Puff},
        {"Textures/Effects/fly.png", 64, 32, Fly},
        {"Textures/Effects/confetti.png", 64, 64, Confetti},
    };
}

std::vector<uint8_t> Make(const Recipe& r) {
    engine::Texture2D image(r.width, r.height);
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(r.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(r.height);
            // SetPixel's row 0 is the bottom; recipes count from the top.
            image.SetPixel(x, r.height - 1 - y, r.pixel(u, v));
        }
    }
    return image.EncodeToPNG();
}

int Usage() {
    std::fprintf(stderr, "usage: texgen --out DIR | --check DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return Usage();
    }
    const std::string_view mode = argv[1];
    const fs::path root = argv[2];
    if (mode != "--out" && mode != "--check") {
        return Usage();
    }
    if (!fs::is_directory(root)) {
        std::fprintf(stderr, "texgen: %s is not a folder\n", root.string().c_str());
        return 2;
    }
    int failures = 0;
    for (const Recipe& r : Recipes()) {
        const std::vector<uint8_t> png = Make(r);
        const fs::path file = root / r.path;
        if (mode == "--check") {
            std::ifstream in(file, std::ios::binary);
            const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof()) {
                std::fprintf(stderr, "texgen: %s cannot be read\n", file.string().c_str());
                ++failures;
            } else if (stored != png) {
                std::fprintf(stderr,
                             "texgen: %s differs from what texgen makes (run texgen --out)\n",
                             file.string().c_str());
                ++failures;
            }
            continue;
        }
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "texgen: cannot write %s\n", file.string().c_str());
            ++failures;
        } else {
            std::printf("%s (%d x %d)\n", r.path, r.width, r.height);
        }
    }
    return failures == 0 ? 0 : 1;
}
