#include "app/startup_table.h"

#include "engine/app/startup.h"
#include "engine/particles/particle_types.h"
#include "engine/render/render_system.h"
#include "engine/render/render_types.h"
#include "frame/director.h"
#include "frame/events.h"
#include "game/events.h"
#include "game/initialization_list.h"

namespace FlossRun {

namespace {

// Engine modules: their types by name (for templates and data assets) and their frame steps.
void RegisterEngineModules() {
    engine::RegisterRenderTypes();
    engine::RegisterParticleTypes();
    engine::RenderSystem::Install();
}

void BuildEventRegistries() {
    Quoriel::Application::Events::Register();
    Quoriel::Events::EnsureBuilt();
}

void SetInitializationList() {
    Quoriel::Directors::Director::SetInitializationList(Quoriel::Application::InitializationList());
}

}  // namespace

void RegisterStartupHooks() {
    using engine::Startup;
    using engine::StartupPhase;
    // Before anything else: the engine's modules (the platform plug-ins install their hooks here).
    Startup::Add(StartupPhase::SubsystemRegistration, "engine modules", RegisterEngineModules);
    // After the code has loaded: the bus, and the boot's list.
    Startup::Add(StartupPhase::AfterCodeLoad, "event registries", BuildEventRegistries);
    Startup::Add(StartupPhase::AfterCodeLoad, "initialisation list", SetInitializationList);
    // After the first scene has loaded.
    Startup::Add(StartupPhase::AfterSceneLoad, "events object", Quoriel::Events::CreateSceneObject);
}

}  // namespace FlossRun
