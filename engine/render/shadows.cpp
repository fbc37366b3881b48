/*
 * Keeps the effective shadow tier in step with two inputs: the requested mode and the tier picked
 * from the renderer's name. Each setter stores its input and resolves again, so they work in
 * either order.
 */
#include "engine/render/shadows.h"

#include "engine/render/render_scale.h"

namespace engine {

void ShadowSettings::SetMode(ShadowMode mode) {
    mode_ = mode;
    Resolve();
}

void ShadowSettings::SetRendererName(std::string_view name) {
    autoTier_ = TierForRenderer(name);
    Resolve();
}

ShadowTier ShadowSettings::TierForRenderer(std::string_view name) {
    return IsSoftwareRenderer(name) ? ShadowTier::Blob : ShadowTier::Map;
}

void ShadowSettings::Resolve() {
    switch (mode_) {
        case ShadowMode::Auto:
            tier_ = autoTier_;
            break;
        case ShadowMode::Off:
            tier_ = ShadowTier::Off;
            break;
        case ShadowMode::Blob:
            tier_ = ShadowTier::Blob;
            break;
        case ShadowMode::Map:
            tier_ = ShadowTier::Map;
            break;
    }
}

// Sets tier_ directly to what Auto with a Map autoTier_ resolves to. The detected renderer is
// forgotten until SetRendererName runs again.
void ShadowSettings::Reset() {
    mode_ = ShadowMode::Auto;
    autoTier_ = ShadowTier::Map;
    tier_ = ShadowTier::Map;
    blobStrength = 0.65f;
    blobMaxHeight = 4.0f;
    blobScale = 1.4f;
    mapSize = 1024;
    mapDistance = 36.0f;
    mapStrength = 0.45f;
}

}  // namespace engine
