/*
 * Checks replays at two levels: as text, with Format and Parse on strings, and as files, with
 * Write and Read in a temporary folder. Sample supplies a recording full of edge values that both
 * levels send out and compare after reading it back. The two directions fail differently, and the
 * tests hold them to it: Parse and Read throw a Quoriel::Exception whose message names the file,
 * while Write returns false and fills an error string. The file tests run in the ReplayFiles
 * fixture, which makes a folder for each test and removes it afterwards.
 */
#include "app/boot/replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "appframe/exception.h"

namespace {

using Quoriel::Application::Boot::Replay::Format;
using Quoriel::Application::Boot::Replay::Parse;
using Quoriel::Application::Boot::Replay::Read;
using Quoriel::Application::Boot::Replay::Recording;
using Quoriel::Application::Boot::Replay::Write;

// The values sit on the edges of what the format must carry. The seed is the largest 64-bit
// unsigned number, so a parser going through a signed type or a double would lose it. The first
// two holds share frame 41, which is allowed, and the last one starts and ends on frame 302.
Recording Sample() {
    Recording r;
    r.seed = 18446744073709551615ull;
    r.level = 12;
    r.build = "3 0123abcd";
    r.holds = {{40, 41}, {41, 300}, {302, 302}};
    r.end = 900;
    return r;
}

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
    EXPECT_EQ(Parse(Format(Sample()), "run.replay"), Sample());
    // A recording without holds, with the other fields at their defaults. The build still needs a
    // word, because a bare "build" line is refused by Parse, as the case "build without a value"
    // below shows.
    Recording none;
    none.build = "none";
    EXPECT_EQ(Parse(Format(none), "run.replay"), none);
}

TEST(ReplayFile, CommentsAndBlankLinesAreSkipped) {
    // Comments stand in three places here: before the version line, behind a value on the same
    // line, and after the end line. The last one shows that the rule against lines after the end
    // does not count comments or blank lines.
    const Recording r = Parse(
        "# made by hand\n\nflossrun-replay 1   # the version\nseed 5\nlevel 2\nbuild none\n\n"
        "hold 3 4\nend 10\n\n# done\n",
        "hand.replay");
    EXPECT_EQ(r.seed, 5u);
    EXPECT_EQ(r.level, 2);
    EXPECT_EQ(r.build, "none");
    ASSERT_EQ(r.holds.size(), 1u);
    EXPECT_EQ(r.end, 10);
}

// Each text is refused with a message naming the file and, where there is one, the line.
TEST(ReplayFile, BadTextIsRefusedByFileAndLine) {
    const std::string head = "flossrun-replay 1\nseed 1\nlevel 1\nbuild none\n";
    // The expected messages are fragments, searched for inside the full text, so the wording after
    // them may change freely. For the order of holds compare "hold 10 20" and "hold 15 30",
    // refused because 15 lies before 20, with Sample, where a hold may start on the very frame the
    // previous one ended.
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"empty", "", "the replay 'x.replay' is empty"},
        {"no version line", "seed 1\n", "line 1 of the replay 'x.replay' is not \"flossrun-replay"},
        {"a later version", "flossrun-replay 2\n",
         "line 1 of the replay 'x.replay' is of version 2"},
        {"seed not a number", "flossrun-replay 1\nseed one\n",
         "line 2 of the replay 'x.replay' is not one \"seed S\""},
        {"negative seed", "flossrun-replay 1\nseed -1\n",
         "line 2 of the replay 'x.replay' is not one \"seed S\""},
        {"two seeds", "flossrun-replay 1\nseed 1\nseed 2\n",
         "line 3 of the replay 'x.replay' is not one \"seed S\""},
        {"level too large", "flossrun-replay 1\nlevel 99999999999\n",
         "line 2 of the replay 'x.replay' is not one \"level N\""},
        {"build without a value", "flossrun-replay 1\nbuild\n",
         "line 2 of the replay 'x.replay' is not one \"build"},
        {"hold cut short", head + "hold 5\n",
         "line 5 of the replay 'x.replay' is not \"hold FIRST LAST\""},
        {"hold at frame 0", head + "hold 0 4\n",
         "line 5 of the replay 'x.replay' is not \"hold FIRST LAST\""},
        {"hold ending before it starts", head + "hold 9 4\n",
         "line 5 of the replay 'x.replay' is not \"hold FIRST LAST\""},
        {"holds out of order", head + "hold 10 20\nhold 15 30\n",
         "line 6 of the replay 'x.replay' is not \"hold FIRST LAST\""},
        {"hold with more", head + "hold 1 2 3\n",
         "line 5 of the replay 'x.replay' is not \"hold FIRST LAST\""},
        {"unknown word", head + "tap 3\n",
         "line 5 of the replay 'x.replay' has the unknown word 'tap'"},
        {"end before the last hold", head + "hold 10 20\nend 15\n",
         "line 6 of the replay 'x.replay' is not \"end FRAME\""},
        {"lines after the end", head + "end 15\nhold 20 30\n",
         "line 6 of the replay 'x.replay' comes after its 'end' line"},
        {"no end", head + "hold 1 2\n",
         "the replay 'x.replay' ends after line 5 without its 'end' line"},
        {"no level", "flossrun-replay 1\nseed 1\nbuild none\nend 1\n",
         "the replay 'x.replay' lacks its level line"},
        {"no build", "flossrun-replay 1\nseed 1\nlevel 1\nend 1\n",
         "the replay 'x.replay' lacks its build line"},
    };
    for (const auto& c : cases) {
        // Reaching the line after Parse means that the text was accepted, which is the failure. An
        // exception of another type is not caught here and fails the whole test.
        try {
            Parse(c.text, "x.replay");
            ADD_FAILURE() << c.what << ": read without an error";
        } catch (const Quoriel::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

class ReplayFiles : public ::testing::Test {
protected:
    // The test's name in the folder name keeps the tests of this fixture apart. Removing the
    // folder first clears what an interrupted run may have left, since a stale ".part" folder or
    // replay would change the results.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("replay_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(ReplayFiles, WrittenFileReadsBack) {
    const std::string path = (dir / "run.replay").string();
    std::string error;
    ASSERT_TRUE(Write(path, Sample(), error)) << error;
    EXPECT_EQ(Read(path), Sample());
    // Write goes through a temporary file beside the target, and after a success it must be gone.
    // The next test blocks that same name to force a failure.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(ReplayFiles, AFailedWriteIsSaidAndLeavesTheOldFile) {
    // A folder where the temporary would go: nothing can be written, the old file stays whole.
    const std::string path = (dir / "run.replay").string();
    std::string error;
    ASSERT_TRUE(Write(path, Sample(), error));
    std::filesystem::create_directory(path + ".part");
    // The new content differs from the old in its end frame, 5000 against 900, so the later
    // comparison with Sample can tell an untouched file from an overwritten one.
    Recording other = Sample();
    other.end = 5000;
    EXPECT_FALSE(Write(path, other, error));
    EXPECT_NE(error.find("the replay '" + path + "' cannot be written"), std::string::npos)
        << error;
    EXPECT_EQ(Read(path), Sample());
    // Write does not create the parent folder: a path below a folder that does not exist is a
    // failure too.
    EXPECT_FALSE(Write((dir / "missing" / "run.replay").string(), Sample(), error));
}

TEST_F(ReplayFiles, WhatCannotBeReadIsSaidByName) {
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {(dir / "nothing").string(), "cannot read the replay '" + (dir / "nothing").string() + "'"},
        {dir.string(), "the replay '" + dir.string() + "' is a folder, not a file"},
    };
    // Here the whole message is compared, not a fragment, so any change of wording in Read shows
    // up.
    for (const auto& c : cases) {
        try {
            Read(c.path);
            ADD_FAILURE() << c.path << ": read without an error";
        } catch (const Quoriel::Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
