/*
 * Resets the process-wide state of the engine and the game around each test, so that one test's
 * level, balance or tweens do not reach the next. The suite set-up registers types and events
 * before SetUp loads a scene and hooks the systems and the scripted input into the player loop.
 * The boot waits until a test calls Start or Boot; after that the test advances the game with
 * Frame, which Boot, Run and Tap call in a loop. Tap writes into the shared input by frame number,
 * and the loop reads it on later ticks. A derived fixture calls the base SetUp first and the base
 * TearDown last.
 */
#pragma once

// The game started as the executable starts it, headless, on the game's own assets (or on a
// fixture root): the bus, the two machines, the scene set-up whose preloader starts the boot,
// and frames of the whole player loop. Preferences live in a file of the test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "appframe/director.h"
#include "appframe/events.h"
#include "engine/app/player_loop.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/register_types.h"
#include "engine/prefs/preferences.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_types.h"
#include "engine/render/screen.h"
#include "engine/render/shader.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/tweens.h"
#include "engine/ui/pointer_router.h"
#include "engine/ui/ui_types.h"
#include "framework/entity_hooks.h"
#include "framework/managers/canvas_manager.h"
#include "framework/managers/materials_manager.h"
#include "framework/managers/meshes_manager.h"
#include "framework/managers/pools_manager.h"
#include "framework/managers/prefabs_manager.h"
#include "framework/managers/scenes_manager.h"
#include "framework/managers/settings_manager.h"
#include "framework/managers/sprites_manager.h"
#include "framework/managers/tweens_manager.h"
#include "framework/types.h"
#include "game/entities/control.h"
#include "game/entities/current_level.h"
#include "game/events.h"
#include "game/flow/state_machines.h"
#include "game/initialization_list.h"
#include "game/managers/ad_manager.h"
#include "game/managers/characters_manager.h"
#include "game/managers/currency_manager.h"
#include "game/managers/elements_manager.h"
#include "game/managers/environment_manager.h"
#include "game/managers/game_scene_manager.h"
#include "game/managers/generation_manager.h"
#include "game/managers/input_manager.h"
#include "game/managers/levels_manager.h"
#include "game/managers/schemes_manager.h"
#include "game/types.h"

namespace Quoriel::Application::testing {

class GameTest : public ::testing::Test {
protected:
    // Runs once per suite, so a program with several suites repeats these registrations. The
    // function is static: a derived fixture that declares its own hides this one and has to call
    // it.
    static void SetUpTestSuite() {
        engine::RegisterRenderTypes();
        engine::RegisterPhysicsTypes();
        engine::RegisterUITypes();
        RegisterFrameworkTypes();
        Quoriel::InstallEntityHooks();
        RegisterGameTypes();
        Events::Register();
        Quoriel::Events::EnsureBuilt();
    }

    // The resource root the game reads; the game's assets unless a test says otherwise.
    virtual std::filesystem::path AssetsRoot() const { return FLOSS_ASSETS_DIR; }

    void SetUp() override {
        engine::Routines::Clear();
        engine::Time::Reset();
        engine::Tweens::Clear();
        engine::Shader::ResetGlobals();
        engine::RenderSettings::Reset();
        engine::Log::ResetUnhandledCount();
        // The process id keeps test programs that run at the same time apart. Tests of one process
        // share the path, which is why the store is also emptied right after it is opened.
        prefsFile = std::filesystem::temp_directory_path() /
                    ("floss-game-test-" + std::to_string(::getpid()) + ".prefs");
        engine::Preferences::Open(prefsFile.string());
        engine::Preferences::DeleteAll();
        engine::Resources::SetRoot(AssetsRoot());
        engine::Scene::Load("Main", 0);
        engine::Input::Reset();
        engine::PointerRouter::Instance().Reset();
        engine::PlayerLoop::AddSystem(engine::PointerRouter::Instance());
        engine::PlayerLoop::AddSystem(engine::TweenSystem::Instance());
        // The loop gets the address of a member of this fixture, so it may use it only while the
        // fixture lives.
        engine::PlayerLoop::SetInputSource(&input);
        Quoriel::Managers::TweensManager::Initialize();
        // Has to be in place before Start, because making the preloader already starts the boot.
        Directors::Director::SetInitializationList(InitializationList());
        // The machines exist from here on, before the boot, so a derived SetUp can subscribe to
        // their states and see the first reset too.
        Controllers::CreateStateMachines();
    }

    // The scene is cleared first, while the state machines and managers its objects may use are
    // still there; the managers are reset after that.
    void TearDown() override {
        engine::Scene::Active().Clear();
        engine::Routines::Clear();
        // GoogleTest makes a new fixture for each test, so the pointer to input must be dropped
        // before this one is destroyed.
        engine::PlayerLoop::SetInputSource(nullptr);
        engine::PlayerLoop::RemoveSystem(engine::PointerRouter::Instance());
        engine::PlayerLoop::RemoveSystem(engine::TweenSystem::Instance());
        Controllers::DestroyStateMachines();
        Directors::Director::ResetForTests();
        Managers::LevelsManager::ResetForTests();
        Managers::CurrencyManager::ResetForTests();
        Managers::GenerationManager::ResetForTests();
        Managers::CharactersManager::ResetForTests();
        Managers::ElementsManager::ResetForTests();
        Managers::InputManager::ResetForTests();
        Managers::SceneManager::ResetForTests();
        Managers::AdManager::ResetForTests();
        Entities::CurrentLevel::SetRoot(nullptr);
        // A test may end with the finger still down; this static flag would then start the next
        // test as a hold.
        Entities::Control::isPointerDown = false;
        Managers::SchemesManager::ResetForTests();
        Managers::EnvironmentManager::ResetForTests();
        Quoriel::Managers::ScenesManager::ResetForTests();
        Quoriel::Managers::CanvasManager::ResetForTests();
        Quoriel::Managers::PrefabsManager::ResetForTests();
        Quoriel::Managers::TweensManager::ResetForTests();
        Quoriel::Managers::SettingsManager::ResetForTests();
        Quoriel::Managers::MaterialsManager::ResetForTests();
        Quoriel::Managers::MeshesManager::ResetForTests();
        Quoriel::Managers::SpritesManager::ResetForTests();
        Quoriel::Managers::PoolsManager::ResetForTests();
        engine::Tweens::Clear();
        engine::Shader::ResetGlobals();
        engine::RenderSettings::Reset();
        // AssetsRoot may be overridden, so the default root is put back for whatever runs next.
        engine::Resources::SetRoot(engine::Resources::DefaultRoot());
        engine::Preferences::DeleteAll();
        std::filesystem::remove(prefsFile);
    }

    // The scene set-up of the first scene: making the preloader starts the boot.
    void Start() {
        Quoriel::Managers::ScenesManager::Initialize();
        Quoriel::Managers::SettingsManager::Initialize();
    }

    // Starts, then plays frames until the first reset is over.
    void Boot() {
        Start();
        // The limit of 400 frames is about 6.7 seconds of game time. A boot that hangs therefore
        // fails the assertion below instead of looping for ever.
        for (int i = 0; i < 400 && !Directors::Director::IsApplicationStartedAndReset(); ++i) {
            Frame();
        }
        // A fatal assertion leaves only this function; the caller's next line still runs.
        ASSERT_TRUE(Directors::Director::IsApplicationStartedAndReset()) << "the boot ended";
    }

    // The step is passed in and not measured, so a test plays the same steps on a slow machine as
    // on a fast one.
    void Frame(float dt = 1.0f / 60.0f) { engine::PlayerLoop::Tick(dt); }
    void Run(float seconds) {
        // The margin absorbs the rounding of the summed steps: Run(0.1f) plays 6 frames, since
        // after the sixth t is about 0.1, which is not below 0.0999. Zero seconds play no frame.
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60.0f) {
            Frame();
        }
    }

    // A press and release in the middle of the screen, played out.
    void Tap() {
        const long now = static_cast<long>(engine::Time::FrameCount());
        const glm::vec2 centre =
            glm::vec2(engine::Screen::Width(), engine::Screen::Height()) * 0.5f;
        // With the frame count at 100, the press falls on frame 101 and the release on 103. The
        // run below plays six frames, up to 106, so both are handled before Tap returns.
        input.Press(now + 1, centre).Release(now + 3, centre);
        Run(0.1f);
    }

    // Null before the canvas exists or when it holds no P. Passing true includes inactive objects,
    // so a hidden panel is found as well.
    template <class P>
    P* Find() {
        auto* canvas = Quoriel::Managers::CanvasManager::canvas.Get();
        return canvas ? canvas->Owner().GetComponentInChildren<P>(true) : nullptr;
    }

    engine::ScriptedInput input;
    std::filesystem::path prefsFile;
};

}  // namespace Quoriel::Application::testing
