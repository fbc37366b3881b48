/*
 * Tests two static managers against real files: the key-value storage on top of the preferences,
 * and the loader of settings assets. The storage tests write through StorageManager and reopen the
 * preferences file to see what reached the disk. The settings tests choose an asset root, call
 * Initialize, then look settings up by type or by id, or change them with JSON sent through an
 * event. The root has to be set before Initialize, and the manager is reset between loads because
 * its state outlives a test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "appframe/events.h"
#include "engine/app/application.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/preferences.h"
#include "framework/managers/settings_manager.h"
#include "framework/managers/storage_manager.h"
#include "framework/types.h"
#include "game/events.h"
#include "game/managers/game_settings_manager.h"
#include "game/types.h"

namespace Quoriel {
namespace {

namespace fs = std::filesystem;
using Managers::SettingsManager;
using Managers::StorageManager;

// A settings class no asset has.
class Unused : public Settings::BaseSettings {
    FLOSS_OBJECT(Unused, Settings::BaseSettings, "Quoriel.Tests.Unused")
};

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name holds no test name, so the fixture's tests use one directory in turn and clear
        // it first. It is not created here: the store opens empty on a missing path, and the first
        // save has to make the folder.
        dir = fs::temp_directory_path() / ("floss-storage-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        engine::Preferences::Open((dir / "prefs.json").string());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(StorageTest, BooleansCountersAndClear) {
    EXPECT_TRUE(StorageManager::GetBool("states.x", true)) << "absent key, default true";
    EXPECT_FALSE(StorageManager::GetBool("states.x", false));
    // Once the key exists its value decides and the default no longer counts, so 2 gives false
    // even with a default of true.
    StorageManager::SetInt("states.x", 2);
    EXPECT_FALSE(StorageManager::GetBool("states.x", true)) << "only 1 reads as true";
    StorageManager::SetBool("states.x", true);
    EXPECT_EQ(StorageManager::GetInt("states.x"), 1);

    // Neither counter exists yet, so both start from 0: one goes to 5 and then 7, the other to -5.
    StorageManager::IncreaseInt("values.up", 5);
    StorageManager::DecreaseInt("values.down", 5);
    EXPECT_EQ(StorageManager::GetInt("values.up"), 5);
    EXPECT_EQ(StorageManager::GetInt("values.down"), -5);
    StorageManager::IncreaseInt("values.up", 2);
    EXPECT_EQ(StorageManager::GetInt("values.up"), 7);

    StorageManager::SetInt("values.level", 4);
    StorageManager::Save();
    // Reopening the file stands for a restart. The default of 1 differs from the saved 4, so a
    // lost value would show. After Clear there is no Save before the next reopening, so Clear has
    // to write by itself.
    engine::Preferences::Open((dir / "prefs.json").string());
    EXPECT_EQ(StorageManager::GetInt("values.level", 1), 4) << "saved values survive a restart";
    StorageManager::Clear();
    engine::Preferences::Open((dir / "prefs.json").string());
    EXPECT_EQ(StorageManager::GetInt("values.level", 1), 1) << "and Clear is flushed too";
}

// Writers save right after each write; while the store cannot be written, that is said once and
// every value waits for the first save that works.
TEST_F(StorageTest, SavesThatFailKeepTheirValuesAndAreReportedOnce) {
    fs::create_directories(dir);
    // A plain file where a folder is needed makes the write fail for root as well, which taking
    // away permissions would not.
    const fs::path blocked = dir / "blocked";
    std::ofstream(blocked) << "a file where the store's folder should be";
    engine::Preferences::Open((blocked / "prefs.json").string());
    // Capturing starts after Open, so the count below covers the saves and not what opening may
    // log.
    engine::LogCapture log;
    for (int level = 1; level <= 5; ++level) {
        StorageManager::SetInt("values.level", level);
        StorageManager::Save();
    }
    StorageManager::SetBool("states.sound", true);
    StorageManager::Save();
    size_t errors = 0;
    for (const auto& line : log.Lines()) {
        errors += line.level == engine::LogLevel::Error;
    }
    // Six saves have failed by now, five for the level and one for the flag, yet a single error is
    // logged. In memory the last level written, 5, stands.
    EXPECT_EQ(errors, 1u);
    EXPECT_EQ(StorageManager::GetInt("values.level"), 5);

    fs::remove(blocked);
    // Nothing is set between the failures and this save, so it can only write the values if the
    // failed saves left them pending. Reopening then reads them from the disk.
    StorageManager::Save();
    engine::Preferences::Open((blocked / "prefs.json").string());
    EXPECT_EQ(StorageManager::GetInt("values.level"), 5);
    EXPECT_TRUE(StorageManager::GetBool("states.sound"));
}

class SettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterFrameworkTypes();
        Application::RegisterGameTypes();
        Application::Events::Register();
        Events::EnsureBuilt();
    }
    void SetUp() override { SettingsManager::ResetForTests(); }
    void TearDown() override {
        SettingsManager::ResetForTests();
        // The root is shared by the whole process, so it goes back to the default for the tests
        // that follow.
        engine::Resources::SetRoot(engine::Resources::DefaultRoot());
    }
    static void UseRoot(const char* name) {
        engine::Resources::SetRoot(fs::path(FLOSS_TEST_FIXTURES) / "settings" / name);
    }
};

TEST_F(SettingsTest, TheGameAssetsAnswerForTheirFrameworkClasses) {
    engine::Resources::SetRoot(engine::Resources::DefaultRoot());
    // Switched on first, so that finding it off below proves that Initialize did it.
    engine::Input::SetMultiTouchEnabled(true);
    SettingsManager::Initialize();
    auto* sound = SettingsManager::GetSettings<Settings::Application::Sound>();
    ASSERT_NE(sound, nullptr);
    // Asking for the framework's class yields an object of the game's own class. The lookups by
    // type, by id and through the game's manager all give the same pointer.
    EXPECT_EQ(&sound->GetType(), &Application::Settings::Sound::StaticType());
    EXPECT_EQ(SettingsManager::GetSettings("settings.sound"), sound);
    EXPECT_EQ(Application::Managers::SettingsManager::sound(), sound);
    EXPECT_EQ(Application::Managers::SettingsManager::settings()->rateLevel, 3);
    EXPECT_TRUE(SettingsManager::settings.audio.sound.isEnableByDefault);
    EXPECT_EQ(SettingsManager::GetServicesLeaderboardID(0), "flossrun.leaderboard.levels");
    EXPECT_FALSE(engine::Input::MultiTouchEnabled());
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);

    try {
        // The two lookups word their errors differently: the one by id quotes the key inside a
        // sentence, the one by type begins with the registered type name.
        SettingsManager::GetSettings("settings.unknown");
        FAIL() << "no error";
    } catch (const KeyNotFoundException& e) {
        EXPECT_STREQ(e.what(),
                     "The given key 'settings.unknown' was not present in the dictionary.");
    }
    try {
        SettingsManager::GetSettings<Unused>();
        FAIL() << "no error";
    } catch (const KeyNotFoundException& e) {
        EXPECT_STREQ(e.what(), "Quoriel.Tests.Unused was not present in the dictionary");
    }
}

TEST_F(SettingsTest, RemoteParametersOverwriteOnlyTheMembersTheyName) {
    engine::Resources::SetRoot(engine::Resources::DefaultRoot());
    SettingsManager::Initialize();
    // This pointer is taken once and sees each later change, so remote parameters are written into
    // the existing object and do not replace it.
    auto* app = Application::Managers::SettingsManager::settings();
    const float catchTime = app->finish.catchTime;
    Events::RemoteParametersReceived.Call(R"({"rateLevel": 7})");
    EXPECT_EQ(app->rateLevel, 7);
    EXPECT_EQ(app->finish.catchTime, catchTime);
    // The merge also works inside nested objects: `finish` names one member and its catchTime
    // stays as loaded. The unknown `other` is passed over without an error.
    Events::RemoteParametersReceived.Call(R"({"finish": {"candyTurnsCount": 5}, "other": 1})");
    EXPECT_EQ(app->finish.candyTurnsCount, 5);
    EXPECT_EQ(app->finish.catchTime, catchTime);
    // A value of the wrong type throws out of Call to the sender, and rateLevel keeps the 7 from
    // the first document.
    EXPECT_THROW(Events::RemoteParametersReceived.Call(R"({"rateLevel": "seven"})"), Exception);
    EXPECT_EQ(app->rateLevel, 7);
}

TEST_F(SettingsTest, ADocumentWithUnknownMembersAndNoAudioLoads) {
    UseRoot("sparse");
    SettingsManager::Initialize();
    EXPECT_EQ(SettingsManager::settings.meta.index, "sparse");
    EXPECT_FALSE(SettingsManager::settings.audio.sound.isEnableByDefault);
    EXPECT_FALSE(SettingsManager::settings.audio.music.isEnableByDefault);
    EXPECT_TRUE(SettingsManager::settings.vibration.isEnableByDefault);
    EXPECT_TRUE(SettingsManager::GetSettings().empty());
}

TEST_F(SettingsTest, BrokenSettingsStopTheInitialisation) {
    struct Case {
        const char* root;
        const char* message;
    };
    for (Case c : {Case{"duplicate",
                        "An item with the same key has already been added. Key: "
                        "Quoriel.Application.Settings.Sound"},
                   Case{"broken", "Settings/settings"}}) {
        // The cases share the static manager, so each starts from a reset one.
        SettingsManager::ResetForTests();
        UseRoot(c.root);
        try {
            SettingsManager::Initialize();
            FAIL() << c.root << ": no error";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.root << ": " << e.what();
        }
        // A failed Initialize must not leave the manager marked as ready, or callers would go on
        // with settings that were never fully loaded.
        EXPECT_FALSE(SettingsManager::IsInitialized());
    }
}

}  // namespace
}  // namespace Quoriel
