#include "app/boot/startup_table.h"

#include "api/exception_reporter.h"
#include "app/boot/types.h"
#include "appframe/director.h"
#include "appframe/events.h"
#include "engine/anim/animation_system.h"
#include "engine/app/player_loop.h"
#include "engine/app/startup.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/pointer_router.h"
#include "engine/ui/ui_renderer.h"
#include "framework/managers/scenes_manager.h"
#include "framework/managers/settings_manager.h"
#include "game/events.h"
#include "game/flow/state_machines.h"
#include "game/initialization_list.h"
#include "game/settings/graphics_settings.h"
#include "services/prompt.h"
#include "services/publisher/olvesk.h"
#include "services/publisher/pellamor.h"
#ifdef __ANDROID__
#include "services/android/wrappers.h"
#else
#include "services/desktop/desktop_services.h"
#endif

namespace Quoriel::Application::Boot {

namespace {

StartupOptions options_;

// The platform's services fill the facades' hooks before anything uses them.
void RegisterPlatformServices() {
#ifdef __ANDROID__
    Quoriel::RegisterAndroidServices();
#else
    Quoriel::Desktop::RegisterDesktopServices(options_.windowed);
#endif
    if (options_.standInAds) {
        Pellamor::Sdk::autoClose = !options_.windowed;
        Pellamor::Sdk::EnableAdAdapter();
    }
}

void AddEngineSystems() {
    // In frame order: pointer events after input; animation after the frame hooks, before the
    // tweens; audio after the late frame hooks. Sound has no output until a window backend
    // starts the device; sources keep time regardless.
    // Bullet's blocks come from free lists before the world makes its first ones.
    engine::UsePooledBulletMemory();
    static engine::PhysicsWorld physics;
    engine::PlayerLoop::AddSystem(physics);
    engine::PlayerLoop::AddSystem(engine::PointerRouter::Instance());
    engine::PlayerLoop::AddSystem(engine::AnimationSystem::Instance());
    engine::PlayerLoop::AddSystem(engine::TweenSystem::Instance());
    engine::PlayerLoop::AddSystem(engine::AudioSystem::Instance());
    engine::RenderSystem::Install();
    engine::InstallUiRenderer();
}

void BuildEventRegistries() {
    Quoriel::Application::Events::Register();
    Quoriel::Events::EnsureBuilt();
}

void SetInitializationList() {
    Quoriel::Directors::Director::SetInitializationList(Quoriel::Application::InitializationList());
}

}  // namespace

void RegisterStartupHooks(const StartupOptions& options) {
    options_ = options;
    using engine::Startup;
    using engine::StartupPhase;
    // Before anything else: the engine modules that take part in the frame (the platform
    // plug-ins install their hooks here too).
    Startup::Add(StartupPhase::SubsystemRegistration, "engine systems", AddEngineSystems);
    Startup::Add(StartupPhase::SubsystemRegistration, "types", RegisterAllTypes);
    Startup::Add(StartupPhase::SubsystemRegistration, "service facades", Quoriel::Prompt::Install);
    // Unhandled errors are filed as reports from here on, when the API settings enable it.
    Startup::Add(StartupPhase::SubsystemRegistration, "exception reports",
                 Quoriel::Api::ExceptionReporter::Initialize);
    Startup::Add(StartupPhase::SubsystemRegistration, "platform services",
                 RegisterPlatformServices);
    Startup::Add(StartupPhase::SubsystemRegistration, "publisher analytics",
                 Quoriel::Dependencies::Olvesk::AnalyticsForwarding::Internal_RuntimeInitialize);
    // After the code has loaded: the bus, the game-flow and UI machines, and the boot's list.
    Startup::Add(StartupPhase::AfterCodeLoad, "event registries", BuildEventRegistries);
    Startup::Add(StartupPhase::AfterCodeLoad, "state machines",
                 Quoriel::Application::Controllers::CreateStateMachines);
    Startup::Add(StartupPhase::AfterCodeLoad, "initialisation list", SetInitializationList);
    // After the first scene has loaded. Making the preloader screen starts the boot.
    Startup::Add(StartupPhase::AfterSceneLoad, "events object", Quoriel::Events::CreateSceneObject);
    Startup::Add(StartupPhase::AfterSceneLoad, "scene",
                 Quoriel::Managers::ScenesManager::Initialize);
    Startup::Add(StartupPhase::AfterSceneLoad, "settings",
                 Quoriel::Managers::SettingsManager::Initialize);
    Startup::Add(StartupPhase::AfterSceneLoad, "publisher",
                 Quoriel::Dependencies::Olvesk::Olvesk::InitializeAfterSceneLoad);
    Startup::Add(StartupPhase::AfterSceneLoad, "graphics",
                 Quoriel::Application::Settings::ApplyGraphicsSettings);
}

}  // namespace Quoriel::Application::Boot
