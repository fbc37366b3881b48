/*
 * Checks how a node passes simple calls such as colour, fade, sprite, mesh and velocity on to the
 * engine components on its object, and how the catalogues of materials and sprites report bad
 * names. The node tests add components to a bare object, call the node and then read the
 * components directly, so a wrong target shows. Reads and writes can follow different orders of
 * components, which is why several tests put more than one on the same object. The catalogue tests
 * use static managers and so reset them before use.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/resources.h"
#include "engine/render/render_types.h"

#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_text.h"
#include "entities/node.h"
#include "framework/managers/materials_manager.h"
#include "framework/managers/sprites_manager.h"
#include "support/scene_fixture.h"

namespace Quoriel::Entities {
namespace {

using engine::Color;

class DispatchTest : public engine::testing::SceneTest {
protected:
    Node& MakeNode() { return ActiveScene().CreateObject("n").AddComponent<Node>(); }
};

// The colour reads the first graphic of its list, and writes every graphic present.
TEST_F(DispatchTest, ColourReadsTheFirstFoundAndWritesAllPresent) {
    Node& n = MakeNode();
    // With no graphic to read, the answer is the clear colour, not a failure.
    EXPECT_EQ(n.GetColor(), Color::Clear());
    auto& sprite = n.Owner().AddComponent<engine::SpriteRenderer>();
    // Added after the sprite renderer but read before it: the order goes by kind of component, not
    // by when each was added.
    auto& camera = n.Owner().AddComponent<engine::Camera>();
    sprite.SetColor(Color(1, 0, 0, 1));
    camera.SetBackgroundColor(Color(0, 0, 1, 1));
    EXPECT_EQ(n.GetColor(), Color(0, 0, 1, 1)) << "the camera comes before the sprite renderer";
    auto& text = n.Owner().AddComponent<engine::UIText>();
    text.SetColor(Color(0, 1, 0, 0.5f));
    EXPECT_EQ(n.GetColor(), Color(0, 1, 0, 0.5f)) << "a UI text comes first of all";

    n.SetColor(0.2f, 0.3f, 0.4f, 0.5f);
    const Color c(0.2f, 0.3f, 0.4f, 0.5f);
    EXPECT_EQ(sprite.GetColor(), c);
    EXPECT_EQ(camera.BackgroundColor(), c);
    EXPECT_EQ(text.GetColor(), c);
}

// Setting a colour forces alpha to 1 on a mesh renderer, so the 0.1 given to a is lost, while a
// fade does reach the alpha. Both go to the renderer's own copy of the material, so two nodes can
// share one without changing each other.
TEST_F(DispatchTest, MeshRenderersColourTheirOwnInstanceWithOpaqueAlpha) {
    auto shared = engine::Material::Create();
    shared->SetColor(Base::materialColorValue, Color(1, 1, 1, 0.25f));
    Node& a = MakeNode();
    Node& b = MakeNode();
    auto& ra = a.Owner().AddComponent<engine::MeshRenderer>();
    auto& rb = b.Owner().AddComponent<engine::MeshRenderer>();
    ra.SetSharedMaterial(shared.get());
    rb.SetSharedMaterial(shared.get());
    a.SetColor(Color(1, 0, 0, 0.1f));
    EXPECT_EQ(ra.GetMaterial()->GetColor(Base::materialColorValue), Color(1, 0, 0, 1));
    EXPECT_EQ(shared->GetColor(Base::materialColorValue), Color(1, 1, 1, 0.25f))
        << "the shared material is untouched";
    // Nothing has been written to b yet, so its fade comes from the shared alpha of 0.25.
    EXPECT_FLOAT_EQ(b.GetFade(), 0.25f);
    b.SetFade(0.75f);
    EXPECT_FLOAT_EQ(rb.GetMaterial()->GetColor(Base::materialColorValue).a, 0.75f);
    EXPECT_EQ(rb.GetMaterial()->GetColor(Base::materialColorValue).r, 1.0f);
}

// Writing and reading a fade look in different orders: the write stops at the canvas group, the
// read starts with the image. With both present, 0.3 goes in and 1 comes back.
TEST_F(DispatchTest, FadeWritesOnlyTheFirstFoundAndKeepsTheColour) {
    Node& n = MakeNode();
    EXPECT_EQ(n.GetFade(), 0.0f);
    auto& image = n.Owner().AddComponent<engine::Image>();
    image.SetColor(Color(0.5f, 0.5f, 0.5f, 1));
    auto& group = n.Owner().AddComponent<engine::CanvasGroup>();
    n.SetFade(0.3f);
    EXPECT_FLOAT_EQ(group.Alpha(), 0.3f) << "a canvas group takes the fade first";
    EXPECT_EQ(image.GetColor(), Color(0.5f, 0.5f, 0.5f, 1)) << "and nothing else does";
    EXPECT_FLOAT_EQ(n.GetFade(), 1.0f) << "reading starts with the image";
    // Naming the graphic skips the search, so the image changes although a canvas group is there.
    n.SetFade(image, 0.6f);
    EXPECT_EQ(image.GetColor(), Color(0.5f, 0.5f, 0.5f, 0.6f));

    n.SetProgress(0.4f);
    EXPECT_FLOAT_EQ(n.GetProgress(), 0.4f);
    EXPECT_FLOAT_EQ(image.FillAmount(), 0.4f);
}

TEST_F(DispatchTest, TheWhiteSquareAndNoSpriteAreIgnored) {
    Node& n = MakeNode();
    auto& renderer = n.Owner().AddComponent<engine::SpriteRenderer>();
    auto& image = n.Owner().AddComponent<engine::Image>();
    auto texture = std::make_unique<engine::Texture2D>();
    auto placeholder = engine::Sprite::Create(texture.get());
    // Both sprites share one texture, so the source is what tells the placeholder from a real
    // sprite.
    placeholder->SetSource("Sprites/white-square", "Sprites/white-square.png");
    auto star = engine::Sprite::Create(texture.get());
    star->SetSource("Sprites/star", "Sprites/star.png");
    // The cast gives the null a sprite type for overload resolution.
    n.SetSprite(static_cast<engine::Sprite*>(nullptr));
    n.SetSprite(placeholder.get());
    EXPECT_EQ(renderer.GetSprite(), nullptr);
    EXPECT_EQ(image.OverrideSprite(), nullptr);
    n.SetSprite(star.get());
    EXPECT_EQ(renderer.GetSprite(), star.get());
    EXPECT_EQ(image.OverrideSprite(), star.get());
}

TEST_F(DispatchTest, AnUnknownMeshClearsTheMeshAndDisablesTheCollider) {
    Node& n = MakeNode();
    auto& filter = n.Owner().AddComponent<engine::MeshFilter>();
    auto& collider = n.Owner().AddComponent<engine::MeshCollider>();
    auto mesh = engine::Mesh::CreateBox();
    // Start from a real mesh, so that the null below shows the mesh was cleared.
    filter.SetSharedMesh(mesh.get());
    n.SetMesh("no-such-mesh");
    EXPECT_EQ(filter.SharedMesh(), nullptr);
    EXPECT_FALSE(collider.Enabled());
}

TEST_F(DispatchTest, BodiesPreferTheThreeDimensionalOneAndSimulateMeansNotKinematic) {
    Node& n = MakeNode();
    EXPECT_EQ(n.GetVelocity(), glm::vec3(0));
    auto& body2d = n.Owner().AddComponent<engine::Rigidbody2D>();
    body2d.SetVelocity({1, 2});
    EXPECT_EQ(n.GetVelocity(), glm::vec3(1, 2, 0));
    auto& body = n.Owner().AddComponent<engine::Rigidbody>();
    n.SetVelocity(3, 4, 5);
    EXPECT_EQ(body.Velocity(), glm::vec3(3, 4, 5));
    EXPECT_EQ(body2d.Velocity(), glm::vec2(3, 4)) << "both bodies present get the velocity";
    // The 2D body has no z, so the 9 read back next shows that the 3D body answers.
    n.SetVelocityZ(9);
    EXPECT_EQ(n.GetVelocity(), glm::vec3(3, 4, 9));
    n.SetAngularVelocity(2.0f);
    EXPECT_EQ(body2d.AngularVelocity(), 2.0f);
    EXPECT_EQ(body.AngularVelocity(), glm::vec3(0)) << "the one-float form is the 2D body's";
    n.SetAngularVelocityY(1.5f);
    EXPECT_EQ(body.AngularVelocity(), glm::vec3(0, 1.5f, 0));
    // One call, opposite flags: the 3D body becomes kinematic (true), the 2D one stops being
    // simulated (false).
    n.DisableSimulations();
    EXPECT_TRUE(body.IsKinematic());
    EXPECT_FALSE(body2d.Simulated());
    EXPECT_FALSE(n.GetSimulate());
    n.ResetVelocity();
    EXPECT_EQ(n.GetVelocity(), glm::vec3(0));
    EXPECT_EQ(n.GetAngularVelocity(), glm::vec3(0));
}

TEST(CatalogueTest, TwoAssetsWithOneNameStopTheLoading) {
    engine::RegisterRenderTypes();
    engine::Resources::SetRoot(std::filesystem::path(FLOSS_TEST_FIXTURES) / "catalogue");
    Managers::MaterialsManager::ResetForTests();
    try {
        Managers::MaterialsManager::Initialize();
        // ADD_FAILURE lets the test run on to the cleanup below, where FAIL would return and leave
        // the fixture root set for later tests.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Material with name <b>red</b> already added to the dictionary");
    }
    Managers::MaterialsManager::ResetForTests();
    engine::Resources::SetRoot(engine::Resources::DefaultRoot());
}

TEST(CatalogueTest, UnknownNamesFailWithTheirMessage) {
    Managers::SpritesManager::ResetForTests();
    Managers::SpritesManager::Initialize();
    try {
        Managers::SpritesManager::GetSpritesByName("ghost");
        FAIL();
    } catch (const KeyNotFoundException& e) {
        // The whole text is compared, tags included, so a change of wording breaks this test.
        EXPECT_STREQ(e.what(), "Sprite with name <b>ghost</b> did not found");
    }
}

}  // namespace
}  // namespace Quoriel::Entities
