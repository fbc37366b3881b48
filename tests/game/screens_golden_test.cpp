// The screens as a player sees them on a phone (540 x 1170) and a landscape window (1280 x 720),
// compared with their committed baselines: the preloader halfway through the boot, the menu with
// its level, the first level's hold hint, the win screen with its coins counted in and its next
// button, the lose screen, the stand-in publisher's interstitial between levels, and level 1 a
// few seconds in under the autopilot, the candy grown. The window is opened once per process at
// the size the test's name gives.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/boot/types.h"
#include "engine/anim/animation_system.h"
#include "engine/app/application.h"
#include "engine/app/sdl_window.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_renderer.h"
#include "framework/ads/ads.h"
#include "game/autopilot/autopilot.h"
#include "game/entities/candy.h"
#include "game/entities/interactables.h"
#include "game/entities/player.h"
#include "game/flow/first_level_hint.h"
#include "game/flow/rewards.h"
#include "game/flow/screens.h"
#include "game/settings/rewards_settings.h"
#include "game_fixture.h"
#include "services/publisher/pellamor.h"
#include "tests/engine/render/gl_test_support.h"

namespace Quoriel::Application {
namespace {

struct Size {
    const char* name;
    int width;
    int height;
};

class ScreensGoldenTest : public testing::GameTest, public ::testing::WithParamInterface<Size> {
protected:
    static void SetUpTestSuite() {
        // Every type the game's files name, as the game registers them: the girl's animation
        // and the particles are drawn too.
        Quoriel::Application::Boot::RegisterAllTypes();
        GameTest::SetUpTestSuite();
    }
    void SetUp() override {
        std::string why;
        window = engine::testing::GlWindow(GetParam().width, GetParam().height, &why);
        if (window == nullptr) {
            GTEST_SKIP() << why;
        }
        GameTest::SetUp();
        engine::InstallUiRenderer();
    }
    void TearDown() override {
        if (window != nullptr && !IsSkipped()) {
            engine::UninstallUiRenderer();
            GameTest::TearDown();
        }
    }
    void Expect(const std::string& screen) {
        engine::RenderSystem::Instance().Render();
        engine::RenderSystem::Instance().CaptureScreen(image);
        engine::testing::ExpectMatchesGolden(image, "screens_" + screen + "_" + GetParam().name);
    }

    engine::SdlWindow* window = nullptr;
    engine::Texture2D image;
};

TEST_P(ScreensGoldenTest, PreloaderMenuHintWinLoseAndTheAd) {
    engine::Preferences::SetInt("values.currency", 1234567);
    // Halfway through the boot, the bar as far as the steps have gone.
    float progress = 0.0f;
    Screens::Preloader::SetStepObserver([&progress](float p, const std::string&) { progress = p; });
    Start();
    for (int i = 0; i < 400 && progress < 0.5f; ++i) {
        Frame();
    }
    Screens::Preloader::SetStepObserver(nullptr);
    ASSERT_GE(progress, 0.5f);
    ASSERT_FALSE(Directors::Director::IsApplicationStartedAndReset());
    Expect("preloader");

    Boot();
    Run(1.0f);
    Expect("menu");

    Tap();
    auto* hint = Find<Panels::FirstLevelHint>();
    ASSERT_NE(hint, nullptr);
    // The runner keeps its place without physics; the hint is shown as it would be by a gate.
    Run(0.5f);
    hint->holdHint->Activate();
    hint->SetEnabled(false);  // nothing hides it again
    Expect("hint");
    hint->holdHint->Deactivate();

    auto* settings = Quoriel::Managers::SettingsManager::GetSettings<Settings::Rewards>();
    ASSERT_NE(settings, nullptr);
    settings->coinsPerTopping = 25;
    Entities::Player* player = Managers::CharactersManager::GetPlayer();
    ASSERT_NE(player, nullptr);
    engine::SceneObject& topping = engine::Scene::Active().CreateObject(
        "topping", &player->GetCandy()->Owner().GetTransform());
    topping.AddComponent<Entities::ToppingTrigger>();
    Events::PlayerFinished.Call();
    Run(2.5f);
    Expect("win");

    Tap();
    Run(0.5f);
    Tap();
    Run(0.5f);
    Events::PlayerLosed.Call();
    Run(3.0f);
    Expect("lose");

    // Going on from the finish resets the level, which asks for the interstitial: the stand-in
    // SDK's panel over the menu, counting down.
    const std::filesystem::path data = prefsFile.string() + ".data";
    std::filesystem::create_directories(data);
    engine::Application::SetPersistentDataPath(data.string());
    Pellamor::Sdk::ResetForTests();
    Pellamor::Sdk::EnableAdAdapter();
    Tap();
    Run(0.5f);
    const bool shown = Pellamor::Sdk::IsAdShowing();
    Interstitial::show.Clear();
    Interstitial::isAvailable.Clear();
    Incentivized::show.Clear();
    Incentivized::isAvailable.Clear();
    ASSERT_TRUE(shown);
    Expect("ad");
    Pellamor::Sdk::ResetForTests();
    engine::Application::SetPersistentDataPath("");
    std::filesystem::remove_all(data);
}

// A few seconds into level 1 under the careful autopilot, with physics: the runner on the track,
// the candy grown by the first good gates, the progress bar along.
TEST_P(ScreensGoldenTest, MidLevelUnderTheAutopilot) {
    engine::PhysicsWorld physics;
    engine::PlayerLoop::AddSystem(physics);
    engine::PlayerLoop::AddSystem(engine::AnimationSystem::Instance());
    Autopilot::Pilot pilot(Autopilot::Policy::Careful);
    engine::PlayerLoop::SetInputSource(&pilot);
    Boot();
    int layers = 0;
    for (int i = 0; i < 1200 && !Controllers::GlobalStateMachine::IsGameState(); ++i) {
        Frame();
    }
    const bool started = Controllers::GlobalStateMachine::IsGameState();
    if (started) {
        Run(4.0f);
        Entities::Player* player = Managers::CharactersManager::GetPlayer();
        if (player != nullptr && player->GetCandy() != nullptr) {
            layers = player->GetCandy()->GetRollsCount();
        }
        Expect("level");
    }
    engine::PlayerLoop::SetInputSource(&input);
    engine::Scene::Active().Clear();  // nothing with a body outlives the world
    engine::PlayerLoop::RemoveSystem(engine::AnimationSystem::Instance());
    engine::PlayerLoop::RemoveSystem(physics);
    EXPECT_TRUE(started) << "the pilot started the level";
    EXPECT_GT(layers, 1) << "the candy has grown";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreensGoldenTest,
                         ::testing::Values(Size{"phone", 540, 1170}, Size{"landscape", 1280, 720}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace Quoriel::Application
