/*
 * Prepares the static state that service tests run against and takes it down again afterwards.
 * Types and entity hooks are registered once per suite, while the data directory, preferences
 * store, asset root, tweens and managers are renewed for each test. A test then moves time on with
 * Run, which ticks the player loop and with it the tween and audio systems, reads saved numbers
 * back with StoredInt, and can note event calls in an EventJournal. The managers are reached
 * through static calls, so what one test left in them would otherwise be met by the next.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "appframe/events.h"
#include "engine/app/application.h"
#include "engine/app/player_loop.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/register_types.h"
#include "engine/prefs/preferences.h"
#include "engine/render/render_types.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui_types.h"
#include "framework/entity_hooks.h"
#include "framework/managers/pools_manager.h"
#include "framework/managers/prefabs_manager.h"
#include "framework/managers/settings_manager.h"
#include "framework/managers/tweens_manager.h"
#include "framework/types.h"
#include "game/types.h"
#include "support/scene_fixture.h"

namespace Quoriel::testing {

// A scene over the game's own assets (audio node templates, settings), a fresh preferences
// store and data directory per test, and the tween and audio systems in the loop.
class ServicesTest : public engine::testing::SceneTest {
protected:
    static void SetUpTestSuite() {
        engine::RegisterAudioTypes();
        engine::RegisterRenderTypes();
        engine::RegisterUITypes();
        engine::RegisterPhysicsTypes();
        RegisterFrameworkTypes();
        InstallEntityHooks();
        Application::RegisterGameTypes();
    }
    void SetUp() override {
        SceneTest::SetUp();
        // The process id keeps test runs side by side apart, and the test's name keeps the tests
        // of one run apart.
        dataDir = std::filesystem::temp_directory_path() /
                  ("floss-services-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        engine::Application::SetPersistentDataPath(dataDir.string());
        engine::Preferences::Open((dataDir / "prefs.json").string());
        engine::Resources::SetRoot(FLOSS_ASSETS_DIR);
        engine::Tweens::Clear();
        Managers::TweensManager::ResetForTests();
        Managers::TweensManager::Initialize();
        Managers::SettingsManager::ResetForTests();
        Managers::SettingsManager::Initialize();
        Managers::PoolsManager::ResetForTests();
        Managers::PrefabsManager::ResetForTests();
        Managers::PoolsManager::Initialize();
        engine::PlayerLoop::AddSystem(engine::TweenSystem::Instance());
        engine::PlayerLoop::AddSystem(engine::AudioSystem::Instance());
    }
    void TearDown() override {
        engine::PlayerLoop::RemoveSystem(engine::TweenSystem::Instance());
        engine::PlayerLoop::RemoveSystem(engine::AudioSystem::Instance());
        Managers::PoolsManager::ResetForTests();
        Managers::PrefabsManager::ResetForTests();
        SceneTest::TearDown();
        Managers::TweensManager::ResetForTests();
        engine::Tweens::Clear();
        engine::Resources::SetRoot(engine::Resources::DefaultRoot());
        std::filesystem::remove_all(dataDir);
    }
    // Ticks in whole steps until `seconds` have passed. The 1e-4 margin absorbs the rounding of
    // the summed t: Run(1.0f) makes 20 ticks of 0.05, where a sum just short of 1 would add
    // another. Other lengths round up, so 0.12 makes 3 ticks.
    void Run(float seconds, float step = 0.05f) {
        for (float t = 0; t < seconds - 1e-4f; t += step) {
            engine::PlayerLoop::Tick(step);
        }
    }
    // What the store file holds for `key` once read back from disk.
    static int StoredInt(std::string_view key, int fallback = -1) {
        // The default of -1 tells an absent key from a stored 0 or 1.
        const std::string path = engine::Preferences::Path();
        engine::Preferences::Open(path);
        return engine::Preferences::GetInt(key, fallback);
    }

    std::filesystem::path dataDir;
};

// Records the events it is subscribed to, by name, in order.
class EventJournal {
public:
    // Keeps a copy of the handler so that the same subscriber can be taken off later. The journal
    // holds a reference to the event and the bare `name` pointer, so both must outlive it; a
    // string literal does.
    template <class... Args>
    void Watch(Event<Args...>& event, const char* name) {
        auto handler =
            typename Event<Args...>::Subscriber([this, name](Args...) { entries.push_back(name); });
        event += handler;
        removers.push_back([&event, handler] { event -= handler; });
    }
    // Unsubscribes everything, since the handlers point at this journal and a later call would
    // write into a dead object.
    ~EventJournal() {
        for (auto& remove : removers) {
            remove();
        }
    }
    std::vector<std::string> entries;

private:
    std::vector<std::function<void()>> removers;
};

}  // namespace Quoriel::testing
