#include "app/boot/boot.h"

#include <filesystem>
#include <mutex>
#include <vector>

#include "appframe/director.h"
#include "engine/app/application.h"
#include "engine/app/startup.h"
#include "engine/assets/resources.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/prefs/preferences.h"

namespace Quoriel::Application::Boot {

namespace {

// The errors logged since the boot began: the causes a failure names (the file that could not be
// read comes before the error that stopped the boot). The first few are enough.
class BootErrors {
public:
    static BootErrors& Instance() {
        static BootErrors errors;
        return errors;
    }
    void Listen() {
        if (token_ < 0) {
            token_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view m) {
                if (level >= engine::LogLevel::Error) {
                    Add(m);
                }
            });
        }
    }
    void Add(std::string_view message) {
        std::lock_guard lock(mutex_);
        if (lines_.size() < kMaxLines) {
            lines_.emplace_back(message.substr(0, kMaxLine));
        }
    }
    // The lines so far, then `last` unless it is the last of them already.
    std::string Report(std::string_view last = {}) {
        std::lock_guard lock(mutex_);
        std::string report;
        for (const std::string& line : lines_) {
            report += line;
            report += '\n';
        }
        if (!last.empty() && report.find(last) == std::string::npos) {
            report += last.substr(0, kMaxLine);
            report += '\n';
        }
        if (!report.empty()) {
            report.pop_back();
        }
        return report;
    }

private:
    static constexpr size_t kMaxLines = 8;
    static constexpr size_t kMaxLine = 400;
    std::mutex mutex_;
    std::vector<std::string> lines_;
    int token_ = -1;
};

}  // namespace

bool Boot(const BootOptions& options) {
    BootErrors& errors = BootErrors::Instance();
    errors.Listen();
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
    if (!options.assets.empty() && !engine::Resources::SetRoot(options.assets)) {
        if (options.onFailure) {
            options.onFailure(errors.Report());
        }
        return false;
    }
    engine::Log::Info("assets from {}", engine::Resources::Root().string());
    // The templates and settings parse on worker threads while the window and the GL driver
    // open; the scene set-up then mostly builds objects. The level templates are read as their
    // levels come up, so the start does not grow with the number of levels.
    engine::Resources::Prefetch({"Prefabs", "Settings", "Materials", "Schemes", "LevelData"},
                                {"Prefabs/Levels"});
    engine::Random::InitState(options.seed);
    StartupOptions startup = options.startup;
    if (options.whilePrefetching && !options.whilePrefetching(startup)) {
        return false;
    }

    Quoriel::Directors::Director::SetBootFailedObserver(
        [onFailure = options.onFailure, &errors](const std::string& message) {
            if (onFailure) {
                onFailure(errors.Report(message));
            }
        });
    auto failed = [&] {
        if (options.onFailure) {
            options.onFailure(errors.Report());
        }
        return false;
    };

    RegisterStartupHooks(startup);
    Runway::InstallFallbackFlow();
    if (options.runway.enabled) {
        Runway::Install(options.runway);
    }
    using engine::Startup;
    using engine::StartupPhase;
    if (!Startup::Run(StartupPhase::SubsystemRegistration) ||
        !Startup::Run(StartupPhase::AfterCodeLoad)) {
        return failed();
    }
    if (options.beforeScene) {
        options.beforeScene();
    }
    engine::Scene::Load("Main", 0);
    return Startup::Run(StartupPhase::AfterSceneLoad) || failed();
}

}  // namespace Quoriel::Application::Boot
