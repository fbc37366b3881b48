// The character models of assets/Prefabs/Models in the poses their controllers give them, drawn by
// the GL backend offscreen and compared with committed baselines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animation_controller.h"
#include "engine/anim/animation_system.h"
#include "engine/assets/template_asset.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "game/effects/fluff_shader.h"
#include "gl_test_support.h"

namespace engine {
namespace {

// A parameter to set before the controller advances.
struct Param {
    const char* name;
    float value;  // bools: non-zero is true
};

// The transform at a '/'-separated path of child names below `from`.
Transform* AtPath(Transform& from, const std::string& path) {
    Transform* t = &from;
    size_t begin = 0;
    while (t != nullptr && begin <= path.size()) {
        const size_t slash = path.find('/', begin);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        t = t->Find(std::string_view(path).substr(begin, end - begin));
        begin = end + 1;
    }
    return t;
}

// Every shipped material, mesh, texture and model loads without a complaint, and the materials
// name shaders the renderer has once the game has registered its own.
class ShippedAssetsTest : public testing::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        RegisterAnimationTypes();
        Quoriel::Effects::FluffShader::Register();
        Resources::SetRoot(FLOSS_ASSETS_DIR);
    }
};

TEST_F(ShippedAssetsTest, LoadWithoutComplaint) {
    LogCapture log;
    const auto materials = Resources::LoadAll<Material>("Materials");
    EXPECT_FALSE(materials.empty());
    for (const Material* m : materials) {
        EXPECT_TRUE(Shader::IsKnown(m->ShaderName())) << m->Name() << ": " << m->ShaderName();
    }
    EXPECT_FALSE(Resources::LoadAll<Mesh>("Models").empty());
    for (const Texture2D* t : Resources::LoadAll<Texture2D>("Textures")) {
        EXPECT_GT(t->Width(), 0) << t->Name();
    }
    for (const char* model : {"runner", "girl"}) {
        EXPECT_NE(Resources::Load<TemplateAsset>(std::string("Prefabs/Models/") + model), nullptr);
    }
    for (const auto& line : log.Lines()) {
        EXPECT_LT(line.level, LogLevel::Warning) << line.text;
    }
}

class ModelRenderTest : public testing::GlRenderTest {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        RegisterAnimationTypes();
        Quoriel::Effects::FluffShader::Register();
        Resources::SetRoot(FLOSS_ASSETS_DIR);
        RenderSettings::SetAmbientSkyColor(Color(0.55f, 0.6f, 0.72f, 1));
        RenderSettings::SetAmbientEquatorColor(Color(0.45f, 0.42f, 0.45f, 1));
        RenderSettings::SetAmbientGroundColor(Color(0.25f, 0.22f, 0.2f, 1));
        SceneObject& sun = ActiveScene().CreateObject("sun");
        sun.GetTransform().SetEulerAngles({45, -35, 0});
        sun.AddComponent<Light>().SetColor(Color(1, 0.97f, 0.9f, 1));
    }

    // A copy of the model at `x`, posed by `params` after `seconds` of animation.
    AnimationController& Place(const char* model, float x, float yaw,
                               const std::vector<Param>& params, float seconds) {
        auto* asset = Resources::Load<TemplateAsset>(std::string("Prefabs/Models/") + model);
        EXPECT_NE(asset, nullptr) << model;
        SceneObject& copy = Instantiate(*asset->Root());
        copy.GetTransform().SetPosition({x, 0, 0});
        copy.GetTransform().SetEulerAngles({0, yaw, 0});
        auto* c = copy.GetComponent<AnimationController>();
        EXPECT_NE(c, nullptr) << model;
        for (const Param& p : params) {
            if (p.name == std::string("SpeedFactor")) {
                c->SetFloat(p.name, p.value);
            } else {
                c->SetBool(p.name, p.value != 0);
            }
        }
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            c->Advance(1.0f / 60);
        }
        return *c;
    }

    Camera& MakeCamera(const glm::vec3& position, const glm::vec3& euler) {
        SceneObject& o = ActiveScene().CreateObject("camera");
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetEulerAngles(euler);
        auto& camera = o.AddComponent<Camera>();
        camera.SetClearFlags(CameraClearFlags::SolidColor);
        camera.SetBackgroundColor(Color(0.78f, 0.86f, 0.95f, 1));
        camera.SetFieldOfView(19);
        return camera;
    }
};

// Idle, two moments of the run cycle, in the air and after a lost level, seen from the side
// (the runner faces +X of the picture).
TEST_F(ModelRenderTest, RunnerPoses) {
    LogCapture log;
    const float yaw = 90;
    Place("runner", -3.2f, yaw, {}, 0.5f);
    Place("runner", -1.6f, yaw, {{"IsLevelStarted", 1}, {"SpeedFactor", 1}}, 0.5f);
    Place("runner", 0.0f, yaw, {{"IsLevelStarted", 1}, {"SpeedFactor", 1}}, 0.85f);
    Place("runner", 1.6f, yaw, {{"IsLevelStarted", 1}, {"SpeedFactor", 1}, {"IsGrounded", 0}},
          0.5f);
    Place("runner", 3.2f, yaw, {{"IsLevelFinished", 1}, {"IsLevelFailed", 1}}, 1.0f);
    Camera& camera = MakeCamera({0, 1.1f, -10}, {0, 0, 0});
    const auto image = RenderToImage(camera, 640, 280);
    EXPECT_FALSE(log.Contains("not there")) << "every track finds its part";
    testing::ExpectMatchesGolden(*image, "model_runner_poses");
}

// The stick's top, where the candy goes, stays above the runner's head through the run.
TEST_F(ModelRenderTest, RunnerHoldsTheStickEndAboveItsHead) {
    AnimationController& c = Place("runner", 0, 0, {{"IsLevelStarted", 1}, {"SpeedFactor", 1}}, 0);
    Transform* end = AtPath(c.Owner().GetTransform(), "Body/ArmR/Stick/StickEnd");
    Transform* head = AtPath(c.Owner().GetTransform(), "Body/Head");
    ASSERT_NE(end, nullptr);
    ASSERT_NE(head, nullptr);
    for (int frame = 0; frame < 90; ++frame) {
        c.Advance(1.0f / 60);
        EXPECT_GT(end->Position().y, head->Position().y + 0.4f) << frame;
        EXPECT_GT(end->Position().z, head->Position().z) << "in front of the face, " << frame;
    }
}

// The shipped fluff material on a candy at the top of the running runner's stick.
TEST_F(ModelRenderTest, RunnerCarriesAFluffyCandy) {
    auto* fluff = Resources::Load<Material>("Materials/Candy/candy.fluff");
    ASSERT_NE(fluff, nullptr);
    EXPECT_EQ(fluff->ShaderName(), Quoriel::Effects::FluffShader::name);
    AnimationController& c =
        Place("runner", 0, 60, {{"IsLevelStarted", 1}, {"SpeedFactor", 1}}, 0.4f);
    Transform* end = AtPath(c.Owner().GetTransform(), "Body/ArmR/Stick/StickEnd");
    ASSERT_NE(end, nullptr);
    auto sphere = Mesh::CreateSphere(2.0f, 40, 28);
    SceneObject& candy = ActiveScene().CreateObject("candy", end);
    candy.GetTransform().SetLocalScale({0.19f, 0.14f, 0.19f});
    candy.AddComponent<MeshFilter>().SetSharedMesh(sphere.get());
    candy.AddComponent<MeshRenderer>().SetSharedMaterial(fluff);
    Camera& camera = MakeCamera({0.4f, 1.7f, -10}, {0, 0, 0});
    const auto image = RenderToImage(camera, 240, 280);
    testing::ExpectMatchesGolden(*image, "model_runner_candy");
}

// Idle, reaching out, looking at the candy, cheering and turned away, seen from the front.
TEST_F(ModelRenderTest, GirlPoses) {
    LogCapture log;
    const float yaw = 180;  // facing the camera
    Place("girl", -3.2f, yaw, {}, 0.5f);
    Place("girl", -1.6f, yaw, {{"IsCatching", 1}}, 0.6f);
    Place("girl", 0.0f, yaw, {{"IsCatching", 1}, {"IsEvaluating", 1}}, 0.8f);
    Place("girl", 1.6f, yaw, {{"IsCatching", 1}, {"IsEvaluating", 1}, {"IsLevelSucceded", 1}},
          0.65f);
    Place("girl", 3.2f, yaw, {{"IsCatching", 1}, {"IsEvaluating", 1}, {"IsLevelFailed", 1}}, 1.0f);
    Camera& camera = MakeCamera({0, 0.9f, -10}, {0, 0, 0});
    const auto image = RenderToImage(camera, 640, 280);
    EXPECT_FALSE(log.Contains("not there")) << "every track finds its part";
    testing::ExpectMatchesGolden(*image, "model_girl_poses");
}

}  // namespace
}  // namespace engine
