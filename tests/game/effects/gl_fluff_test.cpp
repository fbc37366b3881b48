// The game's candy-floss shader drawn by the GL backend offscreen and compared with a committed
// baseline.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/effects/fluff_shader.h"
#include "gl_test_support.h"

namespace engine {
namespace {

using Quoriel::Effects::FluffShader;
constexpr const char* kPrimary = FluffShader::primaryColor;
constexpr const char* kSecondary = FluffShader::secondaryColor;

class GlFluffTest : public testing::GlRenderTest {
protected:
    // As the game does at start-up, once the window (and its renderer) runs.
    static void SetUpTestSuite() {
        GlRenderTest::SetUpTestSuite();
        FluffShader::Register();
    }

    MeshRenderer& MakeObject(const char* name, Mesh& mesh, Material& material,
                             const glm::vec3& position, const glm::vec3& scale,
                             Transform* parent = nullptr) {
        SceneObject& o = ActiveScene().CreateObject(name, parent);
        o.GetTransform().SetLocalPosition(position);
        o.GetTransform().SetLocalScale(scale);
        o.AddComponent<MeshFilter>().SetSharedMesh(&mesh);
        auto& r = o.AddComponent<MeshRenderer>();
        r.SetSharedMaterial(&material);
        return r;
    }
    // A candy on a stick: a core and two fluff layers, the outer one drawn later.
    void MakeCandy(const glm::vec3& at, Material& fluff, const Color& primary,
                   const Color& secondary, const Color& outerPrimary, const Color& outerSecondary) {
        SceneObject& root = ActiveScene().CreateObject("candy");
        root.GetTransform().SetPosition(at);
        root.GetTransform().SetEulerAngles({0, 0, 12});
        Transform* t = &root.GetTransform();
        MakeObject("stick", *stick_, *stickMaterial_, {0, -1.1f, 0}, {1, 1, 1}, t);
        MakeObject("core", *sphere_, *core_, {0, 0, 0}, {0.8f, 0.55f, 0.8f}, t);
        struct Layer {
            float size;
            Color a, b;
            int queue;
        };
        for (const Layer& l : {Layer{1.0f, primary, secondary, 3000},
                               Layer{1.35f, outerPrimary, outerSecondary, 3001}}) {
            auto& r = MakeObject("fluff", *sphere_, fluff, {0, 0, 0},
                                 {l.size, l.size * 0.72f, l.size}, t);
            // Each layer draws its own instance in its own queue, its colours in a block.
            r.GetMaterial()->SetRenderQueue(l.queue);
            MaterialPropertyBlock block;
            block.SetColor(kPrimary, l.a);
            block.SetColor(kSecondary, l.b);
            r.SetPropertyBlock(block, 0);
        }
    }

    std::unique_ptr<Mesh> sphere_ = Mesh::CreateSphere(0.5f, 48, 32);
    std::unique_ptr<Mesh> stick_ = Mesh::CreateCylinder(0.04f, 1.6f, 12);
    std::unique_ptr<Material> core_ = Material::Create(Shader::kLit);
    std::unique_ptr<Material> stickMaterial_ = Material::Create(Shader::kLit);
};

// Two candies over a dark and a light backdrop, sharing one fluff material: pink and white on
// the left, a green-violet outer layer over a pink one on the right.
TEST_F(GlFluffTest, CandyFluffShells) {
    RenderSettings::SetAmbientSkyColor(Color(0.55f, 0.6f, 0.72f, 1));
    RenderSettings::SetAmbientEquatorColor(Color(0.45f, 0.42f, 0.45f, 1));
    RenderSettings::SetAmbientGroundColor(Color(0.25f, 0.22f, 0.2f, 1));
    SceneObject& sun = ActiveScene().CreateObject("sun");
    sun.GetTransform().SetEulerAngles({40, -30, 0});
    sun.AddComponent<Light>().SetColor(Color(1, 0.97f, 0.9f, 1));

    core_->SetColor("_BaseColor", Color(0.95f, 0.55f, 0.7f, 1));
    stickMaterial_->SetColor("_BaseColor", Color(0.93f, 0.86f, 0.7f, 1));
    auto backdrop = Material::Create(Shader::kLit);
    backdrop->EnableKeyword("LIGHT_MODE_UNLIT");
    backdrop->SetColor("_BaseColor", Color(0.16f, 0.18f, 0.26f, 1));
    auto light = Material::Create(Shader::kLit);
    light->EnableKeyword("LIGHT_MODE_UNLIT");
    light->SetColor("_BaseColor", Color(0.80f, 0.88f, 0.96f, 1));
    auto box = Mesh::CreateBox({4, 6, 0.1f});
    MakeObject("dark", *box, *backdrop, {-2, 0, 3}, {1, 1, 1});
    MakeObject("light", *box, *light, {2, 0, 3}, {1, 1, 1});

    auto fluff = Material::Create(FluffShader::name);
    EXPECT_EQ(fluff->RenderQueue(), RenderQueue::Transparent);
    MakeCandy({-1.1f, 0.2f, 0}, *fluff, Color(1, 0.72f, 0.86f, 1), Color(1, 1, 1, 1),
              Color(1, 0.6f, 0.8f, 1), Color(1, 0.92f, 0.97f, 1));
    MakeCandy({1.1f, 0.2f, 0}, *fluff, Color(1, 0.7f, 0.85f, 1), Color(1, 1, 1, 1),
              Color(0.55f, 0.95f, 0.45f, 1), Color(0.62f, 0.4f, 0.95f, 1));

    SceneObject& eye = ActiveScene().CreateObject("camera");
    eye.GetTransform().SetPosition({0, 0.2f, -5});
    auto& camera = eye.AddComponent<Camera>();
    camera.SetClearFlags(CameraClearFlags::SolidColor);
    camera.SetBackgroundColor(Color(0.1f, 0.1f, 0.12f, 1));
    camera.SetFieldOfView(40);
    const auto image = RenderToImage(camera, 320, 200);
    testing::ExpectMatchesGolden(*image, "candy_fluff");
}

}  // namespace
}  // namespace engine
