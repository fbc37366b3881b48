// A candy of many layers drawn by the GL driver twice, every layer whole as authored and only what
// the candy finds can be seen: the two pictures are the same to the pixel, from the side, from
// above and from below, with shadow blobs and with the shadow map.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/sdl_window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/shadows.h"
#include "engine/render/texture.h"
#include "game/entities/candy.h"
#include "game/entities/interactables.h"
#include "game/gameplay_fixture.h"
#include "support/gl_window.h"

namespace Quoriel::Application::Testing {
namespace {

class CandyRenderTest : public GameplayTest {
protected:
    void SetUp() override {
        window = engine::testing::GlWindow(64, 64, &why);
        if (window == nullptr) {
            GTEST_SKIP() << why;
        }
        GameplayTest::SetUp();
        if (std::string_view(engine::RenderSystem::Backend().Name()) != "OpenGL") {
            auto backend = engine::CreateGlBackend(&why);
            if (!backend) {
                GTEST_SKIP() << "the GL backend does not start: " << why;
            }
            engine::RenderSystem::SetBackend(std::move(backend));
        }
    }
    void TearDown() override {
        engine::ShadowSettings::Reset();
        if (window != nullptr && !IsSkipped()) {
            GameplayTest::TearDown();
        }
    }

    std::unique_ptr<engine::Texture2D> Draw(engine::Camera& camera) {
        engine::RenderTexture target(kWidth, kHeight);
        camera.SetTargetTexture(&target);
        engine::RenderSystem::Instance().Render();
        auto image = std::make_unique<engine::Texture2D>();
        target.ReadInto(*image);
        camera.SetTargetTexture(nullptr);
        return image;
    }

    static constexpr int kWidth = 240;
    static constexpr int kHeight = 320;
    static inline engine::SdlWindow* window = nullptr;
    static inline std::string why;
};

int DifferingPixels(const engine::Texture2D& a, const engine::Texture2D& b) {
    const auto pa = a.Pixels();
    const auto pb = b.Pixels();
    if (pa.size() != pb.size()) {
        return -1;
    }
    int differing = 0;
    for (size_t i = 0; i + 3 < pa.size(); i += 4) {
        if (pa[i] != pb[i] || pa[i + 1] != pb[i + 1] || pa[i + 2] != pb[i + 2] ||
            pa[i + 3] != pb[i + 3]) {
            ++differing;
        }
    }
    return differing;
}

// How much of the candy's meshes draw, in indices, over all layers and both parts.
double DrawnShare(const Entities::CandyPart& candy) {
    double drawn = 0.0;
    double whole = 0.0;
    for (int i = 0; i < candy.GetRollsCount(); ++i) {
        const Entities::CandyRoll* roll = candy.GetRoll(i);
        const auto* filter = roll->Owner().GetComponent<engine::MeshFilter>();
        const double count = filter != nullptr && filter->SharedMesh() != nullptr
                                 ? static_cast<double>(filter->SharedMesh()->Indices().size())
                                 : 0.0;
        for (const Entities::CandyRoll::Drawn part :
             {roll->GetCoreDrawn(), roll->GetFluffDrawn()}) {
            whole += count;
            drawn += part.count < 0 ? count : part.count;
        }
    }
    return whole > 0.0 ? drawn / whole : 1.0;
}

TEST_F(CandyRenderTest, OnlyWhatCanBeSeenDrawsTheSamePicture) {
    engine::SceneObject& gateObject = Place("gate.strawberry", 200);
    Place("gate.lemon", 300);  // lends the start layer its impact
    auto* gate = gateObject.GetComponentInChildren<Entities::ResourceTrigger>();
    ASSERT_NE(gate, nullptr);
    Player& player = Spawn();
    CandyPart* candy = player.GetCandy();
    ASSERT_NE(candy, nullptr);
    // Layers as gates give them: each grown a little over the last, the last few still thin.
    for (int i = 1; i < 48; ++i) {
        candy->CreateNewRoll(*gate);
        candy->ChangeRollSize(candy->GetRollSize() + (i < 45 ? 0.05f : 0.02f));
        candy->UpdateRollHeight();
    }
    candy->OnLateFrame();  // where frames are drawn, the late frame decides what draws
    const double share = DrawnShare(*candy);
    EXPECT_LT(share, 0.8) << "hardly anything is left out";
    std::printf("%.0f %% of the candy's indices draw\n", share * 100.0);

    engine::SceneObject& sun = ActiveScene().CreateObject("sun");
    sun.GetTransform().SetEulerAngles({50, -30, 0});
    sun.AddComponent<engine::Light>();
    const glm::vec3 centre = candy->GetDrawnCenter();
    const float reach = candy->GetDrawnRadius() * 3.2f;
    engine::SceneObject& eye = ActiveScene().CreateObject("camera");
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera.SetBackgroundColor(engine::Color(0.2f, 0.3f, 0.4f, 1));
    camera.SetFieldOfView(40);

    struct View {
        const char* what;
        float pitch;  // degrees, looking down
        engine::ShadowMode shadows;
    };
    const View views[] = {
        {"from the side", 0.0f, engine::ShadowMode::Blob},
        {"from above", 55.0f, engine::ShadowMode::Blob},
        {"from below", -50.0f, engine::ShadowMode::Off},
        {"from above with the shadow map", 35.0f, engine::ShadowMode::Map},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.what);
        engine::ShadowSettings::SetMode(v.shadows);
        const float pitch = glm::radians(v.pitch);
        eye.GetTransform().SetPosition(centre +
                                       reach * glm::vec3(0.0f, std::sin(pitch), -std::cos(pitch)));
        eye.GetTransform().SetEulerAngles({v.pitch, 0, 0});

        candy->UpdateDrawnRolls();
        const auto seen = Draw(camera);
        // Every layer whole, with the shapes as authored.
        for (int i = 0; i < candy->GetRollsCount(); ++i) {
            Entities::CandyRoll* roll = candy->GetRoll(i);
            roll->SetDrawnMesh(roll->GetSourceMesh());
            roll->SetDrawn({}, {});
        }
        const auto whole = Draw(camera);
        EXPECT_EQ(DifferingPixels(*seen, *whole), 0);
        // What was drawn, to look at.
        const std::filesystem::path output(FLOSS_TEST_OUTPUT);
        std::filesystem::create_directories(output);
        seen->WritePNG((output / ("candy_layers_" + std::to_string(&v - views) + ".png")).string());
    }
}

}  // namespace
}  // namespace Quoriel::Application::Testing
