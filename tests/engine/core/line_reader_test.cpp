/*
 * Drains a line reader over short texts and compares the result with tables. One helper turns each
 * line that has words into a string such as "2:hold,1,2," and hands back the final line number, so
 * words and numbering are checked together. Separate tests cover the error text and the parsing of
 * integers.
 */
#include "engine/core/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Each line with words as "N:word,word"; then the count of lines at the end.
std::vector<std::string> Lines(const std::string& text, int& total) {
    LineReader reader(text, "the script 'x'");
    std::vector<std::string> lines;
    while (reader.Next()) {
        std::string line = std::to_string(reader.Number()) + ":";
        for (std::string_view word : reader.Words()) {
            line += std::string(word) + ",";
        }
        lines.push_back(line);
    }
    // Asked after Next has returned false, the number covers trailing blank lines too: "\n \n\t\n"
    // gives no entry but a total of 3.
    total = reader.Number();
    return lines;
}

TEST(LineReader, SkipsCommentsAndBlankLinesAndCountsEveryLine) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
        int total;
    } cases[] = {
        {"empty", "", {}, 0},
        {"only blanks", "\n \n\t\n", {}, 3},
        {"comments", "# a\nhold 1 2 # why\n#\n", {"2:hold,1,2,"}, 3},
        {"no last newline", "a b\nc", {"1:a,b,", "2:c,"}, 2},
        {"carriage returns", "a 1\r\n\r\nb\r\n", {"1:a,1,", "3:b,"}, 3},
        {"tabs and runs of spaces", "\t a \t  b  ", {"1:a,b,"}, 1},
        {"a word cut by a comment", "ab#cd e", {"1:ab,"}, 1},
    };
    for (const auto& c : cases) {
        int total = -1;
        EXPECT_EQ(Lines(c.text, total), c.lines) << c.what;
        EXPECT_EQ(total, c.total) << c.what;
    }
}

TEST(LineReader, ErrorsNameTheLineAndTheText) {
    LineReader reader("\nseed x\n", "the replay 'r.replay'");
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Error("is not a seed"), "line 2 of the replay 'r.replay' is not a seed");
}

TEST(LineReader, IntegersAreWholeWordsInRange) {
    const struct {
        const char* word;
        bool read;
        int value;
    } cases[] = {
        {"12", true, 12},          {"-3", true, -3}, {"", false, 0},
        {"1x", false, 0},          {"+1", false, 0}, {" 1", false, 0},
        {"99999999999", false, 0},
    };
    for (const auto& c : cases) {
        int value = 0;
        EXPECT_EQ(ReadInteger(c.word, value), c.read) << c.word;
        // A refused word leaves open what happens to value, so it is compared only after a
        // successful read.
        if (c.read) {
            EXPECT_EQ(value, c.value) << c.word;
        }
    }
}

}  // namespace
}  // namespace engine
