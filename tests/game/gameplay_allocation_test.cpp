// Steady play allocates nothing: 300 frames of a held roll-run through a row of gates, after the
// pools were made at start-up.

#include <gtest/gtest.h>

#include "game/gameplay_fixture.h"
#include "support/allocation_counter.h"

namespace Quoriel::Application::Testing {
namespace {

using GameplayAllocationTest = GameplayTest;

TEST_F(GameplayAllocationTest, ThreeHundredFramesThroughGatesAllocateNothing) {
    const char* gates[] = {"gate.strawberry", "gate.mint", "gate.mud", "gate.lemon", "gate.ash"};
    for (int i = 0; i < 16; ++i) {
        Place(gates[i % 5], 6.0f + 6.0f * static_cast<float>(i));
    }
    AddControl();
    Player& player = Spawn();
    Press();
    StartGame();
    // The first gate and its damping warm up what is made once per run (the speed ramp's tween).
    RunUntil([&] { return player.GetCandy()->GetRollsCount() > 1; });
    Frames(30);
    const int layersBefore = player.GetCandy()->GetRollsCount();

    const long allocations = engine::testing::AllocationsDuring([&] { Frames(300); });

    EXPECT_EQ(allocations, 0);
    EXPECT_GE(player.GetCandy()->GetRollsCount(), layersBefore + 3) << "the run went through gates";
    EXPECT_TRUE(player.IsRollState());
}

}  // namespace
}  // namespace Quoriel::Application::Testing
