#include "engine/prefs/preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("floss-prefs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "prefs.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string path;
};

TEST_F(PreferencesTest, ValuesSurviveAReopenOnlyOnceSaved) {
    Preferences::Open(path);
    Preferences::SetInt("values.level", 3);
    Preferences::SetFloat("volume", 2.0f);
    Preferences::SetString("name", "Floss");
    EXPECT_EQ(Preferences::GetInt("values.level"), 3);
    EXPECT_EQ(Preferences::GetInt("volume", -1), -1) << "a float key read as integer";
    EXPECT_EQ(Preferences::GetString("absent", "dflt"), "dflt");
    Preferences::Open(path);
    EXPECT_FALSE(Preferences::HasKey("values.level")) << "nothing was saved";

    Preferences::SetInt("values.level", 3);
    Preferences::SetFloat("volume", 2.0f);
    Preferences::SetString("name", "Floss \"quoted\"\n");
    Preferences::SetInt("gone", 1);
    Preferences::DeleteKey("gone");
    ASSERT_TRUE(Preferences::Save());
    EXPECT_FALSE(Preferences::HasPendingChanges());
    Preferences::Open(path);
    EXPECT_EQ(Preferences::GetInt("values.level"), 3);
    EXPECT_EQ(Preferences::GetFloat("volume"), 2.0f);
    EXPECT_EQ(Preferences::GetString("name"), "Floss \"quoted\"\n");
    EXPECT_FALSE(Preferences::HasKey("gone"));
    Preferences::DeleteAll();
    ASSERT_TRUE(Preferences::Save());
    Preferences::Open(path);
    EXPECT_FALSE(Preferences::HasKey("values.level"));
}

TEST_F(PreferencesTest, ACorruptStoreIsMovedAsideAndTheGameStartsFromDefaults) {
    const std::string garbage = "{\"version\": 1, \"values\": {\"values.level\": {\"int\": 4";
    std::ofstream(path) << garbage;
    LogCapture log;
    Preferences::Open(path);
    EXPECT_EQ(Preferences::GetInt("values.level", 1), 1);
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().starts_with("prefs.json.corrupt-")) {
            aside.push_back(e.path());
        }
    }
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0]);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, garbage) << "the damaged store is kept as it was";
    EXPECT_TRUE(log.Contains(path)) << "the message names the store";
    EXPECT_TRUE(log.Contains(aside[0].string())) << "and where it went";
    EXPECT_FALSE(fs::exists(path));
}

// A writer killed at an arbitrary moment of a save leaves the old store or the new one.
TEST_F(PreferencesTest, AWriterKilledMidSaveLeavesTheOldOrTheNewStore) {
    constexpr int kKeys = 400;
    Preferences::Open(path);
    for (int k = 0; k < kKeys; ++k) {
        Preferences::SetInt("k" + std::to_string(k), 0);
    }
    ASSERT_TRUE(Preferences::Save());

    for (int round = 0; round < 12; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Every save writes one generation number into every key.
            Preferences::Open(path);
            for (int generation = 1;; ++generation) {
                for (int k = 0; k < kKeys; ++k) {
                    Preferences::SetInt("k" + std::to_string(k), generation);
                }
                Preferences::Save();
            }
        }
        ::usleep(2000 + 3000 * round);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        LogCapture log;
        Preferences::Open(path);
        EXPECT_FALSE(log.Contains("cannot be read")) << "round " << round;
        const int generation = Preferences::GetInt("k0", -1);
        ASSERT_GE(generation, 0);
        for (int k = 0; k < kKeys; ++k) {
            ASSERT_EQ(Preferences::GetInt("k" + std::to_string(k), -1), generation)
                << "round " << round << ", key " << k;
        }
    }
}

// The hook copies the store elsewhere (the browser's storage), so it runs for a save that reached
// the file and for no other.
int savedCalls = 0;
void CountSave() {
    ++savedCalls;
}

TEST_F(PreferencesTest, TheSavedHookRunsAfterEverySaveThatReachedTheFile) {
    savedCalls = 0;
    Preferences::SetSavedHook(&CountSave);
    Preferences::Open(path);
    Preferences::SetInt("values.level", 2);
    ASSERT_TRUE(Preferences::Save());
    ASSERT_TRUE(Preferences::Save());
    EXPECT_EQ(savedCalls, 2);

    // A plain file where the store's folder should be: the save fails and the hook stays quiet.
    std::ofstream(dir / "blocked") << "x";
    Preferences::Open((dir / "blocked" / "prefs.json").string());
    Preferences::SetInt("values.level", 3);
    {
        LogCapture log;
        EXPECT_FALSE(Preferences::Save());
    }
    EXPECT_EQ(savedCalls, 2);
    Preferences::SetSavedHook(nullptr);
}

}  // namespace
}  // namespace engine
