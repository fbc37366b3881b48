/*
 * Switches between a shared mesh and a private copy, which GetMesh makes and which wins until
 * another mesh is set.
 */
#include "engine/render/mesh_filter.h"

#include "engine/render/asset_fields.h"

namespace engine {

void MeshFilter::SetSharedMesh(Mesh* mesh) {
    // Handing the filter its own mesh must not reset it, as that would destroy the mesh passed in.
    if (owned_ && owned_.get() == mesh) {
        return;
    }
    owned_.reset();
    shared_ = mesh;
}

Mesh& MeshFilter::GetMesh() {
    if (!owned_) {
        const Mesh* shared = shared_.Get();
        owned_ = shared ? shared->Clone() : std::make_unique<Mesh>();
    }
    return *owned_;
}

void MeshFilter::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Weak<Mesh> before = shared_;
    AssetField(v, "mesh", shared_);
    if (shared_ != before) {
        owned_.reset();
    }
}

}  // namespace engine
