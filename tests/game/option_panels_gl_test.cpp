// The settings and pause panels drawn by the GL renderer offscreen, compared with committed
// baselines. The window's size comes from FLOSS_PANELS_SIZE ("540x1170" unless given), so one
// binary covers a phone and a landscape window, each in a run of its own.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/app/sdl_window.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_renderer.h"
#include "framework/audio/sound.h"
#include "framework/device/device.h"
#include "game/flow/pause_panel.h"
#include "game/flow/settings_panel.h"
#include "game/flow/shop.h"
#include "game/managers/currency_manager.h"
#include "game_fixture.h"
#include "gl_test_support.h"

namespace Quoriel::Application {
namespace {

class OptionPanelsGlTest : public testing::GameTest {
protected:
    static void SetUpTestSuite() {
        GameTest::SetUpTestSuite();
        const char* size = std::getenv("FLOSS_PANELS_SIZE");
        if (size == nullptr || std::sscanf(size, "%dx%d", &width, &height) != 2) {
            width = 540;
            height = 1170;
        }
        window = engine::testing::GlWindow(width, height, &why);
    }
    void SetUp() override {
        if (window == nullptr) {
            GTEST_SKIP() << why;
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
    void ExpectLooksAsBefore(const char* panel) {
        engine::RenderSystem::Instance().Render();
        engine::RenderSystem::Instance().CaptureScreen(image);
        ASSERT_EQ(image.Width(), width);
        ASSERT_EQ(image.Height(), height);
        engine::testing::ExpectMatchesGolden(image, std::string("panel_") + panel + "_" +
                                                        std::to_string(width) + "x" +
                                                        std::to_string(height));
    }

    static inline engine::SdlWindow* window = nullptr;
    static inline std::string why;
    static inline int width = 0;
    static inline int height = 0;
    engine::Texture2D image;
};

TEST_F(OptionPanelsGlTest, SettingsOverTheMenuAndPauseOverALevel) {
    Vibration::isAvailable.Replace([] { return true; });
    Boot();
    Run(1.0f);
    Panels::OpenSettings();
    Run(0.5f);
    Music::ToggleState();  // one switch shown off
    Find<Panels::Settings>()->Refresh();
    ExpectLooksAsBefore("settings");
    Music::ToggleState();
    Vibration::isAvailable.Clear();

    BaseUIStateMachine::GetInstance().CloseCurrentPopup();
    Run(0.5f);
    Tap();
    Run(0.5f);
    ASSERT_TRUE(Panels::PauseLevel());
    Run(0.5f);
    ExpectLooksAsBefore("pause");
    Panels::ResumeLevel();
}

// Owned, chosen, affordable and refused swatches side by side.
TEST_F(OptionPanelsGlTest, ShopOverTheMenu) {
    Boot();
    Run(1.0f);
    Managers::CurrencyManager::Add(100);
    Panels::OpenShop();
    Run(0.5f);
    auto* shop = Find<Panels::Shop>();
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->Press(Panels::SkinKind::Outfit, 1), Panels::SkinShop::Result::Bought);
    ASSERT_EQ(shop->Press(Panels::SkinKind::Outfit, 0), Panels::SkinShop::Result::Owned);
    ASSERT_EQ(shop->Press(Panels::SkinKind::Stick, 3), Panels::SkinShop::Result::Short);
    Run(0.5f);  // the refused price has shaken back to its place
    ExpectLooksAsBefore("shop");
}

}  // namespace
}  // namespace Quoriel::Application
