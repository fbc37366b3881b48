/*
 * Checks that the application's pause and resume events halt and continue a running tween, by
 * stepping a node's move and comparing its position.
 */
#include "framework/managers/tweens_manager.h"

#include <gtest/gtest.h>

#include "appframe/events.h"
#include "engine/tween/tweens.h"
#include "entities/node.h"
#include "support/scene_fixture.h"

namespace Quoriel {
namespace {

using TweensManagerTest = engine::testing::SceneTest;

TEST_F(TweensManagerTest, PausingTheApplicationPausesAMoveAndResumingContinuesIt) {
    engine::Tweens::Clear();
    Managers::TweensManager::ResetForTests();
    Managers::TweensManager::Initialize();
    EXPECT_EQ(engine::Tweens::Settings().defaultEase, engine::Ease::Linear);
    auto& camera = ActiveScene().CreateObject("camera").AddComponent<Entities::Node>();
    camera.Sequence({camera.Move(1.0f, 10, 0, 0)});
    // Tweens are advanced by hand next to each frame. With linear easing, 0.3 s of a 1 s move over
    // 10 units gives 3; three paused frames add nothing, and two more after resuming give 5.
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Frame(0.1f);
            engine::Tweens::Update(0.1f, 0.1f);
        }
    };
    run(3);
    EXPECT_NEAR(camera.GetPositionX(), 3.0f, 1e-3f);
    Events::ApplicationPaused.Call(false);
    run(3);
    EXPECT_NEAR(camera.GetPositionX(), 3.0f, 1e-3f);
    Events::ApplicationResumed.Call();
    run(2);
    EXPECT_NEAR(camera.GetPositionX(), 5.0f, 1e-3f);
    Managers::TweensManager::ResetForTests();
    engine::Tweens::Clear();
}

}  // namespace
}  // namespace Quoriel
