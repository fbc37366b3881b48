#pragma once

#include "engine/render/renderer.h"

namespace engine {

class ParticleSystem;

// Draws the particles of its object's ParticleSystem as quads facing the camera, each tinted by
// its particle's colour, with its material (default: the built-in soft spot).
class ParticleSystemRenderer : public Renderer {
    FLOSS_OBJECT(ParticleSystemRenderer, Renderer, "Engine.ParticleSystemRenderer")

public:
    ParticleSystemRenderer() = default;

    Bounds GetBounds() const override;
    DrawKind GetDrawKind() const override { return DrawKind::Dynamic; }
    void WriteGeometry(const RenderView& view, GeometryWriter& out) override;
    const Material* FallbackMaterial() const override;

private:
    ParticleSystem* System() const;
};

}  // namespace engine
