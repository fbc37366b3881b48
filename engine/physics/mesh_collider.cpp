/*
 * Keeps a private copy of a triangle mesh and computes its world box. Every set or clear raises
 * the mesh version, a refused mesh included, so version and content change together.
 */
#include "engine/physics/mesh_collider.h"

#include <glm/common.hpp>
#include <limits>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {

void MeshCollider::SetMesh(std::span<const glm::vec3> vertices, std::span<const uint32_t> indices) {
    // An empty index list passes, since 0 is divisible by 3, but HasMesh() stays false. With 4
    // vertices, index 3 is accepted and 4 refuses the whole mesh.
    bool valid = indices.size() % 3 == 0;
    for (size_t i = 0; valid && i < indices.size(); ++i) {
        valid = indices[i] < vertices.size();
    }
    if (!valid) {
        Log::Error("MeshCollider on '{}': refused a mesh of {} vertices and {} indices", Name(),
                   vertices.size(), indices.size());
        ClearMesh();
        return;
    }
    vertices_.assign(vertices.begin(), vertices.end());
    indices_.assign(indices.begin(), indices.end());
    ++meshVersion_;
}

void MeshCollider::ClearMesh() {
    vertices_.clear();
    indices_.clear();
    ++meshVersion_;
}

Bounds MeshCollider::WorldBounds() const {
    const Transform& t = GetTransform();
    // Without this return, an empty mesh would leave min above max.
    if (!HasMesh()) {
        return Bounds{t.TransformPoint(Center()), glm::vec3(0.0f)};
    }
    glm::vec3 min(std::numeric_limits<float>::max());
    glm::vec3 max(std::numeric_limits<float>::lowest());
    // Vertices that no triangle names still widen the box.
    for (const glm::vec3& v : vertices_) {
        const glm::vec3 w = t.TransformPoint(v + Center());
        min = glm::min(min, w);
        max = glm::max(max, w);
    }
    return Bounds::FromMinMax(min, max);
}

void MeshCollider::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    Field(v, "convex", convex_);
}

}  // namespace engine
