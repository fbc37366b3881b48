#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

// A triangle mesh in the object's local space, fed by whoever owns the geometry (a renderer's
// mesh, a procedural builder). It may be replaced every step: a mesh with the same vertex and
// index counts as the last one is updated in place without allocating.
//
// A convex mesh collides as the convex hull of its vertices and works on any body. A non-convex
// mesh collides triangle by triangle; it suits static and kinematic colliders (two non-convex
// meshes never touch each other).
class MeshCollider final : public Collider {
    FLOSS_OBJECT(MeshCollider, Collider, "Engine.MeshCollider")

public:
    MeshCollider() : Collider(ColliderKind::Mesh) {}

    // Copies the mesh. `indices` holds three vertex indices per triangle; a mesh whose index
    // count is not a multiple of three or that names a missing vertex is refused with a log
    // message and leaves the collider without a mesh.
    void SetMesh(std::span<const glm::vec3> vertices, std::span<const uint32_t> indices);
    void ClearMesh();
    bool HasMesh() const { return !vertices_.empty() && !indices_.empty(); }
    std::span<const glm::vec3> Vertices() const { return vertices_; }
    std::span<const uint32_t> Indices() const { return indices_; }
    // Changes whenever the mesh is set or cleared.
    uint32_t MeshVersion() const { return meshVersion_; }

    bool IsConvex() const { return convex_; }
    void SetConvex(bool convex) { convex_ = convex; }

    Bounds WorldBounds() const override;
    void VisitFields(FieldVisitor& v) override;

private:
    std::vector<glm::vec3> vertices_;
    std::vector<uint32_t> indices_;
    uint32_t meshVersion_ = 0;
    bool convex_ = false;
};

}  // namespace engine
