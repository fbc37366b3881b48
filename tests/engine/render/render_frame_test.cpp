// The render step's decisions (what each camera draws, in which order, into which target) seen
// through a backend that records its passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/template_asset.h"
#include "engine/core/instantiate.h"
#include "engine/core/time.h"
#include "engine/render/builtin_resources.h"
#include "engine/render/camera.h"
#include "engine/render/debug_lines.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/render/shadows.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "render_test_support.h"

namespace engine {
namespace {

using testing::RecordingBackend;

class RenderFrameTest : public testing::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        auto backend = std::make_unique<RecordingBackend>();
        recorder = backend.get();
        RenderSystem::SetBackend(std::move(backend));
        box = Mesh::CreateBox();
    }
    void TearDown() override {
        RenderSystem::SetBackend(nullptr);
        RenderTest::TearDown();
    }

    Camera& MakeCamera(const char* name, float depth = 0) {
        SceneObject& o = ActiveScene().CreateObject(name);
        auto& c = o.AddComponent<Camera>();
        c.SetClearFlags(CameraClearFlags::SolidColor);
        c.SetDepth(depth);
        return c;
    }
    Material& MakeMaterial(int queue) {
        materials.push_back(Material::Create());
        materials.back()->SetRenderQueue(queue);
        return *materials.back();
    }
    MeshRenderer& MakeBox(const char* name, const glm::vec3& position, Material& material,
                          int layer = 0) {
        SceneObject& o = ActiveScene().CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(position);
        o.AddComponent<MeshFilter>().SetSharedMesh(box.get());
        auto& r = o.AddComponent<MeshRenderer>();
        r.SetSharedMaterial(&material);
        return r;
    }
    static std::vector<std::string> Drawn(const std::vector<DrawItem>& items) {
        std::vector<std::string> out;
        for (const DrawItem& i : items) {
            out.push_back(i.renderer ? i.renderer->Owner().Name() : "(ui)");
        }
        return out;
    }
    void Render() {
        recorder->passes.clear();
        RenderSystem::Instance().Render();
    }

    RecordingBackend* recorder = nullptr;
    std::unique_ptr<Mesh> box;
    std::vector<std::unique_ptr<Material>> materials;
};

using Names = std::vector<std::string>;

TEST_F(RenderFrameTest, OpaqueFrontToBackThenTransparentBackToFrontByQueue) {
    MakeCamera("camera");
    Material& opaque = MakeMaterial(-1);
    Material& early = MakeMaterial(1500);
    Material& glass = MakeMaterial(3000);
    Material& late = MakeMaterial(3100);
    MakeBox("opaque5", {0, 0, 5}, opaque);
    MakeBox("opaque3", {0, 0, 3}, opaque);
    MakeBox("early20", {0, 0, 20}, early);
    MakeBox("glass4", {0, 0, 4}, glass);
    MakeBox("opaque10", {0, 0, 10}, opaque);
    MakeBox("glass8", {0, 0, 8}, glass);
    MakeBox("late2", {0, 0, 2}, late);
    Render();
    ASSERT_EQ(recorder->passes.size(), 1u);
    EXPECT_EQ(Drawn(recorder->passes[0].items),
              (Names{"early20", "opaque3", "opaque5", "opaque10", "glass8", "glass4", "late2"}));

    // Among transparent renderers of one queue the sorting order comes before distance.
    Material& glassToo = MakeMaterial(3000);
    MakeBox("glassFar", {0, 0, 30}, glassToo).SetSortingOrder(1);
    Render();
    EXPECT_EQ(Drawn(recorder->passes[0].items), (Names{"early20", "opaque3", "opaque5", "opaque10",
                                                       "glass8", "glass4", "glassFar", "late2"}));
}

TEST_F(RenderFrameTest, EqualDistancesDrawInTheOrderRenderersWereEnabled) {
    MakeCamera("camera");
    Material& m = MakeMaterial(-1);
    MakeBox("first", {1, 0, 5}, m);
    MakeBox("second", {-1, 0, 5}, m);
    MakeBox("third", {0, 1, 5}, m);
    Render();
    EXPECT_EQ(Drawn(recorder->passes[0].items), (Names{"first", "second", "third"}));
}

// Opaque things go front to back by their centres, so a long ground under them (its nearest point
// at the camera's feet) draws after what stands on it. Nested things share a centre: of opaque
// ones the outermost goes first (its nearest point is the nearest), so the depth test hides the
// inner ones before they are shaded; blended ones keep the order of their centres, then of
// enabling.
TEST_F(RenderFrameTest, OfNestedOpaqueThingsTheOutermostDrawsFirstAndAGroundAfterWhatStandsOnIt) {
    MakeCamera("camera");
    Material& opaque = MakeMaterial(2000);
    Material& glass = MakeMaterial(3000);
    for (const auto& [name, scale] :
         {std::pair{"inner", 1.0f}, {"outer", 3.0f}, {"middle", 2.0f}}) {
        MakeBox(name, {0, 0, 10}, opaque).GetTransform().SetLocalScale(glm::vec3(scale));
    }
    MakeBox("ground", {0, -3, 30}, opaque).GetTransform().SetLocalScale({20.0f, 1.0f, 60.0f});
    MakeBox("innerGlass", {0, 0, 6}, glass);
    MakeBox("outerGlass", {0, 0, 6}, glass).GetTransform().SetLocalScale(glm::vec3(3.0f));
    Render();
    EXPECT_EQ(Drawn(recorder->passes[0].items),
              (Names{"outer", "middle", "inner", "ground", "innerGlass", "outerGlass"}));
}

TEST_F(RenderFrameTest, LayersOutsideTheMaskAndObjectsOutsideTheViewAreSkipped) {
    Camera& camera = MakeCamera("camera");
    camera.SetCullingMask(~(1u << 5));
    Material& m = MakeMaterial(-1);
    MakeBox("seen", {0, 0, 5}, m);
    MakeBox("behind", {0, 0, -5}, m);
    MakeBox("far", {0, 0, 2000}, m);
    MakeBox("aside", {50, 0, 5}, m);
    MakeBox("ui", {0, 0, 5}, m, 5);
    auto& disabled = MakeBox("disabled", {0, 0, 5}, m);
    disabled.SetEnabled(false);
    SceneObject& inactive = MakeBox("inactive", {0, 0, 5}, m).Owner();
    inactive.SetActive(false);
    // No mesh, or no material: nothing to draw.
    SceneObject& empty = ActiveScene().CreateObject("empty");
    empty.GetTransform().SetPosition({0, 0, 5});
    empty.AddComponent<MeshRenderer>().SetSharedMaterial(&m);
    MakeBox("bare", {0, 0, 6}, m).SetSharedMaterial(nullptr);
    Render();
    EXPECT_EQ(Drawn(recorder->passes[0].items), (Names{"seen"}));
    EXPECT_EQ(RenderSystem::Instance().LastFrameStats().culled, 3);
}

TEST_F(RenderFrameTest, EveryMaterialSlotDrawsItsSubMesh) {
    MakeCamera("camera");
    Material& a = MakeMaterial(-1);
    Material& b = MakeMaterial(3000);
    box->SetSubMeshCount(2);
    auto& r = MakeBox("two", {0, 0, 5}, a);
    Material* slots[] = {&a, &b, &a};
    r.SetSharedMaterials(slots);
    MaterialPropertyBlock block;
    block.SetColor("_BaseColor", Color(1, 0, 0, 1));
    r.SetPropertyBlock(block, 1);
    Render();
    const auto& items = recorder->passes[0].items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].subMesh, 0);
    EXPECT_EQ(items[1].subMesh, 1);  // the extra slot draws the last sub-mesh again
    EXPECT_EQ(items[1].material, &a);
    EXPECT_EQ(items[2].subMesh, 1);
    EXPECT_EQ(items[2].material, &b);
    EXPECT_NE(items[2].slotBlock, nullptr);
    EXPECT_EQ(items[0].slotBlock, nullptr);
}

// What goes at the render scale: the world of a base camera and of an overlay camera that draws
// against its depth; not an overlay camera that clears the depth (the UI camera), nor a camera
// with no world to draw (over a screen of UI it only clears: no buffer to stretch).
TEST_F(RenderFrameTest, OnlyPassesThatDrawAWorldGoAtTheRenderScale) {
    Camera& world = MakeCamera("world", 0);
    Camera& empty = MakeCamera("empty", 1);
    empty.SetCullingMask(0);
    Camera& keepsDepth = MakeCamera("keepsDepth");
    keepsDepth.SetRenderType(CameraRenderType::Overlay);
    keepsDepth.SetClearDepth(false);
    Camera& ui = MakeCamera("ui");
    ui.SetRenderType(CameraRenderType::Overlay);
    world.AddToStack(keepsDepth);
    world.AddToStack(ui);
    MakeBox("box", {0, 0, 5}, MakeMaterial(-1));
    Render();
    struct Case {
        const Camera* camera;
        bool scaled;
    };
    const auto& p = recorder->passes;
    ASSERT_EQ(p.size(), 4u);
    for (const Case& c : {Case{&world, true}, {&keepsDepth, true}, {&ui, false}, {&empty, false}}) {
        const auto found = std::find_if(p.begin(), p.end(),
                                        [&](const auto& pass) { return pass.camera == c.camera; });
        ASSERT_NE(found, p.end()) << c.camera->Owner().Name();
        EXPECT_EQ(found->scaled, c.scaled) << c.camera->Owner().Name();
    }
}

TEST_F(RenderFrameTest, BaseCamerasByDepthEachFollowedByItsOverlays) {
    RenderTexture target(64, 32);
    Camera& late = MakeCamera("late", 1);
    late.SetClearFlags(CameraClearFlags::Skybox);
    Camera& offscreen = MakeCamera("offscreen", 0);
    offscreen.SetTargetTexture(&target);
    offscreen.SetBackgroundColor(Color(0, 0, 1, 1));
    Camera& ui = MakeCamera("ui");
    ui.SetRenderType(CameraRenderType::Overlay);
    Camera& hidden = MakeCamera("hidden");
    hidden.SetRenderType(CameraRenderType::Overlay);
    hidden.SetEnabled(false);
    offscreen.AddToStack(ui);
    offscreen.AddToStack(hidden);
    offscreen.AddToStack(ui);  // once only
    Material sky(Shader::kSkybox);
    RenderSettings::SetSkybox(&sky);
    Render();
    ASSERT_EQ(recorder->passes.size(), 3u);
    const auto& p = recorder->passes;
    EXPECT_EQ(p[0].camera, &offscreen);
    EXPECT_EQ(p[0].target, &target);
    EXPECT_TRUE(p[0].clearColor);
    EXPECT_EQ(p[0].clearColorValue, Color(0, 0, 1, 1));
    EXPECT_EQ(p[0].skybox, nullptr);
    EXPECT_EQ(p[1].camera, &ui);
    EXPECT_EQ(p[1].target, &target);  // the base camera's target
    EXPECT_FALSE(p[1].clearColor);
    EXPECT_TRUE(p[1].clearDepth);
    EXPECT_EQ(p[2].camera, &late);
    EXPECT_EQ(p[2].target, nullptr);
    EXPECT_EQ(p[2].skybox, &sky);

    late.SetClearFlags(CameraClearFlags::Depth);
    Render();
    EXPECT_FALSE(recorder->passes[2].clearColor);
    EXPECT_TRUE(recorder->passes[2].clearDepth);
}

TEST_F(RenderFrameTest, WithoutACameraOnTheScreenTheScreenIsClearedBlack) {
    Render();
    ASSERT_EQ(recorder->passes.size(), 1u);
    EXPECT_EQ(recorder->passes[0].camera, nullptr);
    EXPECT_TRUE(recorder->passes[0].clearColor);
    EXPECT_EQ(recorder->passes[0].clearColorValue, Color::Black());
}

struct QuadLayer : UiLayer {
    std::vector<const Texture*> textures;
    int builds = 0;
    void BuildUi(const RenderView&, UiDrawList& out) override {
        ++builds;
        for (const Texture* t : textures) {
            const glm::vec3 c[4] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
            out.AddQuad(c, {0, 0, 1, 1}, Color::White(), t);
        }
    }
};

TEST_F(RenderFrameTest, UiLayersDrawWithTheirCameraOrOverTheScreenInOrder) {
    Camera& world = MakeCamera("world");
    Camera& ui = MakeCamera("ui");
    ui.SetRenderType(CameraRenderType::Overlay);
    world.AddToStack(ui);
    Texture2D a(1, 1);
    Texture2D b(1, 1);
    QuadLayer canvas;
    canvas.textures = {&a, &a, &b, &a};
    QuadLayer second;
    second.textures = {&b};
    QuadLayer screen;
    screen.textures = {&a};
    auto& rs = RenderSystem::Instance();
    rs.AddUiLayer(second, &ui, 1);
    rs.AddUiLayer(canvas, &ui, 0);
    rs.AddUiLayer(screen, nullptr);
    Render();
    ASSERT_EQ(recorder->passes.size(), 3u);
    EXPECT_TRUE(recorder->passes[0].overlay.empty());
    const auto& overlay = recorder->passes[1].overlay;
    // Runs of one texture batch together; order is kept.
    ASSERT_EQ(overlay.size(), 4u);
    EXPECT_EQ(overlay[0].mainTexture, &a);
    EXPECT_EQ(overlay[0].indexCount, 12u);
    EXPECT_EQ(overlay[1].mainTexture, &b);
    EXPECT_EQ(overlay[2].mainTexture, &a);
    EXPECT_EQ(overlay[3].mainTexture, &b);  // the second layer
    EXPECT_EQ(recorder->passes[2].camera, nullptr);
    EXPECT_FALSE(recorder->passes[2].clearColor);  // the screen was drawn by a camera
    ASSERT_EQ(recorder->passes[2].overlay.size(), 1u);
    EXPECT_EQ(screen.builds, 1);
    rs.RemoveUiLayer(canvas);
    rs.RemoveUiLayer(second);
    rs.RemoveUiLayer(screen);
    Render();
    EXPECT_EQ(recorder->passes.size(), 2u);
}

TEST_F(RenderFrameTest, SpritesLinesAndTrailsWriteTheirTrianglesInWorldSpace) {
    MakeCamera("camera");
    Texture2D image(4, 2, Color::White());
    SceneObject& s = ActiveScene().CreateObject("sprite");
    s.GetTransform().SetPosition({0, 0, 5});
    auto& sprite = s.AddComponent<SpriteRenderer>();
    sprite.SetSprite(&image.DefaultSprite());  // 0.04 x 0.02 units
    sprite.SetColor(Color(1, 0, 0, 1));
    sprite.SetFlipX(true);
    SceneObject& l = ActiveScene().CreateObject("line");
    auto& line = l.AddComponent<LineRenderer>();
    const glm::vec3 points[] = {{-1, 0, 6}, {0, 0, 6}, {1, 0, 6}};
    line.SetPositions(points);
    line.SetStartWidth(0.2f);
    line.SetEndWidth(0.0f);
    Render();
    const auto& pass = recorder->passes[0];
    ASSERT_EQ(pass.items.size(), 2u);
    // Transparent, back to front: the line (z 6) first.
    EXPECT_EQ(pass.items[0].renderer, &line);
    EXPECT_EQ(pass.items[0].indexCount, 2u * 2u * 3u);
    EXPECT_EQ(pass.items[1].renderer, &sprite);
    EXPECT_EQ(pass.items[1].mainTexture, &image);
    EXPECT_EQ(pass.items[1].indexCount, 6u);
    // The sprite's first corner is its bottom left, mirrored to the right by the flip.
    const DynamicVertex& corner = pass.vertices[0];
    EXPECT_NEAR(corner.position.x, 0.02f, 1e-5f);
    EXPECT_NEAR(corner.position.y, -0.01f, 1e-5f);
    EXPECT_EQ(corner.color, glm::vec4(1, 0, 0, 1));
    // The line narrows to nothing at its end.
    ASSERT_EQ(pass.vertices.size(), 4u + 6u);
    EXPECT_NEAR(glm::distance(pass.vertices[4].position, pass.vertices[5].position), 0.2f, 1e-5f);
    EXPECT_NEAR(glm::distance(pass.vertices[8].position, pass.vertices[9].position), 0.0f, 1e-5f);
}

TEST_F(RenderFrameTest, TrailsLeavePointsAsTheyMoveAndDropThemWithAge) {
    SceneObject& o = ActiveScene().CreateObject("runner");
    auto& trail = o.AddComponent<TrailRenderer>();
    trail.SetTime(0.45f);
    trail.SetMinVertexDistance(0.5f);
    // The trail samples at the render step, with or without a GPU.
    RenderSystem::SetBackend(nullptr);
    recorder = nullptr;
    auto frame = [&](float z) {
        o.GetTransform().SetPosition({0, 0, z});
        Time::BeginFrame(0.1f);
        RenderSystem::Instance().Render();
    };
    frame(0.0f);
    frame(0.2f);  // too close to the last point
    frame(0.6f);
    frame(1.2f);
    EXPECT_EQ(trail.PositionCount(), 3);
    EXPECT_EQ(trail.GetPosition(1), glm::vec3(0, 0, 0.6f));
    for (int i = 0; i < 3; ++i) {
        frame(1.2f);  // standing still: no new points, old ones age
    }
    EXPECT_EQ(trail.PositionCount(), 2);
    trail.SetEmitting(false);
    frame(5.0f);
    EXPECT_EQ(trail.PositionCount(), 1);
    trail.Clear();
    EXPECT_EQ(trail.PositionCount(), 0);
}

TEST_F(RenderFrameTest, RenderComponentsLoadFromTemplates) {
    auto* prefab = Resources::Load<TemplateAsset>("Prefabs/lamp");
    ASSERT_NE(prefab, nullptr);
    SceneObject& lamp = Instantiate(*prefab->Root());
    auto* renderer = lamp.GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->MaterialCount(), 2);
    EXPECT_EQ(renderer->SharedMaterials()[0], Resources::Load<Material>("Materials/red"));
    EXPECT_EQ(renderer->SharedMaterials()[1], Resources::Load<Material>("Materials/glass"));
    EXPECT_EQ(renderer->GetShadowCastingMode(), ShadowCastingMode::Off);
    EXPECT_EQ(lamp.GetComponent<MeshFilter>()->SharedMesh(),
              Resources::Load<Mesh>("Meshes/capsule"));
    const Bounds b = renderer->GetBounds();
    EXPECT_NEAR(b.Size().y, 1.5f, 1e-4f);
    auto* sprite = lamp.GetComponentInChildren<SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetSprite(), Resources::Load<Sprite>("Sprites/checker"));
    EXPECT_EQ(sprite->GetColor(), Color(1, 1, 0, 0.5f));
    EXPECT_TRUE(sprite->FlipX());
    auto* camera = lamp.GetComponentInChildren<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->ClearFlags(), CameraClearFlags::SolidColor);
    EXPECT_EQ(camera->BackgroundColor(), Color(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 40.0f);
    // Only the copy in the scene draws; the template does not.
    EXPECT_EQ(Renderer::Active().size(), 2u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(RenderFrameTest, OverlayCamerasTakeTheShapeOfTheirBaseCamerasTarget) {
    RenderTexture wide(400, 100);
    Camera& base = MakeCamera("base");
    base.SetTargetTexture(&wide);
    Camera& ui = MakeCamera("ui");
    ui.SetRenderType(CameraRenderType::Overlay);
    base.AddToStack(ui);
    Material& m = MakeMaterial(-1);
    // Seen by a 4:1 view, not by the portrait screen's.
    MakeBox("aside", {3, 0, 5}, m);
    Render();
    ASSERT_EQ(recorder->passes.size(), 3u);  // and the screen, cleared
    EXPECT_EQ(recorder->passes[1].camera, &ui);
    EXPECT_EQ(Drawn(recorder->passes[1].items), (std::vector<std::string>{"aside"}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(ShadowSettingsTest, TheTierFollowsTheRendererUnlessTheSettingsChooseOne) {
    ShadowSettings::Reset();
    struct Case {
        const char* renderer;
        ShadowTier tier;
    };
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", ShadowTier::Blob},
                          {"softpipe", ShadowTier::Blob},
                          {"Google SwiftShader", ShadowTier::Blob},
                          {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", ShadowTier::Map},
                          {"Adreno (TM) 640", ShadowTier::Map}}) {
        ShadowSettings::SetRendererName(c.renderer);
        EXPECT_EQ(ShadowSettings::Tier(), c.tier) << c.renderer;
    }
    ShadowSettings::SetRendererName("llvmpipe");
    ShadowSettings::SetMode(ShadowMode::Map);
    EXPECT_EQ(ShadowSettings::Tier(), ShadowTier::Map);
    ShadowSettings::SetMode(ShadowMode::Off);
    EXPECT_EQ(ShadowSettings::Tier(), ShadowTier::Off);
    ShadowSettings::SetMode(ShadowMode::Auto);
    EXPECT_EQ(ShadowSettings::Tier(), ShadowTier::Blob) << "back to the renderer's tier";
    ShadowSettings::Reset();
}

// Who casts and who receives: the renderers' shadow flags, in both tiers.
class ShadowFlagsTest : public RenderFrameTest {
protected:
    void SetUp() override {
        RenderFrameTest::SetUp();
        SceneObject& sun = ActiveScene().CreateObject("sun");
        sun.GetTransform().SetEulerAngles({60, 0, 0});
        sun.AddComponent<Light>();
        Camera& camera = MakeCamera("camera");
        camera.GetTransform().SetPosition({0, 4, -8});
        camera.GetTransform().SetEulerAngles({20, 0, 0});
        Material& opaque = MakeMaterial(2000);
        Material& glass = MakeMaterial(3000);
        ground = &MakeBox("ground", {0, -0.5f, 4}, opaque);
        ground->GetTransform().SetLocalScale({20, 1, 20});
        ground->SetShadowCastingMode(ShadowCastingMode::Off);
        MakeBox("low", {-2, 1.0f, 2}, opaque);  // 0.5 above the ground
        MakeBox("high", {0, 10, 2}, opaque);    // too high for a blob
        MakeBox("glass", {2, 1.0f, 2}, glass);  // blended: no map caster
        MakeBox("off", {3, 1.0f, 5}, opaque).SetShadowCastingMode(ShadowCastingMode::Off);
        MakeBox("only", {-3, 1.0f, 5}, opaque).SetShadowCastingMode(ShadowCastingMode::ShadowsOnly);
    }
    static Names Casters(const RecordingBackend::Pass& pass) {
        Names out;
        for (const DrawItem& i : pass.shadowCasters) {
            out.push_back(i.renderer->Owner().Name());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The blob quads' centres, from the four corners each.
    static std::vector<glm::vec3> Blobs(const RecordingBackend::Pass& pass) {
        std::vector<glm::vec3> centres;
        for (const DrawItem& item : pass.items) {
            if (item.material != &BuiltinResources::BlobShadowMaterial()) {
                continue;
            }
            for (size_t v = 0; v + 3 < pass.vertices.size(); v += 4) {
                glm::vec3 c(0.0f);
                for (size_t k = 0; k < 4; ++k) {
                    c += pass.vertices[v + k].position;
                }
                centres.push_back(c * 0.25f);
            }
        }
        return centres;
    }
    MeshRenderer* ground = nullptr;
};

TEST_F(ShadowFlagsTest, TheMapTierDrawsTheOpaqueCastersIntoTheLightsView) {
    ShadowSettings::SetMode(ShadowMode::Map);
    ShadowSettings::mapDistance = 60.0f;
    Render();
    ASSERT_EQ(recorder->passes.size(), 1u);
    const auto& pass = recorder->passes[0];
    ASSERT_TRUE(pass.hasShadowMap);
    EXPECT_EQ(Casters(pass), (Names{"high", "low", "only"}));
    const Names drawn = Drawn(pass.items);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "only"), 0) << "casts, is not drawn";
    EXPECT_TRUE(Blobs(pass).empty());
}

TEST_F(ShadowFlagsTest, TheBlobTierLaysOneQuadOnTheReceiverUnderEachCasterInReach) {
    ShadowSettings::SetMode(ShadowMode::Blob);
    Render();
    const auto& pass = recorder->passes[0];
    EXPECT_FALSE(pass.hasShadowMap);
    const std::vector<glm::vec3> blobs = Blobs(pass);
    // low, glass (blobs are not about light passing through) and only; not high, not off.
    ASSERT_EQ(blobs.size(), 3u);
    for (const glm::vec3& c : blobs) {
        EXPECT_NEAR(c.y, 0.01f, 1e-4f) << "on the ground's top";
    }
    EXPECT_NEAR(blobs[0].x, -2.0f, 1e-4f);

    // A ground that receives nothing gets no blobs.
    ground->SetReceiveShadows(false);
    Render();
    EXPECT_TRUE(Blobs(recorder->passes[0]).empty());

    ShadowSettings::SetMode(ShadowMode::Off);
    ground->SetReceiveShadows(true);
    Render();
    EXPECT_TRUE(Blobs(recorder->passes[0]).empty());
    EXPECT_FALSE(recorder->passes[0].hasShadowMap);
}

// Layers of one candy, a part inside its figure: what lies inside another caster's bounds is in
// its shadow and lays no blob of its own; two casters with the same bounds lay one. A caster
// reaching out of the other still lays its own.
TEST_F(ShadowFlagsTest, ACasterInsideAnotherLaysNoBlobOfItsOwn) {
    ShadowSettings::SetMode(ShadowMode::Blob);
    Material& opaque = MakeMaterial(2000);
    MakeBox("shell", {-2, 1.5f, 2}, opaque).GetTransform().SetLocalScale(glm::vec3(2.0f));
    MakeBox("twin", {-2, 1.5f, 2}, opaque).GetTransform().SetLocalScale(glm::vec3(2.0f));
    // Squashed a little out of step with the shell: wider by less than a twentieth, lower.
    MakeBox("squashed", {-2, 1.5f, 2}, opaque).GetTransform().SetLocalScale({2.08f, 1.9f, 1.96f});
    Render();
    // They all hold low (a unit box at y 1 around the same x and z): one blob for the four.
    std::vector<glm::vec3> blobs = Blobs(recorder->passes[0]);
    ASSERT_EQ(blobs.size(), 3u) << "the shell's, glass's and only's";
    std::vector<float> xs;
    for (const glm::vec3& c : blobs) {
        xs.push_back(c.x);
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], -3.0f, 1e-4f);
    EXPECT_NEAR(xs[1], -2.0f, 1e-4f);
    EXPECT_NEAR(xs[2], 2.0f, 1e-4f);

    MakeBox("sticking out", {-2, 1.5f, 3.2f}, opaque);
    Render();
    EXPECT_EQ(Blobs(recorder->passes[0]).size(), 4u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Debug lines go over the world of each base camera (not again with its overlays), as a ribbon
// of the line's colour along it, for the one frame: the render step drops them, with or
// without a GPU.
TEST_F(RenderFrameTest, DebugLinesDrawOverEachBaseCameraForOneFrame) {
    Camera& base = MakeCamera("base");
    base.GetTransform().SetPosition({0, 0, -10});
    Camera& ui = MakeCamera("ui");
    ui.SetRenderType(CameraRenderType::Overlay);
    base.AddToStack(ui);
    const Color red(1, 0, 0, 1);
    DebugLines::DrawLine({-1, 0, 0}, {1, 0, 0}, red);
    Render();
    ASSERT_EQ(recorder->passes.size(), 2u);
    const auto& pass = recorder->passes[0];
    ASSERT_EQ(pass.overlay.size(), 1u);
    EXPECT_EQ(pass.overlay[0].indexCount, 6u);
    ASSERT_EQ(pass.vertices.size(), 4u);
    for (const DynamicVertex& v : pass.vertices) {
        EXPECT_EQ(v.color, red.ToVec4());
        EXPECT_NEAR(std::abs(v.position.x), 1.0f, 1e-5f) << "at the line's ends";
        EXPECT_GT(std::abs(v.position.y), 0.0f) << "a width across the line";
        EXPECT_LT(std::abs(v.position.y), 0.1f);
    }
    EXPECT_TRUE(recorder->passes[1].overlay.empty()) << "not again with the overlay camera";
    EXPECT_TRUE(DebugLines::Lines().empty());
    Render();
    EXPECT_TRUE(recorder->passes[0].overlay.empty()) << "gone in the next frame";

    RenderSystem::SetBackend(nullptr);
    DebugLines::DrawRay({0, 0, 0}, {0, 1, 0});
    RenderSystem::Instance().Render();
    EXPECT_TRUE(DebugLines::Lines().empty()) << "dropped without a GPU too";
}

}  // namespace
}  // namespace engine
