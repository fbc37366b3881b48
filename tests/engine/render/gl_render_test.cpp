// Fixed scenes drawn by the GL backend offscreen and compared with committed baselines.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/debug_lines.h"
#include "engine/render/gl_backend.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scale.h"
#include "engine/render/render_texture.h"
#include "engine/render/shadows.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/render/text_rasterizer.h"
#include "engine/render/trail_renderer.h"
#include "gl_test_support.h"
#include "support/allocation_counter.h"

namespace engine {
namespace {

class GlSceneTest : public testing::GlRenderTest {
protected:
    Camera& MakeCamera(const glm::vec3& position, const glm::vec3& euler) {
        SceneObject& o = ActiveScene().CreateObject("camera");
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetEulerAngles(euler);
        auto& c = o.AddComponent<Camera>();
        c.SetClearFlags(CameraClearFlags::SolidColor);
        c.SetBackgroundColor(Color(0.12f, 0.12f, 0.16f, 1));
        return c;
    }
    Material& MakeMaterial(const Color& color, std::string shader = Shader::kLit) {
        materials_.push_back(Material::Create(std::move(shader)));
        materials_.back()->SetColor("_BaseColor", color);
        return *materials_.back();
    }
    Mesh& Keep(std::unique_ptr<Mesh> mesh) {
        meshes_.push_back(std::move(mesh));
        return *meshes_.back();
    }
    MeshRenderer& MakeObject(const char* name, Mesh& mesh, Material& material,
                             const glm::vec3& position, const glm::vec3& euler = glm::vec3(0)) {
        SceneObject& o = ActiveScene().CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetEulerAngles(euler);
        o.AddComponent<MeshFilter>().SetSharedMesh(&mesh);
        auto& r = o.AddComponent<MeshRenderer>();
        r.SetSharedMaterial(&material);
        return r;
    }
    void AddSun(const glm::vec3& euler, float intensity = 1.0f) {
        SceneObject& o = ActiveScene().CreateObject("sun");
        o.GetTransform().SetEulerAngles(euler);
        auto& light = o.AddComponent<Light>();
        light.SetColor(Color(1.0f, 0.96f, 0.88f, 1));
        light.SetIntensity(intensity);
    }
    // The scene of the smaller checks: a lit orange box, on `layer`, before a camera that clears
    // to blue.
    Camera& BoxBeforeABlueCamera(const glm::vec3& box = glm::vec3(0), int layer = 0) {
        Ambient();
        AddSun({40, -20, 0});
        Camera& camera = MakeCamera({0, 0, -4}, {0, 0, 0});
        camera.SetBackgroundColor(Color(0, 0, 1, 1));
        MakeObject("box", Keep(Mesh::CreateBox()), MakeMaterial(Color(1, 0.5f, 0, 1)), box,
                   {20, 30, 0})
            .Owner()
            .SetLayer(layer);
        return camera;
    }
    void Ambient() {
        RenderSettings::SetAmbientSkyColor(Color(0.50f, 0.56f, 0.70f, 1));
        RenderSettings::SetAmbientEquatorColor(Color(0.40f, 0.38f, 0.42f, 1));
        RenderSettings::SetAmbientGroundColor(Color(0.22f, 0.20f, 0.18f, 1));
    }

    std::vector<std::unique_ptr<Material>> materials_;
    std::vector<std::unique_ptr<Mesh>> meshes_;
};

// Every shape, the three light modes, a texture, vertex colours, the linear fog along Z and a
// skybox with the fog laid over its horizon, set up as the environment of a level would be.
TEST_F(GlSceneTest, LitMeshesWithFogAndSkybox) {
    Ambient();
    AddSun({50, -30, 0});
    Material sky(Shader::kSkybox);
    sky.SetColor("_Tint", Color(1, 1, 1, 1));
    sky.SetFloat("_Exposure", 0.5f);
    sky.SetFloat("_Rotation", 60.0f);
    RenderSettings::SetSkybox(&sky);
    Shader::EnableKeyword("QUORIEL_LINEAR_FOG");
    Shader::EnableKeyword("QUORIEL_LINEAR_FOG_GLOBAL");
    Shader::EnableKeyword("FOG_SKYBOX_SPHERE");
    Shader::SetGlobalFloat("_FogPower", 2.4f);
    const glm::vec3 eye(0, 2.5f, -6);
    Shader::SetGlobalVector("_GlobalLinearFogCenter", glm::vec4(eye, 0));
    Shader::SetGlobalVector("_GlobalLinearFogStart", {0, 0, 8, 0});
    Shader::SetGlobalVector("_GlobalLinearFogExtend", {0, 0, 16, 0});
    Shader::SetGlobalColor("_GlobalLinearFogColor", Color(0.86f, 0.80f, 0.90f, 1));

    Camera& camera = MakeCamera(eye, {15, 0, 0});
    camera.SetClearFlags(CameraClearFlags::Skybox);

    Texture2D* checker = Resources::Load<Texture2D>("Textures/checker");
    ASSERT_NE(checker, nullptr);
    checker->SetFilter(FilterMode::Point);
    Material& ground = MakeMaterial(Color(0.45f, 0.75f, 0.45f, 1));
    Material& plain = MakeMaterial(Color(0.9f, 0.9f, 0.9f, 1));
    Material& toon = MakeMaterial(Color(0.95f, 0.35f, 0.35f, 1));
    toon.EnableKeyword("LIGHT_MODE_TOON");
    Material& unlit = MakeMaterial(Color(1.0f, 0.85f, 0.2f, 1));
    unlit.EnableKeyword("LIGHT_MODE_UNLIT");
    Material& textured = MakeMaterial(Color::White());
    textured.SetTexture("_BaseMap", checker);
    Material& blue = MakeMaterial(Color(0.35f, 0.5f, 1.0f, 1));

    Mesh& coloured = Keep(Mesh::CreateBox({1, 1, 1}));
    std::vector<Color> colours;
    for (const glm::vec3& v : coloured.Vertices()) {
        colours.emplace_back(v.x + 0.5f, v.y + 0.5f, v.z + 0.5f, 1.0f);
    }
    coloured.SetColors(colours);

    MakeObject("ground", Keep(Mesh::CreatePlane(16, 60, 4)), ground, {0, 0, 20});
    MakeObject("box", Keep(Mesh::CreateBox()), textured, {-2, 0.5f, 0}, {0, 30, 0});
    MakeObject("sphere", Keep(Mesh::CreateSphere()), toon, {0, 0.5f, 1});
    MakeObject("capsule", Keep(Mesh::CreateCapsule()), unlit, {2, 1, 2});
    MakeObject("cylinder", Keep(Mesh::CreateCylinder()), plain, {-1.5f, 1, 6});
    MakeObject("cone", Keep(Mesh::CreateCone()), blue, {1.5f, 0.5f, 9});
    MakeObject("rainbow", coloured, plain, {0, 0.5f, 4}, {0, 45, 0});
    MakeObject("far1", Keep(Mesh::CreateBox({1, 2, 1})), blue, {-1, 1, 16});
    MakeObject("far2", Keep(Mesh::CreateBox({1, 2, 1})), toon, {1, 1, 24});

    const auto image = RenderToImage(camera, 200, 200);
    testing::ExpectMatchesGolden(*image, "lit_fog_skybox");
}

// One shared material, each sphere coloured by its own property block; the last two layer a
// slot block over a renderer block and draw an instance. The shared material stays white.
TEST_F(GlSceneTest, PropertyBlockColoursOnOneSharedMaterial) {
    Ambient();
    AddSun({40, -20, 0});
    Camera& camera = MakeCamera({0, 0, -6}, {0, 0, 0});
    Material& shared = MakeMaterial(Color::White());
    Mesh& sphere = Keep(Mesh::CreateSphere(0.5f, 32, 20));
    const Color colours[] = {
        {1, 0.2f, 0.2f, 1}, {0.2f, 1, 0.3f, 1}, {0.25f, 0.4f, 1, 1}, {1, 0.9f, 0.2f, 1}};
    for (int i = 0; i < 4; ++i) {
        auto& r =
            MakeObject("sphere", sphere, shared, {-2.25f + 1.5f * static_cast<float>(i % 4), 1, 0});
        MaterialPropertyBlock block;
        block.SetColor("_BaseColor", colours[i]);
        r.SetPropertyBlock(block);
    }
    // A renderer block (blue) under a slot block that lays yellow over half of it.
    auto& layered = MakeObject("layered", sphere, shared, {-1.5f, -0.6f, 0});
    MaterialPropertyBlock whole;
    whole.SetColor("_BaseColor", Color(0.2f, 0.3f, 1, 1));
    layered.SetPropertyBlock(whole);
    MaterialPropertyBlock slot;
    slot.SetColor("_FinalColor", Color(1, 1, 0, 0.5f));
    layered.SetPropertyBlock(slot, 0);
    // No block: the shared white.
    MakeObject("plain", sphere, shared, {0, -0.6f, 0});
    // An instance of its own, in magenta.
    auto& own = MakeObject("instance", sphere, shared, {1.5f, -0.6f, 0});
    own.GetMaterial()->SetColor("_BaseColor", Color(1, 0.2f, 1, 1));

    const auto image = RenderToImage(camera, 200, 200);
    EXPECT_EQ(shared.MainColor(), Color::White());
    testing::ExpectMatchesGolden(*image, "property_blocks");
}

// Three half-transparent panels: red in front and green behind it in queue 3000, blue furthest
// back but in queue 3100, so it draws last and covers both where they overlap.
TEST_F(GlSceneTest, TransparentQueueOrdering) {
    Camera& camera = MakeCamera({0, 0, -5}, {0, 0, 0});
    Mesh& panel = Keep(Mesh::CreateBox({1.6f, 1.6f, 0.02f}));
    Material& backdrop = MakeMaterial(Color(0.9f, 0.9f, 0.9f, 1));
    backdrop.EnableKeyword("LIGHT_MODE_UNLIT");
    MakeObject("backdrop", Keep(Mesh::CreateBox({6, 6, 0.1f})), backdrop, {0, 0, 6});
    Material& red = MakeMaterial(Color(1, 0, 0, 0.6f));
    Material& green = MakeMaterial(Color(0, 1, 0, 0.6f));
    Material& blue = MakeMaterial(Color(0, 0, 1, 0.6f));
    for (Material* m : {&red, &green, &blue}) {
        m->EnableKeyword("LIGHT_MODE_UNLIT");
        m->SetRenderQueue(3000);
    }
    blue.SetRenderQueue(3100);
    MakeObject("red", panel, red, {-0.5f, 0.3f, 2});
    MakeObject("green", panel, green, {0.5f, 0.3f, 3});
    MakeObject("blue", panel, blue, {0, -0.4f, 4});
    const auto image = RenderToImage(camera, 160, 160);
    testing::ExpectMatchesGolden(*image, "transparent_queue");
}

// A seeded burst from a small sphere, falling a little and fading out, 0.6 s after it started.
TEST_F(GlSceneTest, ParticleBurst) {
    Random::InitState(3);
    Camera& camera = MakeCamera({0, 0, -5}, {0, 0, 0});
    camera.SetBackgroundColor(Color(0.05f, 0.07f, 0.15f, 1));
    SceneObject& o = ActiveScene().CreateObject("burst");
    auto& fx = o.AddComponent<ParticleSystem>();
    fx.Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    fx.Main().looping = false;
    fx.Main().duration = 1.0f;
    fx.Main().startLifetime = MinMaxCurve(1.0f, 2.0f);
    fx.Main().startSpeed = MinMaxCurve(1.0f, 3.0f);
    fx.Main().startSize = MinMaxCurve(0.15f, 0.35f);
    fx.Main().startColor = MinMaxGradient(Color(1, 0.6f, 0.1f, 1), Color(1, 0.3f, 0.7f, 1));
    fx.Main().gravityModifier = 0.3f;
    fx.Main().simulationSpace = ParticleSystemSimulationSpace::World;
    fx.Emission().rateOverTime = 0.0f;
    fx.Emission().bursts = {{0.0f, 150}};
    fx.Shape().shapeType = ParticleSystemShapeType::Sphere;
    fx.Shape().radius = 0.3f;
    fx.ColorOverLifetime().enabled = true;
    fx.ColorOverLifetime().color.mode = MinMaxGradient::Mode::Gradient;
    fx.ColorOverLifetime().color.gradient.alphaKeys = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    fx.Play();
    for (int i = 0; i < 6; ++i) {
        fx.Simulate(0.1f);
    }
    ASSERT_EQ(fx.ParticleCount(), 150);
    const auto image = RenderToImage(camera, 160, 160);
    testing::ExpectMatchesGolden(*image, "particle_burst");
}

struct ScreenLabel : UiLayer {
    Texture2D text;
    void BuildUi(const RenderView& view, UiDrawList& out) override {
        // A panel across the bottom of the screen with a label on it, in pixels.
        const auto w = static_cast<float>(view.pixelWidth);
        const glm::vec3 panel[4] = {{0, 0, 0}, {0, 40, 0}, {w, 40, 0}, {w, 0, 0}};
        out.AddQuad(panel, {0, 0, 1, 1}, Color(0, 0, 0, 0.6f), nullptr);
        const auto tw = static_cast<float>(text.Width());
        const auto th = static_cast<float>(text.Height());
        const glm::vec3 label[4] = {{8, 8, 0}, {8, 8 + th, 0}, {8 + tw, 8 + th, 0}, {8 + tw, 8, 0}};
        out.AddQuad(label, {0, 0, 1, 1}, Color(1, 0.9f, 0.3f, 1), &text);
    }
};

// Sprites (one flipped), a line, a trail left by a moving object, 3D text, and a screen UI layer
// with rasterised text, drawn to the screen and captured.
TEST_F(GlSceneTest, SpritesLinesTrailsTextAndScreenUi) {
    Screen::SetSize(200, 200);
    MakeCamera({0, 0, -5}, {0, 0, 0});
    Texture2D* checker = Resources::Load<Texture2D>("Textures/checker");
    ASSERT_NE(checker, nullptr);
    checker->SetFilter(FilterMode::Point);
    auto sprite = Sprite::Create(checker, glm::vec4(0), glm::vec2(0.5f), 4.0f);  // 1 x 1 unit
    for (int i = 0; i < 2; ++i) {
        SceneObject& s = ActiveScene().CreateObject("sprite");
        s.GetTransform().SetPosition({-1.2f + 2.4f * static_cast<float>(i), 1.2f, 0});
        auto& r = s.AddComponent<SpriteRenderer>();
        r.SetSprite(sprite.get());
        r.SetFlipX(i == 1);
        r.SetColor(i == 0 ? Color::White() : Color(0.6f, 1, 0.6f, 1));
    }
    auto& line = ActiveScene().CreateObject("line").AddComponent<LineRenderer>();
    const glm::vec3 zigzag[] = {{-2, 0, 0}, {-1, 0.5f, 0}, {0, -0.3f, 0}, {1, 0.5f, 0}, {2, 0, 0}};
    line.SetPositions(zigzag);
    line.SetStartColor(Color(0.2f, 0.6f, 1, 1));
    line.SetEndColor(Color(1, 0.3f, 0.3f, 1));
    line.SetStartWidth(0.15f);
    line.SetEndWidth(0.05f);
    SceneObject& mover = ActiveScene().CreateObject("mover");
    auto& trail = mover.AddComponent<TrailRenderer>();
    trail.SetTime(1.0f);
    trail.SetStartWidth(0.25f);
    trail.SetStartColor(Color(1, 1, 1, 1));
    trail.SetEndColor(Color(1, 0.5f, 0, 0));
    auto& text = ActiveScene().CreateObject("text").AddComponent<TextMesh>();
    text.GetTransform().SetPosition({0, -1.0f, 0});
    text.SetText("Floss Run");
    text.SetFontSize(40);
    text.SetCharacterSize(0.1f);
    text.SetAnchor(TextAnchor::MiddleCenter);
    text.SetColor(Color(1, 0.4f, 0.6f, 1));
    ScreenLabel label;
    ASSERT_TRUE(TextRasterizer::Render("Level 7", 20, label.text).ok);
    RenderSystem::Instance().AddUiLayer(label, nullptr);

    // The trail follows an arc over a few frames.
    for (int i = 0; i <= 12; ++i) {
        const float t = static_cast<float>(i) / 12.0f;
        mover.GetTransform().SetPosition({-2 + 4 * t, -1.8f + std::sin(t * 3.14159f) * 0.6f, 0});
        Time::BeginFrame(1.0f / 30.0f);
        RenderSystem::Instance().Render();
    }
    Texture2D image;
    RenderSystem::Instance().CaptureScreen(image);
    RenderSystem::Instance().RemoveUiLayer(label);
    EXPECT_EQ(image.Width(), 200);
    testing::ExpectMatchesGolden(image, "sprites_lines_text_ui");
}

// A camera drawing into a render texture that a material then shows: the picture-in-picture the
// share image is made with.
TEST_F(GlSceneTest, RenderTexturesCanBeSampledAfterwards) {
    RenderTexture picture(32, 32);
    Camera& inner = MakeCamera({0, 0, -3}, {0, 0, 0});
    inner.SetTargetTexture(&picture);
    inner.SetBackgroundColor(Color(1, 0, 0, 1));
    inner.SetDepth(-1);
    inner.SetCullingMask(0);  // just the clear
    Camera& outer = MakeCamera({0, 0, -3}, {0, 0, 0});
    outer.SetCullingMask(1u << 1);
    Material& show = MakeMaterial(Color::White());
    show.EnableKeyword("LIGHT_MODE_UNLIT");
    show.SetTexture("_BaseMap", &picture);
    MakeObject("screen", Keep(Mesh::CreateBox({4, 4, 0.1f})), show, {0, 0, 0}).Owner().SetLayer(1);
    const auto image = RenderToImage(outer, 16, 16);
    EXPECT_EQ(image->GetPixel(8, 8), Color(1, 0, 0, 1));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The shaders are written once for both dialects: under an OpenGL ES 3.0 context the backend
// starts and draws what the desktop one draws.
// Programs a game registers once the backend runs (the window starts it before the types are
// registered) draw from the next frame, their queue and defaults known to their materials. One
// that does not build is reported and its materials draw as Lit, until it is registered again
// with sources that build.
TEST_F(GlSceneTest, ProgramsRegisteredAfterTheBackendStarted) {
    static const Shader::Property kTint[] = {
        {"_TestTint", ShaderPropertyType::Color, {0, 1, 0, 1}}};
    const char* vertex = R"(
in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_viewProjection;
void main() {
    gl_Position = u_viewProjection * (u_model * vec4(a_position, 1.0));
}
)";
    struct Case {
        const char* fragment;
        Color centre;        // what the box shows
        const char* logged;  // null: nothing
    };
    // In this order, one program registered again and again.
    const Case cases[] = {
        {"void main() { this is not a shader }\n", Color(1, 0.5f, 0, 1),
         "shader 'Test/Tint' does not build"},
        {"uniform vec4 _TestTint;\nlayout(location = 0) out vec4 fragColor;\n"
         "void main() { fragColor = _TestTint; }\n",
         Color(0, 1, 0, 1), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        Shader::Program program;
        program.name = "Test/Tint";
        program.vertex = vertex;
        program.fragment = c.fragment;
        program.properties.assign(std::begin(kTint), std::end(kTint));
        program.renderQueue = 2100;
        program.features = 0;
        Shader::Register(program);
        Camera& camera = MakeCamera({0, 0, -4}, {0, 0, 0});
        Material& material = MakeMaterial(Color(1, 0.5f, 0, 1), "Test/Tint");
        EXPECT_EQ(material.RenderQueue(), 2100);
        EXPECT_EQ(material.GetColor("_TestTint"), Color(0, 1, 0, 1));
        material.EnableKeyword("LIGHT_MODE_UNLIT");
        MakeObject("box", Keep(Mesh::CreateBox()), material, {0, 0, 0});
        LogCapture log;
        const auto image = RenderToImage(camera, 32, 32);
        const Color centre = image->GetPixel(16, 16);
        EXPECT_NEAR(centre.r, c.centre.r, 0.02f);
        EXPECT_NEAR(centre.g, c.centre.g, 0.02f);
        EXPECT_NEAR(centre.b, c.centre.b, 0.02f);
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.Contains(c.logged));
        } else {
            for (const auto& line : log.Lines()) {
                ADD_FAILURE() << line.text;
            }
        }
        ActiveScene().Clear();
    }
}

TEST_F(GlSceneTest, TheSameShadersDrawUnderGles3) {
    // A backend frees its GL objects when it goes, so it goes while its own context is current.
    RenderSystem::SetBackend(nullptr);
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_Window* window =
        SDL_CreateWindow("es", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    // Later windows ask for the desktop profile again.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    if (context == nullptr) {
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_GL_MakeCurrent(previousWindow, previousContext);
        GTEST_SKIP() << "no OpenGL ES 3.0 context: " << SDL_GetError();
    }
    std::string error;
    auto backend = CreateGlBackend(&error);
    ASSERT_NE(backend, nullptr) << error;
    RenderSystem::SetBackend(std::move(backend));

    // The transparent-queue scene again.
    Camera& camera = MakeCamera({0, 0, -5}, {0, 0, 0});
    Mesh& panel = Keep(Mesh::CreateBox({1.6f, 1.6f, 0.02f}));
    Material& backdrop = MakeMaterial(Color(0.9f, 0.9f, 0.9f, 1));
    backdrop.EnableKeyword("LIGHT_MODE_UNLIT");
    MakeObject("backdrop", Keep(Mesh::CreateBox({6, 6, 0.1f})), backdrop, {0, 0, 6});
    Material& red = MakeMaterial(Color(1, 0, 0, 0.6f));
    Material& green = MakeMaterial(Color(0, 1, 0, 0.6f));
    Material& blue = MakeMaterial(Color(0, 0, 1, 0.6f));
    for (Material* m : {&red, &green, &blue}) {
        m->EnableKeyword("LIGHT_MODE_UNLIT");
        m->SetRenderQueue(3000);
    }
    blue.SetRenderQueue(3100);
    MakeObject("red", panel, red, {-0.5f, 0.3f, 2});
    MakeObject("green", panel, green, {0.5f, 0.3f, 3});
    MakeObject("blue", panel, blue, {0, -0.4f, 4});
    const auto image = RenderToImage(camera, 160, 160);

    RenderSystem::SetBackend(nullptr);  // its objects go with the ES context
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_GL_MakeCurrent(previousWindow, previousContext);
    testing::ExpectMatchesGolden(*image, "transparent_queue");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Once a scene has been drawn a few times (buffers grown, shader variants made), drawing it
// again allocates nothing: meshes, sprites, lines, trails, particles, text and a UI layer.
class RenderAllocationTest : public GlSceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RenderAllocationTest, ASteadySceneDrawsWithoutAllocating) {
    const bool gpu = GetParam();
    Screen::SetSize(120, 160);
    if (!gpu) {
        RenderSystem::SetBackend(nullptr);
    }
    Ambient();
    AddSun({50, -30, 0});
    Material sky(Shader::kSkybox);
    RenderSettings::SetSkybox(&sky);
    Shader::EnableKeyword("QUORIEL_LINEAR_FOG");
    Shader::EnableKeyword("QUORIEL_LINEAR_FOG_GLOBAL");
    Camera& camera = MakeCamera({0, 3, -8}, {15, 0, 0});
    camera.SetClearFlags(CameraClearFlags::Skybox);
    Camera& ui = MakeCamera({0, 0, 0}, {0, 0, 0});
    ui.SetRenderType(CameraRenderType::Overlay);
    camera.AddToStack(ui);
    Material& lit = MakeMaterial(Color(0.8f, 0.6f, 0.4f, 1));
    Material& glass = MakeMaterial(Color(0.4f, 0.6f, 1, 0.5f));
    glass.SetRenderQueue(3000);
    Mesh& box = Keep(Mesh::CreateBox());
    Mesh& sphere = Keep(Mesh::CreateSphere());
    MakeObject("ground", Keep(Mesh::CreatePlane(20, 20, 1)), lit, {0, 0, 4});  // receives blobs
    for (int i = 0; i < 40; ++i) {
        auto& r =
            MakeObject("thing", i % 2 ? box : sphere, i % 5 ? lit : glass,
                       {static_cast<float>(i % 8) - 4.0f, 0.5f, static_cast<float>(i / 8) * 2.0f});
        MaterialPropertyBlock block;
        block.SetColor("_BaseColor", Color(static_cast<float>(i) / 40.0f, 0.5f, 0.5f, 1));
        r.SetPropertyBlock(block);
    }
    Texture2D* checker = Resources::Load<Texture2D>("Textures/checker");
    auto sprite = Sprite::Create(checker, glm::vec4(0), glm::vec2(0.5f), 4.0f);
    ActiveScene().CreateObject("sprite").AddComponent<SpriteRenderer>().SetSprite(sprite.get());
    auto& line = ActiveScene().CreateObject("line").AddComponent<LineRenderer>();
    const glm::vec3 points[] = {{-2, 2, 0}, {0, 3, 0}, {2, 2, 0}};
    line.SetPositions(points);
    SceneObject& mover = ActiveScene().CreateObject("mover");
    mover.AddComponent<TrailRenderer>().SetTime(0.5f);
    auto& text = ActiveScene().CreateObject("text").AddComponent<TextMesh>();
    text.SetText("42");
    SceneObject& fxObject = ActiveScene().CreateObject("fx");
    auto& fx = fxObject.AddComponent<ParticleSystem>();
    fx.Main().maxParticles = 200;
    fx.Main().startLifetime = 0.5f;
    fx.Emission().rateOverTime = 200.0f;
    ScreenLabel label;
    TextRasterizer::Render("UI", 16, label.text);
    RenderSystem::Instance().AddUiLayer(label, &ui);

    float t = 0.0f;
    auto frame = [&] {
        t += 1.0f / 60.0f;
        Time::BeginFrame(1.0f / 60.0f);
        mover.GetTransform().SetPosition({std::sin(t * 3.0f) * 2.0f, 1, 0});
        fx.Simulate(1.0f / 60.0f);
        RenderSystem::Instance().Render();
    };
    // Every shadow tier, at full size and at the software tier's render scale: the blobs, the
    // casters' list and the scene buffer keep what they have too.
    for (const auto& [mode, scale] : {std::pair{ShadowMode::Off, 1.0f},
                                      {ShadowMode::Blob, 1.0f},
                                      {ShadowMode::Map, 1.0f},
                                      {ShadowMode::Blob, RenderScale::kSoftware}}) {
        ShadowSettings::SetMode(mode);
        RenderScale::Set(scale);
        for (int i = 0; i < 90; ++i) {
            frame();  // warm-up: the trail fills, the particles reach their steady count
        }
        const long made = engine::testing::AllocationsDuring([&] {
            for (int i = 0; i < 30; ++i) {
                frame();
            }
        });
        EXPECT_EQ(made, 0) << "shadow mode " << static_cast<int>(mode) << ", scale " << scale;
    }
    RenderSystem::Instance().RemoveUiLayer(label);
    if (gpu) {
        EXPECT_GT(RenderSystem::Instance().LastFrameStats().drawItems, 40);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RenderAllocationTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "gl" : "null"; });

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Other code may draw in the same context between two frames and leave its own program and
// switches behind (here: no program, a blend that keeps nothing, a depth test nothing passes,
// every face culled); the next frame is drawn as if it had not.
TEST_F(GlSceneTest, GlStateLeftBetweenFramesByOtherCodeDoesNotReachTheNextFrame) {
    Camera& camera = BoxBeforeABlueCamera();
    const auto before = RenderToImage(camera, 32, 32);
    using Switch = void (*)(unsigned);
    using Pair = void (*)(unsigned, unsigned);
    const auto gl = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    reinterpret_cast<Switch>(gl("glUseProgram"))(0);
    reinterpret_cast<Switch>(gl("glEnable"))(0x0BE2);     // GL_BLEND
    reinterpret_cast<Pair>(gl("glBlendFunc"))(0, 1);      // GL_ZERO, GL_ONE
    reinterpret_cast<Switch>(gl("glDepthFunc"))(0x0200);  // GL_NEVER
    reinterpret_cast<Switch>(gl("glCullFace"))(0x0408);   // GL_FRONT_AND_BACK
    const auto after = RenderToImage(camera, 32, 32);
    EXPECT_NE(before->GetPixel(16, 16), Color(0, 0, 1, 1)) << "the box is drawn";
    EXPECT_TRUE(
        std::equal(before->Pixels().begin(), before->Pixels().end(), after->Pixels().begin()));
}

// When the screen has the window's size the frame is drawn straight into the window (nothing to
// copy); otherwise into a framebuffer of its own. Both give the same picture to read back.
TEST_F(GlSceneTest, TheWindowAndAnOwnScreenBufferGiveTheSamePicture) {
    BoxBeforeABlueCamera();
    Screen::SetSize(64, 64);  // the test window's size
    Texture2D direct;
    RenderSystem::Backend().SetWindowSize(64, 64);
    RenderSystem::Instance().Render();
    RenderSystem::Instance().CaptureScreen(direct);
    Texture2D own;
    RenderSystem::Backend().SetWindowSize(0, 0);
    RenderSystem::Instance().Render();
    RenderSystem::Instance().CaptureScreen(own);
    ASSERT_EQ(direct.Width(), 64);
    EXPECT_EQ(direct.GetPixel(1, 1), Color(0, 0, 1, 1));
    EXPECT_NE(direct.GetPixel(32, 32), Color(0, 0, 1, 1));
    EXPECT_TRUE(std::equal(direct.Pixels().begin(), direct.Pixels().end(), own.Pixels().begin()));
}

// Below a render scale of 1 the world is drawn into a smaller buffer and stretched over the
// whole screen; screen UI is drawn over it at the screen's own pixels, and an overlay camera that
// keeps the world's depth draws with the world, so what the world hides stays hidden.
TEST_F(GlSceneTest, AtHalfScaleTheWorldFillsTheScreenUnderUiDrawnAtFullSize) {
    Camera& camera = BoxBeforeABlueCamera({0.9f, 1.2f, 0});
    camera.SetCullingMask(1u);
    Camera& overlay = MakeCamera({0, 0, -4}, {0, 0, 0});
    overlay.SetRenderType(CameraRenderType::Overlay);
    overlay.SetClearDepth(false);
    overlay.SetCullingMask(1u << 1);
    camera.AddToStack(overlay);
    MakeObject("behind", Keep(Mesh::CreateSphere()), MakeMaterial(Color(0, 1, 0, 1)),
               {0.9f, 1.2f, 1.5f})
        .Owner()
        .SetLayer(1);
    ScreenLabel label;
    ASSERT_TRUE(TextRasterizer::Render("UI", 16, label.text).ok);
    RenderSystem::Instance().AddUiLayer(label, nullptr);
    Screen::SetSize(64, 64);  // the test window's size: drawn straight into the window
    RenderSystem::Backend().SetWindowSize(64, 64);

    Texture2D full;
    RenderSystem::Instance().Render();
    RenderSystem::Instance().CaptureScreen(full);
    RenderScale::Set(0.5f);
    Texture2D half;
    RenderSystem::Instance().Render();
    RenderSystem::Instance().CaptureScreen(half);
    RenderSystem::Instance().RemoveUiLayer(label);
    ASSERT_EQ(half.Width(), 64);

    int far = 0;
    int green = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const Color a = full.GetPixel(x, y);
            const Color b = half.GetPixel(x, y);
            if (y < 32) {
                // The panel and its label, over flat background below the box: the same pixels.
                ASSERT_EQ(a, b) << "UI pixel " << x << ", " << y;
            }
            const float d =
                std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            far += d > 0.25f ? 1 : 0;
            green += b.g > b.r + 0.3f && b.g > b.b + 0.3f ? 1 : 0;
        }
    }
    // The same picture, only softer along the box's edges.
    EXPECT_LT(far, 64 * 64 / 20);
    EXPECT_NE(half.GetPixel(44, 48), Color(0, 0, 1, 1)) << "the box is drawn where it stands";
    EXPECT_EQ(green, 0) << "the sphere behind the box stays hidden";
}

// A second base camera drawn after the first one's overlay camera, over what they left (it
// clears only the depth): at half scale what the screen showed goes back into the world's buffer
// first, so what the overlay camera drew at full size is still there at the end.
TEST_F(GlSceneTest, AtHalfScaleALaterCameraKeepsWhatAnEarlierOverlayDrew) {
    Camera& first = BoxBeforeABlueCamera({0.9f, 1.2f, 0}, 1);  // the box is the second's
    first.SetCullingMask(0);
    Camera& overlay = MakeCamera({0, 0, -4}, {0, 0, 0});
    overlay.SetRenderType(CameraRenderType::Overlay);
    overlay.SetCullingMask(1u << 2);
    first.AddToStack(overlay);
    Camera& second = MakeCamera({0, 0, -4}, {0, 0, 0});
    second.SetDepth(1);
    second.SetClearFlags(CameraClearFlags::Depth);
    second.SetCullingMask(1u << 1);
    MakeObject("marker", Keep(Mesh::CreateBox()), MakeMaterial(Color(0, 1, 0, 1)),
               {-0.9f, -1.2f, 0})
        .Owner()
        .SetLayer(2);
    Screen::SetSize(64, 64);
    RenderSystem::Backend().SetWindowSize(64, 64);
    RenderScale::Set(0.5f);
    Texture2D image;
    RenderSystem::Instance().Render();
    RenderSystem::Instance().CaptureScreen(image);

    const auto greenish = [](const Color& c) { return c.g > c.r + 0.3f && c.g > c.b + 0.3f; };
    EXPECT_TRUE(greenish(image.GetPixel(20, 16))) << "the overlay's marker survives";
    EXPECT_NE(image.GetPixel(44, 48), Color(0, 0, 1, 1)) << "the second camera's box is drawn";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Objects standing on and floating above a ground that receives, lit from the side: both shadow
// tiers darken the ground under what casts and nowhere else. The cylinder casts nothing, the
// raised slab receives nothing.
class ShadowSceneTest : public GlSceneTest {
protected:
    Camera& Build() {
        Ambient();
        AddSun({55, -35, 0});
        Camera& camera = MakeCamera({0, 4.5f, -7}, {28, 0, 0});
        Material& ground = MakeMaterial(Color(0.85f, 0.85f, 0.8f, 1));
        Material& red = MakeMaterial(Color(0.95f, 0.35f, 0.35f, 1));
        Material& blue = MakeMaterial(Color(0.35f, 0.5f, 1.0f, 1));
        Material& yellow = MakeMaterial(Color(1.0f, 0.85f, 0.2f, 1));
        MakeObject("ground", Keep(Mesh::CreatePlane(14, 20, 2)), ground, {0, 0, 4})
            .SetShadowCastingMode(ShadowCastingMode::Off);
        MakeObject("floating", Keep(Mesh::CreateBox()), red, {-2, 1.6f, 1});
        MakeObject("resting", Keep(Mesh::CreateSphere()), blue, {0.5f, 0.5f, 0});
        MakeObject("no caster", Keep(Mesh::CreateCylinder()), yellow, {2.5f, 1, 2})
            .SetShadowCastingMode(ShadowCastingMode::Off);
        MakeObject("slab", Keep(Mesh::CreateBox({2.5f, 0.4f, 2.5f})), ground, {-1, 0.2f, 5})
            .SetReceiveShadows(false);
        MakeObject("on slab", Keep(Mesh::CreateBox({0.6f, 0.6f, 0.6f})), red, {-1, 1.6f, 5});
        return camera;
    }
};

TEST_F(ShadowSceneTest, BlobShadowsLieOnTheReceiversUnderTheCasters) {
    ShadowSettings::SetMode(ShadowMode::Blob);
    const auto image = RenderToImage(Build(), 200, 200);
    testing::ExpectMatchesGolden(*image, "shadows_blob");
}

TEST_F(ShadowSceneTest, TheShadowMapDarkensTheReceiversWhereTheLightIsBlocked) {
    ShadowSettings::SetMode(ShadowMode::Map);
    ShadowSettings::mapSize = 512;
    ShadowSettings::mapDistance = 16.0f;
    const auto image = RenderToImage(Build(), 200, 200);
    testing::ExpectMatchesGolden(*image, "shadows_map");
}

TEST_F(ShadowSceneTest, TheShadowMapDrawsTheSameUnderGles3) {
    RenderSystem::SetBackend(nullptr);
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_Window* window =
        SDL_CreateWindow("es", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    if (context == nullptr) {
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_GL_MakeCurrent(previousWindow, previousContext);
        GTEST_SKIP() << "no OpenGL ES 3.0 context: " << SDL_GetError();
    }
    std::string error;
    auto backend = CreateGlBackend(&error);
    ASSERT_NE(backend, nullptr) << error;
    RenderSystem::SetBackend(std::move(backend));
    ShadowSettings::SetMode(ShadowMode::Map);
    ShadowSettings::mapSize = 512;
    ShadowSettings::mapDistance = 16.0f;
    const auto image = RenderToImage(Build(), 200, 200);
    RenderSystem::SetBackend(nullptr);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_GL_MakeCurrent(previousWindow, previousContext);
    testing::ExpectMatchesGolden(*image, "shadows_map");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A strip painted black to white under VERTEX_COLOR_ALPHA shows its material fading in from
// nothing at the black edge; a debug line is drawn over the world in its colour.
TEST_F(GlSceneTest, VertexColourAsAlphaFadesAStripAndDebugLinesShowOverIt) {
    Camera& camera = MakeCamera({0, 0, -4}, {0, 0, 0});
    camera.SetBackgroundColor(Color(0, 0, 1, 1));
    auto strip = std::make_unique<Mesh>();
    strip->SetVertices(std::vector<glm::vec3>{{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    strip->SetColors(
        std::vector<Color>{Color::Black(), Color::Black(), Color::White(), Color::White()});
    strip->SetNormals(std::vector<glm::vec3>(4, {0, 0, -1}));
    strip->SetTriangles(std::vector<int32_t>{0, 1, 2, 0, 2, 3});
    Material& foam = MakeMaterial(Color(1, 1, 1, 1));
    foam.EnableKeyword("LIGHT_MODE_UNLIT");
    foam.EnableKeyword("VERTEX_COLOR_ALPHA");
    foam.SetRenderQueue(3000);
    foam.SetFloat("_Cull", 0);
    MakeObject("strip", Keep(std::move(strip)), foam, {0, 0, 0});
    DebugLines::DrawLine({-2, -1.5f, 0}, {2, -1.5f, 0}, Color(1, 0, 0, 1));
    const auto image = RenderToImage(camera, 64, 64);
    DebugLines::Clear();

    // The strip spans about x 18..46; its middle row.
    const Color left = image->GetPixel(20, 32);
    const Color right = image->GetPixel(44, 32);
    EXPECT_LT(left.r, 0.25f) << "nearly the background by the black edge";
    EXPECT_GT(left.b, 0.9f);
    EXPECT_GT(right.r, 0.85f) << "nearly white by the white edge";
    EXPECT_GT(right.g, 0.85f);
    bool red = false;
    for (int y = 0; y < 64; ++y) {
        const Color c = image->GetPixel(32, y);
        red = red || (c.r > 0.9f && c.g < 0.1f && c.b < 0.1f);
    }
    EXPECT_TRUE(red) << "the debug line crosses the middle column";
}

}  // namespace
}  // namespace engine
