// The new screens as a player sees them on a phone (540 x 1170) and a landscape window
// (1280 x 720), compared with their committed baselines: the menu with its level, the first
// level's hold hint, the win screen with its coins counted in and its next button, and the lose
// screen. The window is opened once per process at the size the test's name gives.

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/sdl_window.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_renderer.h"
#include "game/entities/candy.h"
#include "game/entities/interactables.h"
#include "game/entities/player.h"
#include "game/flow/first_level_hint.h"
#include "game/flow/rewards.h"
#include "game/settings/rewards_settings.h"
#include "game_fixture.h"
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
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "2", 0);
        const Size size = GetParam();
        if (window == nullptr) {
            engine::WindowOptions options;
            options.width = size.width;
            options.height = size.height;
            options.visible = false;
            options.vsync = false;
            // Kept until the process ends, as the render tests keep theirs.
            window = engine::SdlWindow::Open(options, &why).release();
        }
        if (window == nullptr) {
            GTEST_SKIP() << "no GL context: " << why;
        }
        if (window->DrawableWidth() != size.width || window->DrawableHeight() != size.height) {
            GTEST_SKIP() << "this process's window is " << window->DrawableWidth() << "x"
                         << window->DrawableHeight() << "; run each size on its own";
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

    static inline engine::SdlWindow* window = nullptr;
    static inline std::string why;
    engine::Texture2D image;
};

TEST_P(ScreensGoldenTest, MenuHintWinAndLose) {
    engine::Preferences::SetInt("values.currency", 1234567);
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
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreensGoldenTest,
                         ::testing::Values(Size{"phone", 540, 1170}, Size{"landscape", 1280, 720}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace Quoriel::Application
