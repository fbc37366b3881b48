/*
 * Checks the camera's geometry and the choice of the main camera against values worked out by
 * hand. Each test sets up what it needs on a camera added to the active scene, because the results
 * depend on shared state: the screen size gives the aspect until a target texture is set, and the
 * static camera lookups search cameras across objects. The frustum corner test runs once per table
 * row, while the others cover point conversions, aspect and camera lookup.
 */
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "render_test_support.h"

namespace engine {
namespace {

using CameraTest = testing::RenderTest;

// Compares each axis with an absolute tolerance. The checks are non-fatal, so one failure still
// reports the other axes.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << "x";
    EXPECT_NEAR(a.y, b.y, tolerance) << "y";
    EXPECT_NEAR(a.z, b.z, tolerance) << "z";
}

// One row of the corner table. `viewport` is x, y, width and height as fractions of the view,
// `fov` is the vertical angle in degrees, and `z` is the distance along the camera's forward axis.
struct CornersCase {
    const char* name;
    bool orthographic;
    float fov;
    int width, height;
    glm::vec4 viewport;
    float z;
    std::array<glm::vec3, 4> expected;  // bottom-left, top-left, top-right, bottom-right
};

// The fixture base already brings in gtest's Test class, so the parameter comes from
// WithParamInterface; TestWithParam would inherit Test a second time.
class FrustumCornersTest : public CameraTest, public ::testing::WithParamInterface<CornersCase> {};

TEST_P(FrustumCornersTest, CornersAtADistanceInCameraSpace) {
    const CornersCase& c = GetParam();
    Screen::SetSize(c.width, c.height);
    auto& camera = ActiveScene().CreateObject("camera").AddComponent<Camera>();
    camera.SetOrthographic(c.orthographic);
    // This is half the view's height and matters only to the orthographic row: on a 200 by 100
    // screen the half width is 2 * 2 = 4.
    camera.SetOrthographicSize(2.0f);
    camera.SetFieldOfView(c.fov);
    // The camera's own placement does not matter: corners are in its space.
    camera.GetTransform().SetPosition({5, 6, 7});
    // A placement away from the origin makes corners given in world space fail the comparison.
    camera.GetTransform().SetEulerAngles({10, 20, 30});
    std::array<glm::vec3, 4> corners;
    camera.CalculateFrustumCorners(c.viewport, c.z, StereoscopicEye::Mono, corners);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(corners[static_cast<size_t>(i)], c.expected[static_cast<size_t>(i)]);
    }
}

// In perspective the half height is z * tan(fov / 2) and the half width is that times the aspect.
// The right half row spans x from -1 to 1 in full, so its viewport starting at 0.5 keeps 0 to 1.
INSTANTIATE_TEST_SUITE_P(Cases, FrustumCornersTest,
                         ::testing::Values(
                             // 90 degrees, square: the half height equals the distance.
                             CornersCase{"square",
                                         false,
                                         90,
                                         100,
                                         100,
                                         {0, 0, 1, 1},
                                         2,
                                         {{{-2, -2, 2}, {-2, 2, 2}, {2, 2, 2}, {2, -2, 2}}}},
                             // Portrait 1:2, so the half width is half the half height.
                             CornersCase{
                                 "portrait",
                                 false,
                                 90,
                                 100,
                                 200,
                                 {0, 0, 1, 1},
                                 1,
                                 {{{-0.5f, -1, 1}, {-0.5f, 1, 1}, {0.5f, 1, 1}, {0.5f, -1, 1}}}},
                             // The right half of the view only.
                             CornersCase{"right half",
                                         false,
                                         90,
                                         100,
                                         100,
                                         {0.5f, 0, 0.5f, 1},
                                         1,
                                         {{{0, -1, 1}, {0, 1, 1}, {1, 1, 1}, {1, -1, 1}}}},
                             // Orthographic: the size, whatever the distance.
                             CornersCase{"orthographic",
                                         true,
                                         60,
                                         200,
                                         100,
                                         {0, 0, 1, 1},
                                         9,
                                         {{{-4, -2, 9}, {-4, 2, 9}, {4, 2, 9}, {4, -2, 9}}}}),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in a parameter
                             // name, so "right half" becomes "right_half".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(CameraTest, ScreenAndWorldPointsConvertBothWays) {
    Screen::SetSize(540, 960);
    auto& camera = ActiveScene().CreateObject("camera").AddComponent<Camera>();
    camera.GetTransform().SetPosition({0, 5, -10});
    camera.GetTransform().SetEulerAngles({20, 15, 0});
    // The centre of the screen is straight ahead.
    const glm::vec3 ahead = camera.ScreenToWorldPoint({270, 480, 10});
    ExpectNear(ahead, camera.GetTransform().Position() + camera.GetTransform().Forward() * 10.0f);
    const glm::vec3 p(1.5f, 2.0f, 4.0f);
    const glm::vec3 s = camera.WorldToScreenPoint(p);
    // The z of a screen point carries its depth, which is what lets the conversion back recover
    // the same world point.
    ExpectNear(camera.ScreenToWorldPoint(s), p, 1e-3f);
    const Ray ray = camera.ScreenPointToRay({s.x, s.y});
    // Projects p onto the ray, which gives p itself only if the ray passes through it. This works
    // wherever the ray starts, but needs a direction of unit length.
    const glm::vec3 along = ray.origin + ray.direction * glm::dot(p - ray.origin, ray.direction);
    ExpectNear(along, p, 1e-3f);
    // Bottom left of the screen is (0, 0).
    const glm::vec3 corner = camera.WorldToScreenPoint(camera.ViewportToWorldPoint({0, 0, 3}));
    // The tolerance is looser because x and y are in pixels here.
    ExpectNear(corner, {0, 0, 3}, 1e-2f);
}

TEST_F(CameraTest, TheTargetTextureSetsTheAspect) {
    Screen::SetSize(540, 960);
    auto& camera = ActiveScene().CreateObject("camera").AddComponent<Camera>();
    EXPECT_FLOAT_EQ(camera.Aspect(), 540.0f / 960.0f);
    RenderTexture target(300, 100);
    camera.SetTargetTexture(&target);
    EXPECT_EQ(camera.PixelWidth(), 300);
    EXPECT_FLOAT_EQ(camera.Aspect(), 3.0f);
    // Half the width of the 300 by 100 target leaves 150 by 100, hence 1.5.
    camera.SetRect({0, 0, 0.5f, 1});
    EXPECT_FLOAT_EQ(camera.Aspect(), 1.5f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    auto& plain = ActiveScene().CreateObject("plain").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), nullptr);
    SceneObject& a = ActiveScene().CreateObject("a");
    a.SetTag("MainCamera");
    auto& first = a.AddComponent<Camera>();
    SceneObject& b = ActiveScene().CreateObject("b");
    b.SetTag("MainCamera");
    auto& second = b.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), &first);
    // The two tagged cameras drop out in different ways: this one by disabling the component, the
    // second by deactivating its object.
    first.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &second);
    b.SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    // The untagged camera is still listed although it can't be the main one; the disabled and
    // inactive ones are not.
    EXPECT_EQ(Camera::AllCameras().size(), 1u);
    EXPECT_EQ(Camera::AllCameras()[0], &plain);
}

}  // namespace
}  // namespace engine
