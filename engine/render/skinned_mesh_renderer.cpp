/*
 * Gives a mesh drawn in its static pose its world bounds and its serialised fields; the bones are
 * stored but do not affect the bounds, and without a mesh the base class's bounds apply.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include "engine/core/scene_object.h"
#include "engine/render/asset_fields.h"

namespace engine {

Bounds SkinnedMeshRenderer::GetBounds() const {
    const Mesh* mesh = mesh_.Get();
    if (mesh == nullptr) {
        return Renderer::GetBounds();
    }
    return mesh->GetBounds().Transformed(GetTransform().LocalToWorldMatrix());
}

void SkinnedMeshRenderer::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    AssetField(v, "mesh", mesh_);
    Field(v, "rootBone", rootBone_);
    Field(v, "bones", bones_);
    Field(v, "updateWhenOffscreen", updateWhenOffscreen_);
}

}  // namespace engine
