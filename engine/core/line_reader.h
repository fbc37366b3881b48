#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Line-based text of words: "#" starts a comment, blank lines are skipped, words are split by
// spaces and tabs. `what` names the text in messages ("the replay 'run.replay'"), so every
// error of a reader names the file and the line alike.
class LineReader {
public:
    LineReader(std::string_view text, std::string what);

    // Moves to the next line with words on it; false at the end of the text.
    bool Next();
    // The current line's words, which stay valid as long as the text.
    const std::vector<std::string_view>& Words() const { return words; }
    // The current line, counted from 1; at the end, how many lines the text has.
    int Number() const { return number; }
    // "line N of WHAT " followed by `complaint`.
    std::string Error(const std::string& complaint) const;
    const std::string& What() const { return what; }

private:
    std::string_view rest;
    std::string what;
    std::vector<std::string_view> words;
    int number = 0;
};

// Reads the whole file at `path` into `text`; false with `error` ("cannot read WHAT", "WHAT is
// a folder, not a file") when it cannot.
bool ReadTextFile(const std::string& path, const std::string& what, std::string& text,
                  std::string& error);

// A whole word as a decimal integer; false when it is empty, not a number or out of range.
template <class T>
bool ReadInteger(std::string_view word, T& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return !word.empty() && ec == std::errc() && end == word.data() + word.size();
}

}  // namespace engine
