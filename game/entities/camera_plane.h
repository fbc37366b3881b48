#pragma once

#include <array>
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/fields.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "entities/node.h"

namespace Quoriel::Application::Entities {

// A slab under the part of the ground the main camera sees, rebuilt every frame from the
// camera's frustum and handed to a collider once per physics step.
class CameraPlane : public Quoriel::Entities::Node {
    FLOSS_OBJECT(CameraPlane, Quoriel::Entities::Node, "Quoriel.Application.Entities.CameraPlane")

public:
    static constexpr std::array<uint32_t, 30> kIndices = {
        0, 1, 3, 1, 2, 3, 3, 6, 7, 2, 6, 3, 0, 4, 1, 1, 4, 5, 2, 1, 6, 1, 6, 5, 1, 6, 5, 1, 2, 6};

    float thickness = 10.0f;
    float yOffset = -2.0f;
    engine::Weak<engine::MeshFilter> meshFilter;
    engine::Weak<engine::MeshCollider> meshCollider;

    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "thickness", thickness);
        engine::Field(v, "yOffset", yOffset);
        engine::Field(v, "meshFilter", meshFilter);
        engine::Field(v, "meshCollider", meshCollider);
    }

    void OnLateFrame() override { UpdateMesh(); }
    void OnPhysicsStep() override { UpdateCollider(); }

    virtual void UpdateMesh();
    virtual void UpdateCollider();

    // The eight corners of the slab, in world space, for a camera.
    void BuildCorners(const engine::Camera& camera, std::array<glm::vec3, 8>& out) const;
    const std::array<glm::vec3, 8>& Vertices() const { return vertices; }

private:
    std::array<glm::vec3, 8> vertices{};  // in the plane's local space
};

}  // namespace Quoriel::Application::Entities
