#include "app/boot/boot.h"

#include <filesystem>

#include "engine/app/application.h"
#include "engine/app/startup.h"
#include "engine/assets/resources.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"

namespace Quoriel::Application::Boot {

bool Boot(const BootOptions& options) {
    engine::Log::SetLevel(options.logLevel);
    if (!options.dataDir.empty()) {
        engine::Application::SetPersistentDataPath(options.dataDir);
    }
    const std::string& dataDir = engine::Application::PersistentDataPath();
    engine::Log::OpenFile((std::filesystem::path(dataDir) / "flossrun.log").string());
    engine::Log::Info("{} {} starting; data in {}", engine::Application::ProductName(),
                      engine::Application::Version(), dataDir);
    // A data directory that cannot be written is said once here; the game plays on regardless.
    engine::Preferences::CheckWritable();
    if (!options.assets.empty()) {
        engine::Resources::SetRoot(options.assets);
    }
    engine::Log::Info("assets from {}", engine::Resources::Root().string());
    // The templates and settings parse on worker threads while the window and the GL driver
    // open; the scene set-up then mostly builds objects.
    engine::Resources::Prefetch({"Prefabs", "Settings", "Materials", "Schemes", "LevelData"});
    engine::Random::InitState(options.seed);
    StartupOptions startup = options.startup;
    if (options.whilePrefetching && !options.whilePrefetching(startup)) {
        return false;
    }

    RegisterStartupHooks(startup);
    Runway::InstallFallbackFlow();
    if (options.runway.enabled) {
        Runway::Install(options.runway);
    }
    using engine::Startup;
    using engine::StartupPhase;
    if (!Startup::Run(StartupPhase::SubsystemRegistration) ||
        !Startup::Run(StartupPhase::AfterCodeLoad)) {
        return false;
    }
    if (options.beforeScene) {
        options.beforeScene();
    }
    engine::Scene::Load("Main", 0);
    return Startup::Run(StartupPhase::AfterSceneLoad);
}

}  // namespace Quoriel::Application::Boot
