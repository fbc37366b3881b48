// The level's chain of blocks, the authored levels, and the girl's finish sequence on a real
// level.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/assets/resources.h"
#include "engine/assets/template_asset.h"
#include "engine/core/instantiate.h"
#include "engine/core/transform.h"
#include "framework/managers/settings_manager.h"
#include "game/effects/particles.h"
#include "game/entities/generation.h"
#include "game/entities/girl.h"
#include "game/entities/interactables.h"
#include "game/gameplay_fixture.h"
#include "game/settings/level_data.h"

namespace Quoriel::Application::Testing {
namespace {

using Generation::FinishBlock;
using Generation::Level;
using Generation::MiddleBlock;
using Generation::StartBlock;

// Checks how a level places its blocks, first with blocks built by hand, then with the authored
// level templates, and last by playing one level up to the girl's reaction. A block ends at a
// child object, and the next block takes over that object's position and rotation, so lengths and
// turns add up along the chain. The hand-made blocks turn right at their end, which makes an error
// in either position or rotation visible. The played level replaces the static level root and
// finish hook, and has to put both back before it returns.
class GenerationTest : public GameplayTest {
protected:
    template <class B>
    B& MakeBlock(const char* name, float length) {
        engine::SceneObject& object = ActiveScene().CreateObject(name);
        B& block = object.AddComponent<B>();
        engine::SceneObject& end = ActiveScene().CreateObject("End", &object.GetTransform());
        end.GetTransform().SetLocalPosition({0, 0, length});
        end.GetTransform().SetLocalEulerAngles({0, 90, 0});  // the next block turns right
        // Has to be set before the block is given to a level, since the block added after it is
        // placed at this end point.
        block.endPoint = &end;
        return block;
    }
    Level& MakeLevel() {
        Level& level = ActiveScene().CreateObject("Level").AddComponent<Level>();
        // The container is set before any block is added, because adding a block makes it a child
        // of the container.
        level.SetBlocksContainer(ActiveScene().CreateObject("Blocks"));
        return level;
    }
};

TEST_F(GenerationTest, BlocksChainEndToStartAndASecondAddOnlyReparents) {
    Level& level = MakeLevel();
    level.UpdateAllBlocksTransform();  // nothing to place
    EXPECT_EQ(level.GetBlocksCount(), 0);

    StartBlock& start = MakeBlock<StartBlock>("Start", 10);
    // Starts away from the origin, so that the move to the origin by AddBlock can be seen.
    start.SetPosition({5, 5, 5});
    level.AddBlock(start);
    EXPECT_EQ(level.GetStartBlock(), &start);
    EXPECT_EQ(start.GetPosition(), glm::vec3(0.0f)) << "the first block goes to the origin";
    EXPECT_EQ(start.Owner().GetTransform().Parent(), &level.GetBlocksContainer()->GetTransform());

    MiddleBlock& middle = MakeBlock<MiddleBlock>("Middle", 20);
    level.AddBlock(middle);
    // The start block lies at the origin and is 10 long, so its end, and with it the middle block,
    // is at z = 10.
    const glm::vec3 placed = middle.GetPosition();
    EXPECT_NEAR(placed.z, 10.0f, 1e-4f);
    EXPECT_NEAR(middle.Owner().GetTransform().Forward().x, 1.0f, 1e-4f) << "turned as the end";

    // Pushes the block out of its place, so that a second placement by AddBlock would show as a
    // jump back to z = 10.
    middle.SetPosition({-3, 0, 0});
    level.AddBlock(middle);
    EXPECT_EQ(level.GetBlocksCount(), 2) << "not appended twice";
    EXPECT_EQ(middle.GetPosition(), glm::vec3(-3, 0, 0)) << "not moved again";

    FinishBlock& finish = MakeBlock<FinishBlock>("Finish", 8);
    level.AddBlock(finish);
    EXPECT_EQ(level.GetFinishBlock(), &finish);
    // Unlike a repeated AddBlock, this places the whole chain again: the middle block returns from
    // (-3, 0, 0) to the end of the start block, and the finish block follows it.
    level.UpdateAllBlocksTransform();
    EXPECT_NEAR(middle.GetPosition().z, 10.0f, 1e-4f) << "re-placed after the start";
    // The middle block is turned right, so its 20 units run along +x.
    EXPECT_NEAR(finish.GetPosition().x, 20.0f, 1e-3f);
    // The turned middle block adds nothing along z, so the finish block ends up at (20, 0, 10): 10
    // along z from the start block, then 20 along x.
    EXPECT_NEAR(finish.GetPosition().z, 10.0f, 1e-3f);
}

// Every level data names a level template whose blocks are chained, whose finish block has the
// line, the girl with her hand and the confetti, and which offers a positive gate after the
// first gate for the candy's start layer.
TEST_F(GenerationTest, EveryAuthoredLevelIsChainedAndFinishable) {
    auto datas = engine::Resources::LoadAll<Settings::LevelData>("LevelData");
    // Without a lower bound, a folder that yields no level data would let the loop below pass
    // without checking anything.
    ASSERT_GE(datas.size(), 5u);
    for (Settings::LevelData* data : datas) {
        SCOPED_TRACE(data->Path());
        ASSERT_NE(data->prefab.Get(), nullptr);
        ASSERT_NE(data->scheme, nullptr);
        Level* reference = data->prefab.Get()->Root()->GetComponent<Level>();
        ASSERT_NE(reference, nullptr);
        // Works on a copy, so the loaded template that the level data refers to is not the object
        // destroyed at the end of the round.
        Level& level = *engine::Instantiate(*reference, nullptr).Owner().GetComponent<Level>();
        const auto& blocks = level.GetAllBlocks();
        ASSERT_GE(blocks.size(), 3u);
        EXPECT_EQ(blocks.front().Get(), level.GetStartBlock());
        EXPECT_EQ(blocks.back().Get(), level.GetFinishBlock());
        // Begins at the second block, as each one is compared with the end point of the block
        // before it. The gap has to be practically zero for the track to have no step or hole.
        for (size_t i = 1; i < blocks.size(); ++i) {
            const glm::vec3 d =
                blocks[i].Get()->GetPosition() - blocks[i - 1].Get()->GetEndPointPosition();
            EXPECT_LT(glm::length(d), 1e-3f) << "block " << i;
        }
        FinishBlock* finish = level.GetFinishBlock();
        ASSERT_NE(finish, nullptr);
        EXPECT_NE(finish->GetFinishLineTrigger(), nullptr);
        ASSERT_NE(finish->GetGirl(), nullptr);
        EXPECT_NE(finish->GetGirl()->GetHand(), nullptr);
        EXPECT_NE(finish->GetGirl()->GetAnimator(), nullptr);
        EXPECT_NE(finish->Owner().GetComponentInChildren<Entities::ConfettyParticles>(true),
                  nullptr);
        EXPECT_NE(level.GetRandomResourceTrigger(), nullptr);
        // Removes the copy at once, so that the next level is not instantiated beside this one.
        engine::DestroyImmediate(level.Owner());
    }
}

TEST_F(GenerationTest, TheGirlCatchesTheCandyAndTheVerdictFollowsTheLastLayer) {
    auto* asset = engine::Resources::Load<engine::TemplateAsset>("Prefabs/Levels/level.000");
    ASSERT_NE(asset, nullptr);
    Level& level = *engine::Instantiate(*asset->Root()->GetComponent<Level>(), nullptr)
                        .Owner()
                        .GetComponent<Level>();
    level.Subscribe();
    Quoriel::Managers::SettingsManager::Initialize();  // the finish timings
    Entities::CurrentLevel::SetRoot(&level);
    // A static hook on the player that connects reaching the finish line with the girl's sequence.
    // It is cleared again at the end.
    Entities::Player::finishSequence = &Entities::PlayFinishSequence;
    int finished = 0, lost = 0;
    // Both subscribers capture local counters by reference, so they have to be removed from the
    // static events before this function returns.
    Event<>::Subscriber onFinished{[&] { ++finished; }};
    Event<>::Subscriber onLost{[&] { ++lost; }};
    Events::PlayerFinished += onFinished;
    Events::PlayerLosed += onLost;

    AddControl();
    Player& player = Spawn();
    StartGame();
    Press();  // held all the way: through the gates and under the bar
    RunUntil([&] { return player.IsFinishLineReached(); }, 2400);
    // The wait above is bounded, so this tells a player who arrived from a run that merely used up
    // its steps.
    ASSERT_TRUE(player.IsFinishLineReached());
    Entities::Girl* girl = level.GetFinishBlock()->GetGirl();
    ASSERT_NE(girl, nullptr);
    EXPECT_TRUE(girl->IsCatching());
    // The run may end either way. The outcome is read here, before the verdict is given, and the
    // events and the girl's reaction below must both agree with it.
    const bool won = player.IsLastRollPositive();
    RunUntil([&] { return finished + lost > 0; }, 600);
    // With the next line this asks for exactly one event: a win gives 1 and 0, a loss 0 and 1.
    EXPECT_EQ(finished, won ? 1 : 0);
    EXPECT_EQ(lost, won ? 0 : 1);
    EXPECT_TRUE(girl->IsEvaluating());
    EXPECT_FALSE(girl->IsSucceeded() || girl->IsFailed()) << "she reacts a little later";
    {
        // The ball itself (not its container, whose origin was at the runner's feet) rests on
        // her palm, held out in front of her: a radius from the hand, towards the runner.
        ASSERT_NE(player.GetCandy(), nullptr);
        const glm::vec3 centre = player.GetCandy()->GetDrawnCenter();
        const float radius = player.GetCandy()->GetDrawnRadius();
        // The tolerances below scale with the radius, so a ball shrunk to almost nothing would
        // make them meaningless.
        ASSERT_GT(radius, 0.3f);
        const glm::vec3 hand = girl->GetHand()->GetPosition();
        // The hand has to touch the surface of the ball: a radius of 0.4 allows the distance to
        // differ by 0.02.
        EXPECT_NEAR(glm::length(centre - hand), radius, radius * 0.05f);
        // The dot product is the part of the offset that lies along her forward direction. More
        // than half a radius, at a distance of about one radius, keeps the ball within roughly 60
        // degrees of straight ahead.
        EXPECT_GT(glm::dot(centre - hand, girl->Owner().GetTransform().Forward()), radius * 0.5f)
            << "on the runner's side";
        EXPECT_GT(centre.y, hand.y);
    }
    RunUntil([&] { return girl->IsSucceeded() || girl->IsFailed(); }, 600);
    EXPECT_EQ(girl->IsSucceeded(), won);
    EXPECT_EQ(girl->IsFailed(), !won);
    // The candy sits in her hand.
    ASSERT_NE(player.GetCandy(), nullptr);
    EXPECT_TRUE(player.GetCandy()->Owner().GetTransform().IsChildOf(
        girl->GetHand()->Owner().GetTransform()));

    // Undoes the static state in turn, ending with the level root, which goes back to the
    // fixture's own track.
    Events::PlayerFinished -= onFinished;
    Events::PlayerLosed -= onLost;
    level.Unsubscribe();
    Entities::Player::finishSequence = nullptr;
    Entities::CurrentLevel::SetRoot(track);
}

}  // namespace
}  // namespace Quoriel::Application::Testing
