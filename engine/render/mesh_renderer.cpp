/*
 * Looks up the owner's MeshFilter on each call and caches nothing, moves the mesh's local bounds
 * into world space, and falls back to the base bounds without a mesh.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/scene_object.h"
#include "engine/render/asset_fields.h"

namespace engine {

const Mesh* MeshRenderer::GetDrawMesh() const {
    const MeshFilter* filter = Owner().GetComponent<MeshFilter>();
    return filter ? filter->SharedMesh() : nullptr;
}

Bounds MeshRenderer::GetBounds() const {
    const Mesh* mesh = GetDrawMesh();
    if (mesh == nullptr) {
        return Renderer::GetBounds();
    }
    return mesh->GetBounds().Transformed(GetTransform().LocalToWorldMatrix());
}

}  // namespace engine
