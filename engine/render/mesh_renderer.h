#pragma once

#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"

namespace engine {

// Draws its object's MeshFilter mesh: sub-mesh i with material slot i (extra slots draw the last
// sub-mesh again).
class MeshRenderer : public Renderer {
    FLOSS_OBJECT(MeshRenderer, Renderer, "Engine.MeshRenderer")

public:
    MeshRenderer() = default;

    Bounds GetBounds() const override;
    DrawKind GetDrawKind() const override { return DrawKind::Mesh; }
    const Mesh* GetDrawMesh() const override;
};

}  // namespace engine
