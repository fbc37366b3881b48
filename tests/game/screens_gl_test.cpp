// The game's screens drawn by the GL renderer offscreen, as a player sees them: the preloader,
// the menu, the game screen and both finish banners. Each picture is written to
// render-output/game_<name>.png in the build's test folder.

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/app/sdl_window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_renderer.h"
#include "game/flow/panels.h"
#include "game/flow/screens.h"
#include "game_fixture.h"
#include "support/gl_window.h"

namespace Quoriel::Application {
namespace {

class ScreensGlTest : public testing::GameTest {
protected:
    static void SetUpTestSuite() {
        GameTest::SetUpTestSuite();
        const engine::WindowOptions defaults;  // a window of the game's own size
        window = engine::testing::GlWindow(defaults.width, defaults.height, &why);
    }
    void SetUp() override {
        if (window == nullptr) {
            GTEST_SKIP() << "no GL context: " << why;
        }
        GameTest::SetUp();
        engine::InstallUiRenderer();
    }
    void TearDown() override {
        if (window != nullptr) {
            engine::UninstallUiRenderer();
            GameTest::TearDown();
        }
    }
    // Draws the frame and keeps it as render-output/game_<name>.png.
    engine::Texture2D& Capture(const char* name) {
        engine::RenderSystem::Instance().Render();
        engine::RenderSystem::Instance().CaptureScreen(image);
        const std::filesystem::path dir(FLOSS_TEST_OUTPUT);
        std::filesystem::create_directories(dir);
        image.WritePNG(dir / (std::string("game_") + name + ".png"));
        return image;
    }
    // The colour at a point given in the canvas's 1080 x 1920 units from the bottom left.
    engine::Color At(float x, float y) const {
        return image.GetPixel(static_cast<int>(x / 1080.0f * static_cast<float>(image.Width())),
                              static_cast<int>(y / 1920.0f * static_cast<float>(image.Height())));
    }
    static bool Near(const engine::Color& a, const engine::Color& b) {
        return std::abs(a.r - b.r) < 0.06f && std::abs(a.g - b.g) < 0.06f &&
               std::abs(a.b - b.b) < 0.06f;
    }

    static inline engine::SdlWindow* window = nullptr;
    static inline std::string why;
    engine::Texture2D image;
};

TEST_F(ScreensGlTest, EveryScreenAsThePlayerSeesIt) {
    const engine::Color pink(0.90f, 0.35f, 0.60f, 1);
    Start();
    for (int i = 0; i < 16; ++i) {
        Frame();
    }
    Capture("preloader");
    EXPECT_TRUE(Near(At(200, 960 - 120), pink)) << "the bar is filling from its left end";
    Boot();
    Run(1.0f);
    Capture("menu");
    EXPECT_TRUE(Near(At(540, 192), pink)) << "the tap-to-start plate, below the runner";

    Tap();
    Run(0.5f);
    Capture("game");
    EXPECT_TRUE(Near(At(120, 1920 - 160), pink)) << "the level number's plate, by its corner";

    Events::PlayerFinished.Call();
    Run(1.0f);
    Capture("finish_win");
    // The ribbons lie over the dimmed screen; compare their hue only roughly.
    EXPECT_GT(At(100, 960 + 250).g, At(100, 960 + 250).r) << "the green win ribbon";
    Run(0.5f);
    Tap();
    Run(0.5f);
    Capture("menu2");
    Tap();
    Run(0.5f);
    Capture("game2");
    Events::PlayerLosed.Call();
    Run(3.0f);
    Capture("finish_lose");
    EXPECT_GT(At(100, 960 + 290).r, At(100, 960 + 290).g) << "the red lose ribbon";
}

}  // namespace
}  // namespace Quoriel::Application
