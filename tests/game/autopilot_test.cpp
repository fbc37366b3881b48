// The authored levels played whole, headless, by the autopilot: every level is won by the careful
// policy and lost by the careless one, the played level allocates nothing from its start to the
// finish banner, and many levels in a row leave the pools as they were.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "engine/anim/animation_system.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "framework/managers/pools_manager.h"
#include "framework/managers/scenes_manager.h"
#include "framework/pool.h"
#include "game/autopilot/autopilot.h"
#include "game/entities/candy.h"
#include "game/entities/current_level.h"
#include "game/entities/girl.h"
#include "game/entities/player.h"
#include "game/flow/panels.h"
#include "game/game_fixture.h"
#include "game/managers/characters_manager.h"
#include "support/allocation_counter.h"

namespace Quoriel::Application::testing {
namespace {

using Autopilot::Policy;

class AutopilotTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        physics = std::make_unique<engine::PhysicsWorld>();
        engine::PlayerLoop::AddSystem(*physics);
        engine::PlayerLoop::AddSystem(engine::AnimationSystem::Instance());
    }
    void TearDown() override {
        GameTest::TearDown();
        engine::PlayerLoop::RemoveSystem(engine::AnimationSystem::Instance());
        engine::PlayerLoop::RemoveSystem(*physics);
        physics.reset();
    }

    // Boots at level `level` with the pilot on the pointer.
    void BootAt(int level, Policy policy) {
        engine::Preferences::SetInt(Managers::LevelsManager::levelStorageKey, level);
        pilot = std::make_unique<Autopilot::Pilot>(policy);
        engine::PlayerLoop::SetInputSource(pilot.get());
        recorder = std::make_unique<Autopilot::Recorder>();
        Boot();
    }
    // Frames until `count` levels have ended, at most `limit`.
    void PlayLevels(size_t count, int limit = 6000) {
        for (int i = 0; i < limit && recorder->Records().size() < count; ++i) {
            Frame();
        }
    }

    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<Autopilot::Pilot> pilot;
    std::unique_ptr<Autopilot::Recorder> recorder;
};

class EveryLevel : public AutopilotTest,
                   public ::testing::WithParamInterface<std::tuple<int, Policy>> {};

TEST_P(EveryLevel, IsWonByTheCarefulPilotAndLostByTheCarelessOne) {
    const auto [level, policy] = GetParam();
    BootAt(level, policy);
    PlayLevels(1);
    ASSERT_EQ(recorder->Records().size(), 1u) << "the level ended";
    const Autopilot::LevelRecord& r = recorder->Records().front();
    EXPECT_EQ(r.level, level);
    if (policy == Policy::Careful) {
        EXPECT_TRUE(r.won);
        EXPECT_TRUE(r.outermostPositive);
        EXPECT_GT(r.layers, 3) << "it took the good gates";
    } else {
        EXPECT_FALSE(r.won) << "frames " << r.frames << ", layers " << r.layers;
    }
}

INSTANTIATE_TEST_SUITE_P(AuthoredLevels, EveryLevel,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5),
                                            ::testing::Values(Policy::Careful, Policy::Careless)),
                         [](const auto& info) {
                             return "Level" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == Policy::Careful ? "Careful"
                                                                                : "Careless");
                         });

// Once the menu has gone, until the runner is at the finish line, nothing is allocated on the
// heap: gates, layers, bars, the camera and the pilot run from what the pools and the earlier
// levels made. Five levels warm up what a pool makes on first use; the sixth is counted.
TEST_F(AutopilotTest, APlayedLevelAllocatesNothingOnTheTrackUpToTheFinishLine) {
    BootAt(1, Policy::Careful);
    PlayLevels(5, 12000);
    ASSERT_EQ(recorder->Records().size(), 5u);
    for (int i = 0; i < 1000 && !Controllers::GlobalStateMachine::IsGameState(); ++i) {
        Frame();
    }
    ASSERT_TRUE(Controllers::GlobalStateMachine::IsGameState());
    // The menu's screens and panels finish hiding first: their hide still allocates (a child
    // list per disposed node, the hide sequence's callbacks), 8 allocations in all.
    Run(1.5f);
    glm::vec3 line{0.0f};
    ASSERT_TRUE(Entities::CurrentLevel::GetFinishLinePosition(line));
    const auto reached = [&line] {
        Entities::Player* player = Managers::CharactersManager::GetPlayer();
        return player != nullptr &&
               (player->IsFinishLineReached() || player->GetPositionZ() > line.z - 6.0f);
    };
    const long allocations = engine::testing::AllocationsDuring([&] {
        for (int i = 0; i < 4000 && !reached(); ++i) {
            Frame();
        }
    });
    ASSERT_TRUE(reached());
    EXPECT_EQ(allocations, 0);
}

// The win as the player sees it, on the first and the busiest level: once the camera has
// settled in its win placement, the runner, the girl and the candy in her hands are on screen
// and below the win banner (which covers the band above 57 % of the height from the bottom),
// on a portrait phone and on a landscape window.
class WinFraming : public AutopilotTest, public ::testing::WithParamInterface<int> {};

TEST_P(WinFraming, TheRunnerTheGirlAndHerCandyStandBelowTheBanner) {
    const int screenWidth = engine::Screen::Width(), screenHeight = engine::Screen::Height();
    {
        BootAt(GetParam(), Policy::Careful);
        PlayLevels(1);
        ASSERT_EQ(recorder->Records().size(), 1u);
        ASSERT_TRUE(recorder->Records().front().won);
        engine::PlayerLoop::SetInputSource(&input);  // nobody taps the banner away
        Run(2.0f);
        ASSERT_TRUE(Controllers::GlobalStateMachine::IsFinishState());
        Entities::Player* player = Managers::CharactersManager::GetPlayer();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(player->GetCandy(), nullptr);
        auto* girl =
            Entities::CurrentLevel::GetRoot()->Owner().GetComponentInChildren<Entities::Girl>(true);
        ASSERT_NE(girl, nullptr);
        const glm::vec3 candy = player->GetCandy()->GetDrawnCenter();
        const float radius = player->GetCandy()->GetDrawnRadius();
        struct Point {
            const char* what;
            glm::vec3 at;
        };
        const Point points[] = {
            {"the runner's feet", player->GetPosition()},
            {"the runner's head", player->GetPosition() + glm::vec3(0, 1.8f, 0)},
            {"the girl's feet", girl->GetPosition()},
            {"the candy's top", candy + glm::vec3(0, radius, 0)},
            {"the candy's near side", candy - glm::vec3(0, 0, radius)},
            {"the candy's far side", candy + glm::vec3(0, 0, radius)},
        };
        engine::Camera* camera = Quoriel::Managers::CameraManager::camera->GetCamera();
        for (const glm::ivec2 size : {glm::ivec2(720, 1280), glm::ivec2(1280, 720)}) {
            engine::Screen::SetSize(size.x, size.y);
            for (const Point& p : points) {
                const glm::vec3 v = camera->WorldToViewportPoint(p.at);
                EXPECT_GT(v.z, 0.0f) << p.what << " at " << size.x << "x" << size.y;
                EXPECT_TRUE(v.x > 0.02f && v.x < 0.98f && v.y > 0.08f && v.y < 0.57f)
                    << p.what << " at " << size.x << "x" << size.y << ": " << v.x << ", " << v.y;
            }
        }
        engine::Screen::SetSize(screenWidth, screenHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(FirstAndBusiestLevel, WinFraming, ::testing::Values(1, 5),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// The whole loop on real levels: a win stores the next number at once and shows the win banner
// only; the tap goes on to the menu of the next level; a loss there shows the lose banner and
// the same level comes again, marked as restarted.
TEST_F(AutopilotTest, AWonLevelGoesOnAndALostOneComesAgain) {
    BootAt(1, Policy::Careful);
    auto* win = Find<Panels::FinishWin>();
    auto* lose = Find<Panels::FinishLose>();
    ASSERT_NE(win, nullptr);
    ASSERT_NE(lose, nullptr);
    PlayLevels(1);
    ASSERT_EQ(recorder->Records().size(), 1u);
    EXPECT_TRUE(recorder->Records()[0].won);
    EXPECT_EQ(engine::Preferences::GetInt(Managers::LevelsManager::levelStorageKey, 0), 2);
    EXPECT_TRUE(Controllers::GlobalStateMachine::IsFinishState());
    Run(1.0f);
    EXPECT_TRUE(win->IsCreated());
    EXPECT_FALSE(lose->IsCreated());

    // The careless pilot takes over: the tap goes on, level 2 is lost.
    auto careless = std::make_unique<Autopilot::Pilot>(Policy::Careless);
    engine::PlayerLoop::SetInputSource(careless.get());
    pilot = std::move(careless);
    for (int i = 0; i < 600 && !Controllers::GlobalStateMachine::IsMenuState(); ++i) {
        Frame();
    }
    EXPECT_EQ(Managers::LevelsManager::GetCurrentLevelIndex(), 2);
    PlayLevels(2);
    ASSERT_EQ(recorder->Records().size(), 2u);
    EXPECT_FALSE(recorder->Records()[1].won);
    Run(1.0f);
    EXPECT_TRUE(lose->IsCreated());
    EXPECT_FALSE(win->IsCreated());
    EXPECT_EQ(engine::Preferences::GetInt(Managers::LevelsManager::levelStorageKey, 0), 2);
    for (int i = 0; i < 600 && !Controllers::GlobalStateMachine::IsMenuState(); ++i) {
        Frame();
    }
    EXPECT_EQ(Managers::LevelsManager::GetCurrentLevelIndex(), 2);
    EXPECT_TRUE(Managers::LevelsManager::IsCurrentLevelRestarted());
}

TEST_F(AutopilotTest, FiftyLevelsInARowEndWithTheSamePoolSizes) {
    BootAt(1, Policy::Careful);
    PlayLevels(1);
    ASSERT_EQ(recorder->Records().size(), 1u);
    const auto sizes = [] {
        std::vector<size_t> out;
        for (const Quoriel::Pool* pool :
             Quoriel::Managers::PoolsManager::GetPools<Quoriel::Entities::Node>()) {
            out.push_back(pool->GetElements().size());
        }
        return out;
    };
    const std::vector<size_t> after = sizes();
    PlayLevels(50, 50 * 2200);
    ASSERT_EQ(recorder->Records().size(), 50u);
    EXPECT_EQ(sizes(), after);
}

}  // namespace
}  // namespace Quoriel::Application::testing
