#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <span>
#include <string_view>

namespace engine {

struct DrawItem;

// How shadows are drawn. A shadow map costs a depth pass of every caster each frame, which a
// real GPU absorbs and software rendering does not; blob shadows are one soft quad laid on the
// receiver under each caster, drawn with the frame's other made-each-frame geometry.
enum class ShadowTier : int32_t { Off = 0, Blob = 1, Map = 2 };
// What the settings ask for; Auto picks the tier from the GL renderer's name.
enum class ShadowMode : int32_t { Auto = 0, Off = 1, Blob = 2, Map = 3 };

// The shadow settings of the run. Renderers' shadow flags decide who casts (casting mode not
// Off) and who receives, in both tiers.
class ShadowSettings {
public:
    static ShadowMode Mode() { return mode_; }
    // Takes effect at once; Auto keeps the tier chosen for the current renderer.
    static void SetMode(ShadowMode mode);
    static ShadowTier Tier() { return tier_; }
    // Called when a renderer starts, with its name (GL_RENDERER): chooses the Auto tier.
    static void SetRendererName(std::string_view name);
    // Software rasterisers (llvmpipe, softpipe, swrast, SwiftShader...) get blobs, GPUs maps.
    static ShadowTier TierForRenderer(std::string_view name);

    // Blob tier: darkness under a caster on its receiver, how far above a receiver a caster
    // still casts (the blob fades out on the way), and the blob's size over the caster's.
    static inline float blobStrength = 0.65f;
    static inline float blobMaxHeight = 4.0f;
    static inline float blobScale = 1.4f;
    // Map tier: the map's size in texels, the side of the square it covers around the camera's
    // view (world units), and the darkness of a fully shadowed point.
    static inline int mapSize = 1024;
    static inline float mapDistance = 36.0f;
    static inline float mapStrength = 0.45f;

    // Back to the start-up values (tests).
    static void Reset();

private:
    static void Resolve();

    static inline ShadowMode mode_ = ShadowMode::Auto;
    static inline ShadowTier autoTier_ = ShadowTier::Map;
    static inline ShadowTier tier_ = ShadowTier::Map;
};

// The shadow map of one camera pass: the light's view and what casts into it.
struct ShadowMapPass {
    glm::mat4 lightViewProjection{1.0f};
    std::span<const DrawItem> casters;
    int size = 1024;
    float strength = 0.45f;
};

}  // namespace engine
