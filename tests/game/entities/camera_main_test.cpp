// The camera rig: its placement per phase and how it trails the runner.
#include <gtest/gtest.h>

#include "appframe/director.h"
#include "engine/core/transform.h"
#include "framework/managers/prefabs_manager.h"
#include "framework/managers/settings_manager.h"
#include "game/entities/camera_main.h"
#include "game/gameplay_fixture.h"

namespace Quoriel::Application::Testing {
namespace {

using Entities::CameraMain;

// Checks the camera rig against its settings in two runs, one from the menu into the game and one
// across the finish line. The rig has two separate placements: its own position, which trails the
// runner, and the local position of its inner camera, which is compared with the settings of the
// phase. SetUp loads the settings before it reads them and makes the rig, and the tests then drive
// the phases and let frames pass. TearDown drops the settings before the base fixture is torn
// down.
class CameraMainTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        Quoriel::Managers::SettingsManager::Initialize();
        settings = CameraMain::cameraSettings();
        ASSERT_NE(settings, nullptr);
        rig = &Quoriel::Managers::PrefabsManager::Instantiate<CameraMain>("Cameras/camera.main");
    }
    void TearDown() override {
        Quoriel::Managers::SettingsManager::ResetForTests();
        GameplayTest::TearDown();
    }
    // This is measured relative to the rig, so the trailing movement does not disturb the
    // comparison with the phase settings.
    glm::vec3 Inner() const { return rig->camera.Get()->GetLocalPosition(); }

    Settings::Camera* settings = nullptr;
    CameraMain* rig = nullptr;
};

TEST_F(CameraMainTest, TheRigWaitsInTheMenuThenTrailsTheRunnerPulledBackByTheCandy) {
    Player& player = Spawn();
    rig->OnPostReset();
    EXPECT_EQ(rig->GetState(), CameraMain::StateKind::Menu);
    EXPECT_EQ(Inner(), settings->menu.position) << "the menu placement is set at once";
    Frames(30);
    EXPECT_EQ(rig->GetPosition(), glm::vec3(0.0f)) << "no following in the menu";

    StartGame();
    EXPECT_EQ(rig->GetState(), CameraMain::StateKind::Game);
    // The move's duration in seconds becomes frames at 60 per second, so a time of 1.5 would give
    // 90 frames. The extra 5 cover the truncated fraction and the last step.
    Frames(static_cast<int>(settings->game.time * 60.0f) + 5);
    EXPECT_LT(glm::length(Inner() - settings->game.position), 1e-3f) << "the game placement";
    Frames(120);
    const float size = player.GetCandy()->GetRollSize();
    // A candy of half candySizeMax gives half of the offset, and one beyond the maximum gives no
    // more than the full offset.
    const glm::vec3 offset =
        settings->candySizeOffset * std::clamp(size / settings->candySizeMax, 0.0f, 1.0f);
    EXPECT_LT(glm::length(rig->GetPlayerOffset() - offset), 1e-4f);
    // The rig closes on its target a fraction per frame: behind the runner by the offset.
    EXPECT_NEAR(rig->GetPositionZ(), player.GetPositionZ() - offset.z, 1.5f);
    EXPECT_NEAR(rig->GetPositionX(), -offset.x, 0.2f);

    // Re-entering the current state keeps its move; a reset's menu always re-applies.
    rig->GlobalStateGameEnter();
    EXPECT_EQ(rig->GetState(), CameraMain::StateKind::Game);
    rig->OnPostReset();
    EXPECT_EQ(rig->GetPosition(), glm::vec3(0.0f));
    EXPECT_EQ(Inner(), settings->menu.position);
}

TEST_F(CameraMainTest, AfterTheFinishLineTheOffsetIsGoneAndTheVerdictPicksThePlacement) {
    Place("finish.line", 12, 3);
    Player& player = Spawn();
    StartGame();
    RunUntil([&] { return player.IsFinishLineReached(); }, 600);
    ASSERT_TRUE(player.IsFinishLineReached());
    EXPECT_EQ(rig->GetState(), CameraMain::StateKind::FinishLine);
    EXPECT_EQ(rig->GetPlayerOffset(), glm::vec3(0.0f));
    // With the offset gone the rig can settle on the runner itself, hence a much tighter tolerance
    // than during the run.
    Frames(240);
    EXPECT_NEAR(rig->GetPositionZ(), player.GetPositionZ(), 0.05f) << "the rig meets the runner";
    // Without a won level the finish state shows the lost placement.
    rig->GlobalStateFinishEnter();
    EXPECT_EQ(rig->GetState(), CameraMain::StateKind::Lose);
}

// Edited camera settings put the camera in its placement again, but only once the game runs.
TEST_F(CameraMainTest, EditedSettingsReplaceTheCameraOnceTheApplicationHasStarted) {
    rig->OnPostReset();
    const glm::vec3 before = settings->menu.position;
    settings->menu.position = before + glm::vec3(0, 2, -3);
    settings->OnEdited();
    EXPECT_EQ(Inner(), before) << "not before the start";
    Directors::Director::Initialize(nullptr);  // the director keeps the started flag
    Quoriel::Events::ApplicationStarted.Call();
    settings->OnEdited();
    EXPECT_EQ(Inner(), settings->menu.position);
    settings->menu.position = before;
}

}  // namespace
}  // namespace Quoriel::Application::Testing
