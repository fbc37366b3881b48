/*
 * Builds a slab covering the part of the ground the camera sees, for both drawing and collision.
 * UpdateMesh finds the corners in world space, stores them in this object's space and fills the
 * mesh; UpdateCollider passes on the stored corners, so it has to run after UpdateMesh to match
 * the current view.
 */
#include "game/entities/camera_plane.h"

#include <glm/geometric.hpp>

#include "engine/core/transform.h"
#include "framework/managers/camera_manager.h"

namespace Quoriel::Application::Entities {

void CameraPlane::BuildCorners(const engine::Camera& camera, std::array<glm::vec3, 8>& out) const {
    std::array<glm::vec3, 4> nearCorners{};
    std::array<glm::vec3, 4> farCorners{};
    const glm::vec4 viewport(0.0f, 0.0f, 1.0f, 1.0f);
    camera.CalculateFrustumCorners(viewport, camera.NearClipPlane(), engine::StereoscopicEye::Mono,
                                   nearCorners);
    camera.CalculateFrustumCorners(viewport, camera.FarClipPlane(), engine::StereoscopicEye::Mono,
                                   farCorners);
    const engine::Transform& t = camera.GetTransform();
    std::array<glm::vec3, 4> n{};
    std::array<glm::vec3, 4> f{};
    for (size_t i = 0; i < 4; ++i) {
        // The frustum corners come in the camera's own space, and the ground test needs world
        // heights.
        n[i] = t.TransformPoint(nearCorners[i]);
        f[i] = t.TransformPoint(farCorners[i]);
    }
    // Where the line through a along d meets the ground, moved along d by yOffset.
    const float offset = yOffset;
    const auto ground = [offset](const glm::vec3& a, const glm::vec3& d) {
        // With yOffset 0, a = (0, 6, 0) and d = (0, 0.6, 0.8), the factor is -10 and the result
        // (0, 0, -8). d must not be level, as its height divides.
        return a + d * (offset - a.y / d.y);
    };
    out[0] = ground(n[0], glm::normalize(n[0] - f[0]));
    out[3] = ground(n[3], glm::normalize(n[3] - f[3]));
    // A far corner above yOffset means its sight line has not come down to the ground by the far
    // plane. The corner is then taken on the line through far corners 0 and 1; corner 2 does the
    // same with 3.
    out[1] = f[1].y > yOffset ? ground(f[0], glm::normalize(f[1] - f[0]))
                              : ground(f[1], glm::normalize(n[1] - f[1]));
    out[2] = f[2].y > yOffset ? ground(f[3], glm::normalize(f[2] - f[3]))
                              : ground(f[2], glm::normalize(n[2] - f[2]));
    for (size_t i = 0; i < 4; ++i) {
        // Each lower corner sits four places after the one above it.
        out[i + 4] = out[i] + glm::vec3(0.0f, -thickness, 0.0f);
    }
}

void CameraPlane::UpdateMesh() {
    Quoriel::Entities::Camera* entity = Quoriel::Managers::CameraManager::camera.Get();
    engine::Camera* camera = entity != nullptr ? entity->GetCamera() : nullptr;
    engine::MeshFilter* filter = meshFilter.Get();
    if (camera == nullptr || filter == nullptr) {
        return;
    }
    std::array<glm::vec3, 8> world{};
    BuildCorners(*camera, world);
    const engine::Transform& own = Owner().GetTransform();
    for (size_t i = 0; i < 8; ++i) {
        vertices[i] = own.InverseTransformPoint(world[i]);
    }
    static constexpr std::array<glm::vec3, 8> normals = {
        glm::vec3(0, 1, 0), glm::vec3(0, 1, 0), glm::vec3(0, 1, 0), glm::vec3(0, 1, 0),
        glm::vec3(0, 1, 0), glm::vec3(0, 1, 0), glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)};
    // Converted once, at compile time, to the index type the mesh is given here; the collider
    // takes kIndices directly.
    static constexpr std::array<int32_t, 30> triangles = [] {
        std::array<int32_t, 30> out{};
        for (size_t i = 0; i < 30; ++i) {
            out[i] = static_cast<int32_t>(kIndices[i]);
        }
        return out;
    }();
    engine::Mesh& mesh = filter->GetMesh();
    mesh.SetVertices(vertices);
    mesh.SetNormals(normals);
    mesh.SetTriangles(triangles);
}

void CameraPlane::UpdateCollider() {
    if (engine::MeshCollider* collider = meshCollider.Get()) {
        collider->SetMesh(vertices, kIndices);
    }
}

}  // namespace Quoriel::Application::Entities
