// The slab under what the camera sees: which frustum edges its far side comes from.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/transform.h"
#include "game/entities/camera_plane.h"
#include "game/gameplay_fixture.h"

namespace Quoriel::Application::Testing {
namespace {

// The cross product with the unit direction is the distance from p to the endless line through a
// and b, which must differ. The tolerance grows with the distance from a: 1.001 at 100 units.
bool OnLine(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::cross(p - a, glm::normalize(b - a))) <
           1e-2f * glm::length(p - a) + 1e-3f;
}

TEST_F(GameplayTest,
       TheCameraPlaneTakesItsFarEdgeFromTheSideEdgesAtTheHorizonAndTheTopRaysLookingDown) {
    engine::SceneObject& object = ActiveScene().CreateObject("Camera");
    engine::Camera& camera = object.AddComponent<engine::Camera>();
    object.GetTransform().SetPosition({0, 10, 0});
    auto& plane = ActiveScene().CreateObject("Plane").AddComponent<Entities::CameraPlane>();

    struct Case {
        float pitch;
        bool fromSideEdges;
    };
    // The camera stands at height 10. A pitch of 5 leaves the upper far corners above the slab, a
    // pitch of 80 brings them below it.
    for (const Case c : {Case{5.0f, true}, Case{80.0f, false}}) {
        SCOPED_TRACE(c.pitch);
        object.GetTransform().SetEulerAngles({c.pitch, 0, 0});
        std::array<glm::vec3, 4> nl{}, fl{};
        camera.CalculateFrustumCorners({0, 0, 1, 1}, camera.NearClipPlane(),
                                       engine::StereoscopicEye::Mono, nl);
        camera.CalculateFrustumCorners({0, 0, 1, 1}, camera.FarClipPlane(),
                                       engine::StereoscopicEye::Mono, fl);
        // The camera gives its corners in its own space; the built corners are compared with them
        // in world space.
        std::array<glm::vec3, 4> n{}, f{};
        for (size_t i = 0; i < 4; ++i) {
            n[i] = object.GetTransform().TransformPoint(nl[i]);
            f[i] = object.GetTransform().TransformPoint(fl[i]);
        }
        std::array<glm::vec3, 8> v{};
        plane.BuildCorners(camera, v);
        // Makes sure the pitch really leads to the case named in the row, or the checks below
        // would test the wrong edges.
        EXPECT_EQ(f[1].y > plane.yOffset, c.fromSideEdges);
        if (c.fromSideEdges) {
            EXPECT_TRUE(OnLine(v[1], f[0], f[1]));
            EXPECT_TRUE(OnLine(v[2], f[3], f[2]));
        } else {
            EXPECT_TRUE(OnLine(v[1], f[1], n[1]));
            EXPECT_TRUE(OnLine(v[2], f[2], n[2]));
        }
        EXPECT_TRUE(OnLine(v[0], n[0], f[0]));
        // The last four corners are the first four lowered by the thickness, in the same order.
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_LT(glm::length(v[i + 4] - (v[i] - glm::vec3(0, plane.thickness, 0))), 1e-4f);
        }
    }
}

}  // namespace
}  // namespace Quoriel::Application::Testing
