#include "engine/prefs/preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>

#include "engine/core/log.h"
#include "support/allocation_counter.h"
#include "support/comma_locale.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep two tests, or two runs at the same time,
        // from sharing a directory.
        dir = fs::temp_directory_path() /
              ("floss-prefs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reaches TearDown, and process ids come round again, so
        // leftovers under the same name are cleared first.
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
    // The fallback -1 comes back instead of 2: a key of another type counts as missing and is not
    // converted.
    EXPECT_EQ(Preferences::GetInt("volume", -1), -1) << "a float key read as integer";
    EXPECT_EQ(Preferences::GetString("absent", "dflt"), "dflt");
    Preferences::Open(path);
    EXPECT_FALSE(Preferences::HasKey("values.level")) << "nothing was saved";

    // The reopen above dropped all three values, so they are set again before the save that is
    // meant to keep them.
    Preferences::SetInt("values.level", 3);
    Preferences::SetFloat("volume", 2.0f);
    Preferences::SetString("name", "Floss \"quoted\"\n");
    // A key set and deleted between two saves must leave no trace in the file.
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

// The file is written by hand: every kind of value, escapes and multi-byte text included, reads
// back as it was, and text that is not well-formed UTF-8 is refused as the reader would.
TEST_F(PreferencesTest, EveryValueReadsBackAsWrittenAndSavingAgainAllocatesNothing) {
    Preferences::Open(path);
    // These are compared for exact equality after the reopen, so the text in the file needs enough
    // digits to give back the same float. 0.1f has no exact binary form, and denorm_min is the
    // smallest positive float. 2.0f and 0.0f must come back as floats although they have no
    // fraction.
    const std::pair<const char*, float> floats[] = {
        {"f.whole", 2.0f},
        {"f.tenth", 0.1f},
        {"f.tiny", 1e-7f},
        {"f.huge", 3.0e38f},
        {"f.negative", -12.5f},
        {"f.zero", 0.0f},
        {"f.min", std::numeric_limits<float>::denorm_min()},
    };
    const std::pair<const char*, int32_t> ints[] = {
        {"i.min", std::numeric_limits<int32_t>::min()},
        {"i.max", std::numeric_limits<int32_t>::max()},
        {"i.zero", 0},
    };
    // JSON requires quotes, backslashes and control characters below 0x20 to be escaped, while
    // 0x7f may stand as it is. The second entry holds UTF-8 sequences of two, three and four
    // bytes. The last one puts a quote, a newline and a two-byte character in the key, so keys
    // have to pass through the same escaping as values.
    const std::pair<const char*, const char*> strings[] = {
        {"s.escapes", "q\"b\\s/\b\f\n\r\t\x01\x1f\x7f"},
        {"s.utf8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8d\xac"},
        {"s.empty", ""},
        {"key \"quoted\"\n\xc3\xa9", "v"},
    };
    for (const auto& [key, value] : floats) {
        Preferences::SetFloat(key, value);
    }
    for (const auto& [key, value] : ints) {
        Preferences::SetInt(key, value);
    }
    for (const auto& [key, value] : strings) {
        Preferences::SetString(key, value);
    }
    ASSERT_TRUE(Preferences::Save());
    Preferences::Open(path);
    for (const auto& [key, value] : floats) {
        EXPECT_EQ(Preferences::GetFloat(key, -1.0f), value) << key;
        EXPECT_EQ(Preferences::GetInt(key, -1), -1) << key << " stays a float";
    }
    for (const auto& [key, value] : ints) {
        EXPECT_EQ(Preferences::GetInt(key, -1), value) << key;
    }
    for (const auto& [key, value] : strings) {
        // The fallback "absent" tells a stored empty string apart from a key that was lost.
        EXPECT_EQ(Preferences::GetString(key, "absent"), value) << key;
    }

    LogCapture log;
    // The last entry has the form of a five-byte sequence, which UTF-8 does not allow; it ends at
    // four bytes.
    const char* refused[] = {
        "\xc0\x80",          // overlong
        "\xe0\x80\x80",      // overlong
        "\xed\xa0\x80",      // surrogate
        "\xf4\x90\x80\x80",  // past U+10FFFF
        "\xe2\x82",          // cut short
        "a\x80",             // a lone continuation byte
        "\xf8\x88\x80\x80\x80",
    };
    for (const char* text : refused) {
        Preferences::SetString("s.refused", text);
        EXPECT_FALSE(Preferences::HasKey("s.refused")) << ::testing::PrintToString(text);
    }
    // One line for each refused string, so no refusal is silent and none is reported twice.
    EXPECT_EQ(log.Lines().size(), std::size(refused));

    // Once the store's buffers have grown, a save during play (a level just won) and the set
    // before it allocate nothing.
    ASSERT_TRUE(Preferences::Save());
    // Both keys already exist, so the lambda only replaces values. Setting a new key here would
    // need room for another entry and could break the count of zero.
    const long allocations = engine::testing::AllocationsDuring([] {
        Preferences::SetInt("i.zero", 7);
        Preferences::SetFloat("f.zero", 0.25f);
        EXPECT_TRUE(Preferences::Save());
    });
    EXPECT_EQ(allocations, 0);
    Preferences::Open(path);
    EXPECT_EQ(Preferences::GetInt("i.zero"), 7);
    EXPECT_EQ(Preferences::GetFloat("f.zero"), 0.25f);
}

TEST_F(PreferencesTest, ACorruptStoreIsMovedAsideAndTheGameStartsFromDefaults) {
    const std::string garbage = "{\"version\": 1, \"values\": {\"values.level\": {\"int\": 4";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Open reads it.
    std::ofstream(path) << garbage;
    LogCapture log;
    Preferences::Open(path);
    // The text breaks off just after level 4. Getting the fallback 1 shows that nothing parsed
    // before the break is used.
    EXPECT_EQ(Preferences::GetInt("values.level", 1), 1);
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir)) {
        // Only the start of the name is matched, as the part after the last dash is not fixed
        // here.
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
    // The store was renamed and not copied, and opening does not write a fresh one in its place.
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
        Preferences::Close();  // the writer is the copy that holds the store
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

// Writes `text` as the store and opens it.
void OpenWith(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
    Preferences::Open(path);
}

// Counts the entries directly in the directory whose name contains ".corrupt-"; each comparison
// adds 0 or 1.
size_t MovedAside(const fs::path& dir) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        n += e.path().filename().string().find(".corrupt-") != std::string::npos;
    }
    return n;
}

// Runs `body` in a child process as a user other than the store's owner (root drops to
// nobody: a mode-000 file is readable by root) and gives its exit status, -1 when it died.
int InChildAsAnotherUser(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(100);
        }
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A store that exists but cannot be read may be whole: it is neither moved aside nor written
// over, the game says so once and plays on from defaults.
TEST_F(PreferencesTest, AStoreThatCannotBeReadIsLeftAsItIs) {
    // In the process that opened the store: 0 when everything held, else the bits of what failed.
    auto opened = [&] {
        LogCapture log;
        Preferences::Open(path);
        int fault = 0;
        fault |= Preferences::GetInt("values.level", 1) != 1 ? 1 : 0;
        Preferences::SetInt("values.level", 2);
        fault |= Preferences::Save() ? 2 : 0;
        fault |= Preferences::CheckWritable() ? 4 : 0;
        fault |= log.Lines().size() != 1 ? 8 : 0;
        fault |= !log.Contains(path) || !log.Contains("cannot be read") ||
                         !log.Contains("progress will not be kept")
                     ? 16
                     : 0;
        fault |= MovedAside(dir) != 0 ? 32 : 0;
        return fault;
    };
    const char* faults = "1 level, 2 saved, 4 writable, 8 messages, 16 wording, 32 moved aside";

    // A folder where the file should be: reading it fails, for root too.
    fs::create_directories(path);
    EXPECT_EQ(opened(), 0) << faults;
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(fs::is_empty(path));
    fs::remove_all(path);

    // A file of mode 000 in a folder anyone may write, opened by another user.
    const std::string stored = R"({"version": 1, "values": {"values.level": {"int": 9}}})";
    std::ofstream(path) << stored;
    fs::permissions(dir, fs::perms::all);
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(InChildAsAnotherUser(opened), 0) << faults;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream in(path);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), stored);
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "prefs.json" || name == "prefs.json.lock") << name << " beside it";
    }
}

TEST_F(PreferencesTest, AnEntryOutsideItsRangeCostsThatKeyAloneWithAWarning) {
    // The entry is pasted in as the JSON value of the key "bad", and why is text the warning has
    // to contain.
    struct Case {
        const char* entry;
        const char* why;
    };
    // 2147483648 is one past the largest 32-bit integer, and 4294967296 is 2^32, which would turn
    // into 0 if cut to 32 bits. 1e39 fits a double but not a float, whereas 1e400 and -2e999 fit
    // neither and get another message, whatever type the entry names. The last four have the wrong
    // kind of value, not one out of range.
    const Case cases[] = {
        {R"({"int": 2147483648})", "2147483648 is outside the range of a 32-bit integer"},
        {R"({"int": 4294967296})", "4294967296 is outside the range of a 32-bit integer"},
        {R"({"int": -2147483649})", "-2147483649 is outside the range of a 32-bit integer"},
        {R"({"float": 1e39})", "outside the range of a float"},
        {R"({"float": -1e300})", "outside the range of a float"},
        {R"({"float": 1e400})", "1e400 is beyond the range of a number"},
        {R"({"int": -2e999})", "-2e999 is beyond the range of a number"},
        {R"({"float": null})", "expected"},
        {R"({"int": 1.5})", "expected"},
        {R"({"string": 3})", "expected"},
        {R"([])", "expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        LogCapture log;
        // The bad entry sits between good ones, so the checks below notice if reading stops there.
        // Its neighbours are close to the limits themselves: 2147483647 is the largest integer
        // accepted, and 3.4e38 lies just under the largest float.
        OpenWith(path, std::string(R"({"version": 1, "values": {"level": {"int": 2147483647},
            "bad": )") + c.entry +
                           R"(, "volume": {"float": 3.4e38}, "name": {"string": "x"}}})");
        EXPECT_EQ(MovedAside(dir), 0u) << "the store is kept";
        EXPECT_FALSE(Preferences::HasKey("bad"));
        EXPECT_EQ(Preferences::GetInt("level"), 2147483647);
        EXPECT_EQ(Preferences::GetFloat("volume"), 3.4e38f);
        EXPECT_EQ(Preferences::GetString("name"), "x");
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
        EXPECT_NE(log.Lines()[0].text.find("key 'bad' dropped"), std::string::npos)
            << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find(c.why), std::string::npos) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find(path), std::string::npos);
    }
}

// A value of another kind than the one read (written by hand) gives the default: said once per
// key, naming it and both kinds.
TEST_F(PreferencesTest, AValueOfAnotherKindIsToldOnceNamingTheKey) {
    OpenWith(path, R"({"version": 1, "values": {"values.level": {"float": 4.0},
        "values.currency": {"string": "12"}, "name": {"int": 3}}})");
    struct Case {
        const char* key;
        std::function<bool()> readsDefault;
        const char* said;
    };
    const Case cases[] = {
        {"values.level", [] { return Preferences::GetInt("values.level", 1) == 1; },
         "key 'values.level' holds a float where an integer is read"},
        {"values.currency", [] { return Preferences::GetInt("values.currency", 0) == 0; },
         "key 'values.currency' holds a string where an integer is read"},
        {"name", [] { return Preferences::GetString("name", "x") == "x"; },
         "key 'name' holds an integer where a string is read"},
        {"values.level", [] { return Preferences::GetFloat("values.level", 0.0f) == 4.0f; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        LogCapture log;
        EXPECT_TRUE(c.readsDefault());
        EXPECT_TRUE(c.readsDefault());
        if (*c.said == '\0') {
            EXPECT_TRUE(log.Lines().empty()) << "read as its own kind";
            continue;
        }
        ASSERT_EQ(log.Lines().size(), 1u) << "once per key";
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
        EXPECT_NE(log.Lines()[0].text.find(c.said), std::string::npos) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find(path), std::string::npos);
    }
}

// Under a comma-decimal C locale floats are written and read back as they are, and a number
// beyond a double's range still costs its key alone.
TEST_F(PreferencesTest, NumbersAreTheSameUnderACommaDecimalLocale) {
    testing::CommaDecimalLocale locale;
    if (!locale.Active()) {
        GTEST_SKIP() << testing::CommaDecimalLocale::Missing();
    }
    Preferences::Open(path);
    Preferences::SetFloat("volume", 0.5f);
    Preferences::SetFloat("tiny", 1.5e-7f);
    ASSERT_TRUE(Preferences::Save());
    Preferences::Open(path);
    EXPECT_EQ(Preferences::GetFloat("volume"), 0.5f);
    EXPECT_EQ(Preferences::GetFloat("tiny"), 1.5e-7f);

    LogCapture log;
    OpenWith(path, R"({"version": 1, "values": {"level": {"int": 3}, "bad": {"float": 1.5e400},
        "small": {"float": 2.5e-400}, "volume": {"float": 0.25}}})");
    EXPECT_EQ(MovedAside(dir), 0u) << "the store is kept";
    EXPECT_EQ(Preferences::GetInt("level"), 3);
    EXPECT_EQ(Preferences::GetFloat("volume"), 0.25f);
    EXPECT_EQ(Preferences::GetFloat("small", -1.0f), 0.0f);
    EXPECT_FALSE(Preferences::HasKey("bad"));
    EXPECT_TRUE(log.Contains("1.5e400 is beyond the range of a number"));
}

// The store never writes what it cannot read back: such values are refused when set.
TEST_F(PreferencesTest, ValuesTheFileCannotCarryAreRefusedAndTheStoreSurvives) {
    Preferences::Open(path);
    Preferences::SetInt("level", 5);
    Preferences::SetFloat("volume", 0.5f);
    ASSERT_TRUE(Preferences::Save());
    LogCapture log;
    // JSON has no notation for infinity or NaN.
    Preferences::SetFloat("volume", std::numeric_limits<float>::infinity());
    Preferences::SetFloat("volume", -std::numeric_limits<float>::infinity());
    Preferences::SetFloat("fresh", std::numeric_limits<float>::quiet_NaN());
    Preferences::SetString("name", "\xff\xfe");
    // 0xc3 opens a two-byte sequence that never ends, so keys are held to the same UTF-8 rule as
    // values.
    Preferences::SetInt("\xc3", 1);
    // Five refused calls, one line each.
    EXPECT_EQ(log.Lines().size(), 5u);
    EXPECT_TRUE(log.Contains("key 'volume' is not a finite number; not stored"));
    EXPECT_EQ(Preferences::GetFloat("volume"), 0.5f) << "the key keeps what it had";
    EXPECT_FALSE(Preferences::HasKey("fresh"));
    EXPECT_FALSE(Preferences::HasKey("name"));
    ASSERT_TRUE(Preferences::Save());
    Preferences::Open(path);
    EXPECT_EQ(MovedAside(dir), 0u);
    EXPECT_EQ(Preferences::GetInt("level"), 5);
    EXPECT_EQ(Preferences::GetFloat("volume"), 0.5f);
}

// The stored level in the store's file; -1 when it has none (or there is no file).
int StoredLevel(const std::string& path) {
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    static constexpr std::string_view kEntry = "\"values.level\": {\n   \"int\": ";
    const size_t at = text.find(kEntry);
    int level = -1;
    if (at != std::string::npos) {
        const char* first = text.data() + at + kEntry.size();
        std::from_chars(first, text.data() + text.size(), level);
    }
    return level;
}

// Two copies of the game on one data directory, both started before either saves: each save
// writes a copy's whole store, so only the first copy saves (the second says so once) and the
// stored level never goes backwards.
TEST_F(PreferencesTest, OfTwoProcessesOnOneStoreOnlyTheFirstSaves) {
    constexpr int kWins = 150;
    Preferences::Open(path);
    Preferences::SetInt("values.level", 0);
    ASSERT_TRUE(Preferences::Save());
    Preferences::Close();

    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    pid_t children[2];
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            LogCapture log;
            Preferences::Open(path);
            char byte = 0;
            const bool synced = ::write(ready[1], &byte, 1) == 1 && ::read(go[0], &byte, 1) == 0;
            int saved = 0;
            for (int i = 0; i < kWins; ++i) {
                Preferences::SetInt("values.level", Preferences::GetInt("values.level") + 1);
                saved += Preferences::Save();
            }
            size_t said = 0;
            for (const auto& line : log.Lines()) {
                said += line.text.find("Another copy of the game") != std::string::npos;
            }
            // 0: the first copy, 1: the second, 2: neither.
            ::_exit(!synced                       ? 2
                    : saved == kWins && said == 0 ? 0
                    : saved == 0 && said == 1     ? 1
                                                  : 2);
        }
    }
    for (int n = 0; n < 2; ++n) {
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    }
    ::close(go[1]);  // both copies have opened the store: off they go

    int highest = 0;
    int backwards = 0;
    int running = 2;
    int statuses[2] = {-1, -1};
    while (running > 0) {
        const int level = StoredLevel(path);
        backwards += level < highest;
        highest = std::max(highest, level);
        for (int c = 0; c < 2; ++c) {
            int status = 0;
            if (statuses[c] < 0 && ::waitpid(children[c], &status, WNOHANG) == children[c]) {
                statuses[c] = WIFEXITED(status) ? WEXITSTATUS(status) : 3;
                --running;
            }
        }
    }
    for (int fd : {ready[0], ready[1], go[0]}) {
        ::close(fd);
    }
    EXPECT_EQ(std::min(statuses[0], statuses[1]), 0) << "one copy saved every win";
    EXPECT_EQ(std::max(statuses[0], statuses[1]), 1) << "the other saved none and said so once";
    EXPECT_EQ(backwards, 0) << "the stored level went backwards";
    EXPECT_EQ(StoredLevel(path), kWins);
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "prefs.json" || name == "prefs.json.lock") << name << " left behind";
    }

    // Once the first copy is gone, the next one saves again.
    Preferences::Open(path);
    Preferences::SetInt("values.level", kWins + 1);
    EXPECT_TRUE(Preferences::Save());
}

// Two copies opened before their data directory exists: the first save makes it and takes the
// lock, and the other copy's save finds it taken.
TEST_F(PreferencesTest, ACopyOpenedBeforeItsDirectoryExistsTakesTheLockWhenItFirstSaves) {
    const std::string inside = (dir / "new" / "prefs.json").string();
    Preferences::Open(inside);
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(done[1]);
        Preferences::Open(inside);
        Preferences::SetInt("values.level", 5);
        const char saved = Preferences::Save() ? 1 : 0;
        char byte = 0;
        ::_exit(::write(ready[1], &saved, 1) == 1 && ::read(done[0], &byte, 1) == 0 ? 0 : 1);
    }
    char saved = 0;
    ASSERT_EQ(::read(ready[0], &saved, 1), 1);
    EXPECT_EQ(saved, 1) << "the first copy saved";
    {
        LogCapture log;
        Preferences::SetInt("values.level", 2);
        EXPECT_FALSE(Preferences::Save());
        EXPECT_TRUE(log.Contains("Another copy of the game is using the data directory"));
    }
    ::close(done[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], done[0]}) {
        ::close(fd);
    }
    EXPECT_EQ(StoredLevel(inside), 5) << "the first copy's store stays";
}

TEST_F(PreferencesTest, OpeningRemovesTemporariesOfProcessesThatAreGone) {
    // A child that has exited and been reaped provides a process id that no longer belongs to a
    // running process.
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        ::_exit(0);
    }
    ::waitpid(gone, nullptr, 0);
    // Two forms count as stale: the bare ".tmp" with no process id, and one carrying the id of a
    // process that is gone.
    const std::string stale[] = {path + ".tmp", path + ".tmp-" + std::to_string(gone) + "-a1b2c3"};
    // The parent of the test process is still running, so a file with its id must stay.
    const std::string live = path + ".tmp-" + std::to_string(::getppid()) + "-d4e5f6";
    // It looks like a temporary but does not begin with the store's name, so it is not the store's
    // to remove.
    const std::string other = (dir / "notes.tmp-1-x").string();
    for (const std::string& f : {stale[0], stale[1], live, other}) {
        std::ofstream(f) << "{";
    }
    Preferences::Open(path);
    EXPECT_FALSE(fs::exists(stale[0]));
    EXPECT_FALSE(fs::exists(stale[1]));
    EXPECT_TRUE(fs::exists(live)) << "another running process may still rename it";
    EXPECT_TRUE(fs::exists(other));
}

// A failed save keeps its changes and is reported once per kind of failure.
TEST_F(PreferencesTest, AFailedSaveIsReportedOncePerKindAndKeepsItsChanges) {
    // A plain file in place of the parent directory makes every save below it fail, even for root,
    // whom permission bits would not stop.
    const fs::path blocker = dir / "data";
    std::ofstream(blocker) << "a file where the directory should be";
    const std::string inside = (blocker / "prefs.json").string();
    Preferences::Open(inside);
    LogCapture log;
    Preferences::SetInt("level", 4);
    EXPECT_FALSE(Preferences::Save());
    Preferences::SetInt("level", 5);
    EXPECT_FALSE(Preferences::Save());
    EXPECT_TRUE(Preferences::HasPendingChanges());
    // Counts error lines only, so messages of other levels do not disturb the totals.
    auto errors = [&] {
        size_t n = 0;
        for (const auto& line : log.Lines()) {
            n += line.level == LogLevel::Error;
        }
        return n;
    };
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(log.Contains("the changes are kept for the next save"));

    // Another kind: the store's own name taken by a directory.
    fs::remove(blocker);
    // The store's path is now a directory with something in it, which renaming a file onto it
    // cannot replace.
    fs::create_directories(fs::path(inside) / "in-the-way");
    EXPECT_FALSE(Preferences::Save());
    EXPECT_FALSE(Preferences::Save());
    // The total runs on from before: one error for the first kind of failure and one for this
    // kind, despite four failed saves.
    EXPECT_EQ(errors(), 2u);

    // The "data" directory itself stays, so the next save has somewhere to write.
    fs::remove_all(inside);
    EXPECT_TRUE(Preferences::Save());
    EXPECT_TRUE(log.Contains("is saved again"));
    Preferences::Open(inside);
    EXPECT_EQ(Preferences::GetInt("level"), 5) << "the pending value was kept";
}

TEST_F(PreferencesTest, AnUnwritableDirectoryIsToldOnceThatProgressWillNotBeKept) {
    const fs::path blocker = dir / "data";
    std::ofstream(blocker) << "x";
    Preferences::Open((blocker / "prefs.json").string());
    LogCapture log;
    EXPECT_FALSE(Preferences::CheckWritable());
    Preferences::SetInt("level", 2);
    EXPECT_FALSE(Preferences::Save());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("progress will not be kept"), std::string::npos);
    EXPECT_NE(log.Lines()[0].text.find(blocker.string()), std::string::npos);

    Preferences::Open(path);
    auto listing = [&] {
        std::set<fs::path> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            names.insert(e.path().filename());
        }
        return names;
    };
    const std::set<fs::path> before = listing();
    EXPECT_TRUE(Preferences::CheckWritable());
    EXPECT_EQ(listing(), before) << "the check leaves nothing behind";
}

// The hook copies the store elsewhere (the browser's storage), so it runs for a save that
// reached the file and for no other.
int savedCalls = 0;
// A plain function has no state of its own, so the count lives in a namespace variable that the
// test resets before use.
void CountSave() {
    ++savedCalls;
}

TEST_F(PreferencesTest, TheSavedHookRunsAfterEverySaveThatReachedTheFile) {
    savedCalls = 0;
    Preferences::SetSavedHook(&CountSave);
    Preferences::Open(path);
    Preferences::SetInt("values.level", 2);
    ASSERT_TRUE(Preferences::Save());
    // Nothing changed since the save before, yet the hook runs again, so the count below is 2.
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
    // The hook outlives Open and belongs to the whole process, so it is cleared to keep later
    // saves from calling it.
    Preferences::SetSavedHook(nullptr);
}

}  // namespace
}  // namespace engine
