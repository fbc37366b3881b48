/*
 * Edits one settings file in a temporary folder and checks what an AssetWatcher does with the
 * loaded asset. SetUp writes the file, loads it and polls once, so that the watcher has a state to
 * compare with; a test then calls Write and Poll and reads the result from Tuning's fields and
 * counters. Write moves the file's time on at each call, which is what makes an edit visible. The
 * last test swaps the folder for FixedSource, whose files cannot change, and then goes back to the
 * folder.
 */
#include "engine/assets/asset_watcher.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "asset_test_types.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// A settings asset that counts the edits it was told of and has a field with a range.
class Tuning final : public DataAsset {
    // Files give this full name after "type:", or just its last part, Tuning.
    FLOSS_OBJECT(Tuning, DataAsset, "Tests.Assets.Tuning")

public:
    // These defaults matter on a reload: a field missing from the file returns to them, so speed
    // goes back to 1.
    Color fog = Color::Black();
    float speed = 1.0f;
    // The counters are not visited as fields, so reading the file again does not reset them.
    int edits = 0;
    int loads = 0;

    void VisitFields(FieldVisitor& v) override {
        Super::VisitFields(v);
        Field(v, "fog", fog);
        // The range is checked on reading: a file with speed 11 is refused.
        Field(v, "speed", speed, {0, 10});
    }
    // Counts the first load as well as each accepted edit, so one edit after SetUp gives 2 loads
    // but 1 in edits.
    void OnLoaded() override { ++loads; }
    void OnEdited() override { ++edits; }
};

// Both values differ from the class defaults, so a test can tell values that were kept from values
// that were reset.
constexpr const char* kGood =
    "type: Tests.Assets.Tuning\nfields:\n  fog: [0.1, 0.2, 0.3, 1]\n  speed: 2\n";

class AssetWatcherTest : public testing::AssetsTest {
protected:
    void SetUp() override {
        AssetsTest::SetUp();
        // The type has to be registered before the load below, which finds it by the name in the
        // file.
        TypeRegistry::Register<Tuning>();
        char name[] = "/tmp/floss-watch-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        Resources::SetRoot(root);
        Write(kGood);
        tuning = Resources::Load<Tuning>("Settings/tuning");
        ASSERT_NE(tuning, nullptr);
        // Without this poll, a test's first edit would be taken as the starting state and not
        // reported.
        EXPECT_EQ(watcher.Poll(), 0) << "the first look only remembers the file";
    }
    void TearDown() override {
        AssetsTest::TearDown();
        std::filesystem::remove_all(root);
    }
    // Rewrites the file and moves its time on, so that an edit within the clock's resolution
    // is still a change.
    void Write(const std::string& text) {
        const std::filesystem::path file = root / "Settings/tuning.yaml";
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
        // The stream above has closed by now, so its last write cannot replace the time set here.
        // Each call is exactly one second after the one before, however fast the test runs.
        std::filesystem::last_write_time(file, clock += std::chrono::seconds(1));
    }

    std::filesystem::path root;
    std::filesystem::file_time_type clock = std::filesystem::file_time_type::clock::now();
    Tuning* tuning = nullptr;
    // Tests on this watcher call Poll directly, so its interval plays no part in them.
    AssetWatcher watcher;
};

TEST_F(AssetWatcherTest, AChangedFileIsReadIntoTheSameAssetAndItIsToldOnce) {
    EXPECT_EQ(watcher.Poll(), 0) << "nothing changed";
    Write("type: Tests.Assets.Tuning\nfields:\n  fog: [1, 0, 0, 1]\n");
    EXPECT_EQ(watcher.Poll(), 1);
    EXPECT_EQ(Resources::Load<Tuning>("Settings/tuning"), tuning) << "holders keep their asset";
    EXPECT_EQ(tuning->fog, Color(1, 0, 0, 1));
    EXPECT_EQ(tuning->speed, 1.0f) << "a field the file no longer lists goes back to its default";
    EXPECT_EQ(tuning->edits, 1);
    // One load from SetUp and one from the edit.
    EXPECT_EQ(tuning->loads, 2);
    EXPECT_EQ(watcher.Poll(), 0);
    EXPECT_EQ(tuning->edits, 1) << "one edit, one call";
}

// An edit is taken wherever loading the file afresh would make the same type of it: by the
// type's full name or its simple one.
TEST_F(AssetWatcherTest, AnEditNamingTheTypeAsTheLoaderTakesItIsTaken) {
    struct Case {
        const char* type;
        float speed;
    };
    const Case cases[] = {{"Tests.Assets.Tuning", 3.0f}, {"Tuning", 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each speed differs from the one before it, so a case cannot pass on a value left over
        // from the last.
        Write(std::string("type: ") + c.type + "\nfields:\n  speed: " + std::to_string(c.speed) +
              "\n");
        EXPECT_EQ(watcher.Poll(), 1);
        EXPECT_TRUE(watcher.Problems().empty())
            << (watcher.Problems().empty() ? "" : watcher.Problems()[0]);
        EXPECT_EQ(tuning->speed, c.speed);
    }
}

// Each broken edit is said naming the file (and the field where there is one); the asset keeps
// its values and is not told; mending the file is taken at the next poll.
TEST_F(AssetWatcherTest, ABrokenEditKeepsTheLastGoodValuesAndNamesTheFile) {
    // A broken text and the words its problem must contain. No good file is written between cases,
    // so the values checked each time are those from SetUp.
    struct Case {
        const char* what;
        const char* text;
        const char* said;
    };
    const Case cases[] = {
        {"not YAML", "type: Tests.Assets.Tuning\nfields: {fog: [1, 0\n", "not valid YAML"},
        {"out of range", "type: Tests.Assets.Tuning\nfields:\n  speed: 11\n", "field 'speed'"},
        {"wrong kind", "type: Tests.Assets.Tuning\nfields:\n  fog: red\n", "field 'fog'"},
        {"another type", "type: Tests.Assets.Scheme\nfields:\n  fog: [1, 0, 0, 1]\n",
         "no longer a Tests.Assets.Tuning"},
        {"no fields", "just: text\n", "no longer a Tests.Assets.Tuning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.text);
        // A fresh capture for each case, so a line logged for an earlier one cannot satisfy the
        // checks.
        LogCapture log;
        EXPECT_EQ(watcher.Poll(), 0);
        ASSERT_EQ(watcher.Problems().size(), 1u);
        EXPECT_NE(watcher.Problems()[0].find("Settings/tuning.yaml"), std::string::npos)
            << watcher.Problems()[0];
        EXPECT_NE(watcher.Problems()[0].find(c.said), std::string::npos) << watcher.Problems()[0];
        EXPECT_TRUE(log.Contains("Settings/tuning.yaml"));
        EXPECT_TRUE(log.Contains("the last good values are kept"));
        EXPECT_EQ(tuning->fog, Color(0.1f, 0.2f, 0.3f, 1));
        EXPECT_EQ(tuning->speed, 2.0f);
        EXPECT_EQ(tuning->edits, 0);
        // The refused version is remembered as seen, and Problems holds only what the latest poll
        // found, so it is empty afterwards.
        EXPECT_EQ(watcher.Poll(), 0) << "said once, not at every poll";
        EXPECT_TRUE(watcher.Problems().empty());
    }
    Write("type: Tests.Assets.Tuning\nfields:\n  speed: 3\n");
    EXPECT_EQ(watcher.Poll(), 1);
    EXPECT_EQ(tuning->speed, 3.0f);
}

TEST_F(AssetWatcherTest, AdvancePollsOnceItsIntervalOfTimeHasPassed) {
    // A separate watcher with an interval of one second. It needs its own first poll before the
    // edit, as the fixture's did.
    AssetWatcher stepped(1.0f);
    stepped.Poll();
    Write("type: Tests.Assets.Tuning\nfields:\n  speed: 4\n");
    // 59 frames make about 0.983 s, just short of the interval.
    for (int frame = 0; frame < 59; ++frame) {
        stepped.Advance(1.0f / 60.0f);
    }
    EXPECT_EQ(tuning->speed, 2.0f) << "not yet a second";
    // Brings the total to 61/60 s, about 1.017. The double step clears the second by a margin, so
    // rounding in the sum cannot decide the result.
    stepped.Advance(1.0f / 30.0f);
    EXPECT_EQ(tuning->speed, 4.0f);
}

TEST_F(AssetWatcherTest, AFileThatGoesAwayIsLeftAloneAndTakenWhenItComesBack) {
    std::filesystem::remove(root / "Settings/tuning.yaml");
    EXPECT_EQ(watcher.Poll(), 0);
    EXPECT_TRUE(watcher.Problems().empty()) << "an editor saving by rename removes it a moment";
    EXPECT_EQ(tuning->speed, 2.0f);
    Write("type: Tests.Assets.Tuning\nfields:\n  speed: 5\n");
    // The file's return counts as a change and not as a first look, which would give 0.
    EXPECT_EQ(watcher.Poll(), 1);
    EXPECT_EQ(tuning->speed, 5.0f);
}

// Files held in memory, found where the test's folder is, which say (as an archive's do) that
// they cannot change.
class FixedSource final : public AssetSource {
public:
    FixedSource(std::filesystem::path location, std::map<std::string, std::string> files)
        : location_(std::move(location)), files_(std::move(files)) {}

    // CanChange is not overridden, so the watcher gets the base class's answer.
    const std::filesystem::path& Location() const override { return location_; }
    bool IsFile(const std::string& name) const override { return files_.count(name) != 0; }
    bool IsFolder(const std::string& folder) const override {
        for (const auto& [name, bytes] : files_) {
            // The added slash keeps "Set" from matching "Settings/tuning.yaml", and searching back
            // from position 0 tests only the start of the name. An empty folder name stands for
            // the root, which exists once there is a file.
            if (folder.empty() || name.rfind(folder + "/", 0) == 0) {
                return true;
            }
        }
        return false;
    }
    // Gives the files at any depth below the folder, sorted by name because the map is.
    std::vector<std::string> List(const std::string& folder) const override {
        std::vector<std::string> out;
        for (const auto& [name, bytes] : files_) {
            if (folder.empty() || name.rfind(folder + "/", 0) == 0) {
                out.push_back(name);
            }
        }
        return out;
    }
    // On a missing name only the error is set and bytes stays as it was.
    bool Read(const std::string& name, std::string& bytes, std::string& error) const override {
        const auto it = files_.find(name);
        if (it == files_.end()) {
            error = "the file cannot be read";
            return false;
        }
        bytes = it->second;
        return true;
    }

private:
    std::filesystem::path location_;
    std::map<std::string, std::string> files_;
};

// The files on disk at the source's location are not its files: editing them must not read the
// asset again, and the watcher says once that it does not watch.
TEST_F(AssetWatcherTest, ASourceWhoseFilesCannotChangeIsNotWatchedAndSaysSoOnce) {
    // The source reports the same location as the folder on disk, so a watcher that went by the
    // path alone would pick up the Write below.
    Resources::SetSource(std::make_unique<FixedSource>(
        root, std::map<std::string, std::string>{{"Settings/tuning.yaml", kGood}}));
    Tuning* fixed = Resources::Load<Tuning>("Settings/tuning");
    ASSERT_NE(fixed, nullptr);
    {
        // The scope ends this capture before the next one begins, so the message checked here
        // cannot turn up in the later one.
        LogCapture log;
        EXPECT_EQ(watcher.Poll(), 0);
        EXPECT_TRUE(log.Contains(root.string() + ": its files cannot change"));
        EXPECT_TRUE(log.Contains("assets are not watched"));
    }
    Write("type: Tests.Assets.Tuning\nfields:\n  speed: 6\n");
    LogCapture later;
    EXPECT_EQ(watcher.Poll(), 0);
    EXPECT_EQ(watcher.Poll(), 0);
    EXPECT_TRUE(watcher.Problems().empty());
    // The speed of the copy in memory; reading the file on disk would have given 6.
    EXPECT_EQ(fixed->speed, 2.0f);
    EXPECT_EQ(fixed->edits, 0);
    EXPECT_FALSE(later.Contains("not watched")) << "said once, not at every poll";

    // A folder set again is watched again.
    Resources::SetRoot(root);
    Tuning* onDisk = Resources::Load<Tuning>("Settings/tuning");
    ASSERT_NE(onDisk, nullptr);
    // The watcher knew this file before, but after a change of source it starts afresh. The load
    // above already took speed 6, so there is nothing to report.
    EXPECT_EQ(watcher.Poll(), 0) << "the first look only remembers the file";
    Write("type: Tests.Assets.Tuning\nfields:\n  speed: 7\n");
    EXPECT_EQ(watcher.Poll(), 1);
    EXPECT_EQ(onDisk->speed, 7.0f);
}

}  // namespace
}  // namespace engine
