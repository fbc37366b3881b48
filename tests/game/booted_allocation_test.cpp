// The game as flossrun boots it (app/boot's Boot: the start-up table with its services, the Main
// scene, the preloader's boot), played headless by the careful autopilot: once each authored
// level has been played, the level switch (the frames of PreReset, Reset and PostReset) and a
// played level, from the tap that leaves the menu to the finish banner, allocate nothing.
// The developer overlay is in the loop, hidden, as in the game's window: it adds nothing.
// FLOSS_TRACE_ALLOCATIONS=N prints the call stacks of the first N allocations of each counted
// frame, each frame marked.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/boot/boot.h"
#ifdef FLOSS_OVERLAY
#include "app/overlay/overlay.h"
#endif
#include "appframe/director.h"
#include "appframe/events.h"
#include "engine/app/player_loop.h"
#include "engine/assets/resources.h"
#include "engine/core/routine.h"
#include "engine/physics/bullet_memory.h"
#include "engine/prefs/preferences.h"
#include "framework/managers/canvas_manager.h"
#include "game/autopilot/autopilot.h"
#include "game/flow/panels.h"
#include "game/flow/state_machines.h"
#include "game/managers/levels_manager.h"
#include "support/allocation_counter.h"

namespace Quoriel::Application::testing {
namespace {

using Controllers::GlobalStateMachine;
using Managers::LevelsManager;

// One boot for the whole binary, as the game boots once.
class BootedGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dataDir =
            std::filesystem::temp_directory_path() / ("floss-booted-" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
        std::filesystem::create_directories(dataDir, ec);
        Quoriel::Application::Boot::BootOptions boot;
        boot.logLevel = engine::LogLevel::Warning;
        boot.dataDir = dataDir.string();
        boot.whilePrefetching = [](Quoriel::Application::Boot::StartupOptions&) {
            engine::Preferences::SetInt(LevelsManager::levelStorageKey, 1);
            return true;
        };
        boot.beforeScene = [] {
            connections[0] = Quoriel::Events::PreReset.Connect({[] { resetting = true; }});
            connections[2] = Quoriel::Events::Reset.Connect({[] { resetting = true; }});
            connections[1] = Quoriel::Events::LevelFinished.Connect({[](int) { ++finished; }});
        };
        booted = Quoriel::Application::Boot::Boot(boot);
#ifdef FLOSS_OVERLAY
        overlay.emplace().JoinLoop();
#endif
        engine::PlayerLoop::SetInputSource(&pilot);
        for (int i = 0; booted && i < 400 && !Directors::Director::IsApplicationStartedAndReset();
             ++i) {
            Frame();
        }
        booted = booted && Directors::Director::IsApplicationStartedAndReset();
    }
    static void TearDownTestSuite() {
        engine::PlayerLoop::SetInputSource(nullptr);
#ifdef FLOSS_OVERLAY
        overlay.reset();
#endif
        for (Connection& c : connections) {
            c.Disconnect();
        }
        engine::Routines::Clear();
        engine::Resources::StopPrefetch();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    void SetUp() override {
        ASSERT_TRUE(booted) << "the boot stopped";
    }

    static void Frame() {
        engine::PlayerLoop::Tick(1.0f / 60.0f);
    }

    // Plays on until `count` more levels have finished and the next one's menu is up.
    static void PlayLevels(long count) {
        const long until = finished + count;
        for (int i = 0; i < 3000 * count && finished < until; ++i) {
            Frame();
        }
        ASSERT_EQ(finished, until) << "the levels ended";
        for (int i = 0; i < 600 && !GlobalStateMachine::IsMenuState(); ++i) {
            Frame();
        }
        ASSERT_TRUE(GlobalStateMachine::IsMenuState());
    }

    // One frame, its allocations on this thread counted.
    static long CountedFrame(const char* what, int index) {
        if (trace != nullptr) {
            std::fprintf(stderr, "== %s frame %d\n", what, index);
            engine::testing::TraceNextAllocations(std::atoi(trace));
        }
        const long bulletBefore = engine::BulletBlocksFromSystem();
        const long n = engine::testing::AllocationsDuring(Frame);
        engine::testing::TraceNextAllocations(0);
        // Bullet allocates outside operator new: its fresh blocks count too.
        return n + engine::BulletBlocksFromSystem() - bulletBefore;
    }

    template <class P>
    static P* Find() {
        auto* canvas = Quoriel::Managers::CanvasManager::canvas.Get();
        return canvas ? canvas->Owner().GetComponentInChildren<P>(true) : nullptr;
    }

    static inline std::filesystem::path dataDir;
    static inline bool booted = false;
    static inline Autopilot::Pilot pilot{Autopilot::Policy::Careful};
    static inline Connection connections[3];
    static inline bool resetting = false;
    static inline long finished = 0;
    static inline const char* trace = std::getenv("FLOSS_TRACE_ALLOCATIONS");
#ifdef FLOSS_OVERLAY
    static inline std::optional<Overlay::Overlay> overlay;
#endif
};

// Every authored level, once played, runs from the tap that leaves its menu to its finish
// banner without an allocation: the finish frame's analytics reach the publisher's SDK, which
// writes its call log, and none of it allocates.
TEST_F(BootedGame, APlayedLevelAllocatesNothingFromItsStartToTheFinishBanner) {
    const long round = static_cast<long>(LevelsManager::GetLevelDatas().size());
    ASSERT_GT(round, 0);
    PlayLevels(round);
    auto* win = Find<Panels::FinishWin>();
    ASSERT_NE(win, nullptr);
    for (long level = 0; level < round; ++level) {
        const int number = LevelsManager::GetCurrentLevelIndex();
        long allocations = 0;
        for (int i = 0; i < 1000 && !GlobalStateMachine::IsGameState(); ++i) {
            allocations = CountedFrame("menu", i);  // the last one holds the tap
        }
        ASSERT_TRUE(GlobalStateMachine::IsGameState());
        for (int i = 0; i < 4000 && !win->IsCreated(); ++i) {
            allocations += CountedFrame("level", i);
        }
        ASSERT_TRUE(win->IsCreated()) << "level " << number << " was won";
        EXPECT_EQ(allocations, 0) << "level " << number;
        for (int i = 0; i < 1000 && !GlobalStateMachine::IsMenuState(); ++i) {
            Frame();
        }
    }
}

// A second round over every authored level: the frames that switch from one level to the next
// (from the banner's tap to the new level's menu, PreReset, Reset and PostReset among them)
// allocate nothing, each level's templates and the pools having been made in the first round.
TEST_F(BootedGame, LevelSwitchesOfASecondRoundAllocateNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer every object takes fresh memory";
#endif
    const long round = static_cast<long>(LevelsManager::GetLevelDatas().size());
    ASSERT_GT(round, 0);
    PlayLevels(round);
    const long until = finished + round;
    long switches = 0;
    long allocations = 0;
    // On to the menu after the round's last level, through its switch.
    // The frame after a switch counts too: the new level's bodies join the physics world in its
    // first step.
    bool afterSwitch = false;
    for (int i = 0; i < 3000 * round && (finished < until || !GlobalStateMachine::IsMenuState());
         ++i) {
        resetting = false;
        const long n = CountedFrame("round", i);
        if (resetting) {
            ++switches;
        }
        if (resetting || afterSwitch) {
            allocations += n;
        }
        afterSwitch = resetting;
    }
    ASSERT_EQ(finished, until) << "the levels ended";
    EXPECT_GE(switches, round);
    std::printf("%ld allocations over %ld switches\n", allocations, switches);
    EXPECT_EQ(allocations, 0) << "over " << switches << " switches";
}

}  // namespace
}  // namespace Quoriel::Application::testing
