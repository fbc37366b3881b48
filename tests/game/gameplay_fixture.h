/*
 * GameplayTest builds a fresh game around the scene fixture for each test and moves it on only
 * when the test asks for frames, each a sixtieth of a second, with input scripted by frame number.
 * A test usually places its elements, adds the control, takes the player with Spawn and then calls
 * StartGame. Elements that should lend the candy its start layer must be on the track before
 * Spawn. TearDown undoes the set-up largely in reverse, because managers, player loop and input
 * are shared state that outlives a test.
 */
#pragma once

// A headless game with physics, tweens, animation and pointer routing over the real assets: the
// pools of the game's templates, a small flow machine, a track of real elements placed by the
// test, the touch control under the real canvas, and the player taken from its pool.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/boot/types.h"
#include "appframe/base_global_state_machine.h"
#include "appframe/events.h"
#include "engine/anim/animation_system.h"
#include "engine/app/player_loop.h"
#include "engine/assets/resources.h"
#include "engine/assets/template_asset.h"
#include "engine/core/instantiate.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/screen.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/tweens.h"
#include "engine/ui/pointer_router.h"
#include "framework/managers/canvas_manager.h"
#include "framework/managers/pools_manager.h"
#include "framework/managers/prefabs_manager.h"
#include "framework/managers/settings_manager.h"
#include "framework/managers/tweens_manager.h"
#include "game/entities/candy.h"
#include "game/entities/control.h"
#include "game/entities/current_level.h"
#include "game/entities/player.h"
#include "game/events.h"
#include "game/managers/characters_manager.h"
#include "game/managers/elements_manager.h"
#include "game/settings/character_settings.h"
#include "support/scene_fixture.h"

namespace Quoriel::Application::Testing {

// Only as much flow as a run needs: Spawn initialises it in Menu and StartGame moves it to Game.
class Flow : public BaseGlobalStateMachine {
    FLOSS_OBJECT(Flow, BaseGlobalStateMachine, "Tests.Gameplay.Flow")

public:
    class Menu : public BaseMenu {
        FLOSS_OBJECT(Menu, BaseMenu, "Tests.Gameplay.Flow.Menu")
    };
    class Game : public BaseGame {
        FLOSS_OBJECT(Game, BaseGame, "Tests.Gameplay.Flow.Game")
    };
    class Finish : public BaseFinish {
        FLOSS_OBJECT(Finish, BaseFinish, "Tests.Gameplay.Flow.Finish")
    };
    static std::span<const StateClass> NestedStates() { return StateClasses<Menu, Game, Finish>(); }
};

class GameplayTest : public engine::testing::SceneTest {
protected:
    using Player = Entities::Player;
    using CandyPart = Entities::CandyPart;

    // Runs once per test suite, so a binary holding several suites built on this fixture registers
    // the types more than once.
    static void SetUpTestSuite() { Quoriel::Application::Boot::RegisterAllTypes(); }

    void SetUp() override {
        SceneTest::SetUp();
        engine::Resources::SetRoot(engine::Resources::DefaultRoot());
        // A fixed seed gives every test the same random sequence, whichever tests ran before it.
        engine::Random::InitState(7);
        engine::Tweens::Clear();
        Quoriel::Managers::TweensManager::ResetForTests();
        Quoriel::Managers::TweensManager::Initialize();
        engine::Input::Reset();
        engine::PointerRouter::Instance().Reset();
        physics = std::make_unique<engine::PhysicsWorld>();
        // The loop is handed the world by reference while the fixture owns it, so TearDown must
        // remove it before resetting the pointer.
        engine::PlayerLoop::AddSystem(*physics);
        engine::PlayerLoop::AddSystem(engine::PointerRouter::Instance());
        engine::PlayerLoop::AddSystem(engine::AnimationSystem::Instance());
        engine::PlayerLoop::AddSystem(engine::TweenSystem::Instance());
        engine::PlayerLoop::SetInputSource(&input);
        flow = MakeStateMachine<Flow>();
        Quoriel::Managers::PoolsManager::ResetForTests();
        Quoriel::Managers::PoolsManager::Initialize();
        Application::Managers::ElementsManager::Initialize();
        // Static, so a test that ends while still holding would otherwise start the next one held.
        Entities::Control::isPointerDown = false;
        track = &ActiveScene().CreateObject("Track").AddComponent<Quoriel::Entities::Node>();
        Entities::CurrentLevel::SetRoot(track);
        // Points at the shared asset, not a copy: a test that changes a value must put it back
        // before it ends.
        settings = engine::Resources::Load<Settings::CharacterSettings>(
            Entities::Character::pathToSettings);
        ASSERT_NE(settings, nullptr);
    }

    void TearDown() override {
        // Runs first, while the scene and the pools it may hand elements back to still exist.
        Application::Managers::ElementsManager::OnPreReset();
        Application::Managers::ElementsManager::ResetForTests();
        Application::Managers::CharactersManager::ResetForTests();
        // Cleared before the scene goes, so the level keeps no pointer to this test's track.
        Entities::CurrentLevel::SetRoot(nullptr);
        Entities::Control::isPointerDown = false;
        SceneTest::TearDown();
        flow.reset();
        Quoriel::Managers::PoolsManager::ResetForTests();
        Quoriel::Managers::PrefabsManager::ResetForTests();
        Quoriel::Managers::CanvasManager::ResetForTests();
        // A test that reads settings leaves none behind: they point into the resource store.
        Quoriel::Managers::SettingsManager::ResetForTests();
        engine::PlayerLoop::SetInputSource(nullptr);
        engine::PlayerLoop::RemoveSystem(engine::TweenSystem::Instance());
        engine::PlayerLoop::RemoveSystem(engine::AnimationSystem::Instance());
        engine::PlayerLoop::RemoveSystem(engine::PointerRouter::Instance());
        engine::PlayerLoop::RemoveSystem(*physics);
        physics.reset();
        Quoriel::Managers::TweensManager::ResetForTests();
        engine::Tweens::Clear();
    }

    // A copy of "Prefabs/Elements/<name>" on the track, at the runner's line.
    engine::SceneObject& Place(const std::string& name, float z, float y = 0.0f) {
        auto* asset = engine::Resources::Load<engine::TemplateAsset>("Prefabs/Elements/" + name);
        EXPECT_NE(asset, nullptr) << name;
        engine::SceneObject& copy = engine::Instantiate(*asset->Root(), &track->GetTransform());
        // Set after parenting, so it replaces the template's own position. Depth comes before
        // height in the arguments: Place("finish.line", 14, 3) gives z 14 and y 3.
        copy.GetTransform().SetPosition(
            {Application::Managers::CharactersManager::spawnPosition.x, y, z});
        return copy;
    }

    // The touch control under the real canvas, as the scene manager makes it.
    Entities::Control& AddControl() {
        auto& canvas =
            Quoriel::Managers::PrefabsManager::Instantiate<Quoriel::Entities::Canvas>("UI/canvas");
        Quoriel::Managers::CanvasManager::canvas = &canvas;
        auto& control =
            Quoriel::Managers::PrefabsManager::Instantiate<Entities::Control>("UI/control");
        control.SetParent(&canvas, false);
        return control;
    }

    // The player from its pool, placed as the characters manager places it.
    Player& Spawn() {
        // The player is created before the flow enters Menu, so it is already there for the first
        // state. A second call in one test takes another player and starts the flow from Menu
        // again.
        Player& player = Application::Managers::CharactersManager::CreatePlayer();
        flow->Init(Flow::Menu::StaticType());
        return player;
    }
    // The change happens within the call: the player is already running before another frame is
    // ticked.
    void StartGame() { flow->ChangeState<Flow::Game>(); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            // The step is fixed, not measured, so frame counts stand for game time: 30 frames are
            // half a second.
            engine::PlayerLoop::Tick(1.0f / 60.0f);
        }
    }
    long Frame() const { return static_cast<long>(engine::Time::FrameCount()); }
    glm::vec2 Centre() const {
        return {engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f};
    }
    // Press or release in the next frame.
    void Press() { input.Press(Frame() + 1, Centre()); }
    // Nothing happens until a frame is run. At frame 40 the event is stamped 41, and the next
    // Frames(1) delivers it.
    void Release() { input.Release(Frame() + 1, Centre()); }

    // Frames until `done` holds, at most `limit`; the number of frames run.
    template <class F>
    int RunUntil(F&& done, int limit = 1200) {
        // The condition is tested before each frame, so one that already holds returns 0 without
        // ticking. Reaching the limit, by default 20 seconds of game time, is not a failure in
        // itself, so callers check the outcome afterwards.
        int n = 0;
        while (!done() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }

    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<Flow> flow;
    Quoriel::Entities::Node* track = nullptr;
    Settings::CharacterSettings* settings = nullptr;
    engine::ScriptedInput input;
};

}  // namespace Quoriel::Application::Testing
