/*
 * Cuts a text into words without copying it: the words are views into the text given to the
 * constructor. Each call to Next takes lines off the front of what remains and replaces the
 * previous words. Loading a file into a string is a separate step that needs no reader.
 */
#include "engine/core/line_reader.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// Carriage return counts as space, so a line ending in "\r\n" leaves none on its last word.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

LineReader::LineReader(std::string_view text, std::string what)
    : rest(text), what(std::move(what)) {}

bool LineReader::Next() {
    words.clear();
    while (!rest.empty()) {
        const size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        // Blank and comment lines count too, so the number in Error matches the file.
        ++number;
        // The cut may fall inside a word: "a#b" yields "a". Without a "#", find gives npos and the
        // line stays whole.
        line = line.substr(0, line.find('#'));
        for (size_t i = 0; i < line.size();) {
            while (i < line.size() && IsSpace(line[i])) {
                ++i;
            }
            const size_t start = i;
            while (i < line.size() && !IsSpace(line[i])) {
                ++i;
            }
            if (i > start) {
                words.push_back(line.substr(start, i - start));
            }
        }
        if (!words.empty()) {
            return true;
        }
    }
    return false;
}

std::string LineReader::Error(const std::string& complaint) const {
    return "line " + std::to_string(number) + " of " + what + " " + complaint;
}

bool ReadTextFile(const std::string& path, const std::string& what, std::string& text,
                  std::string& error) {
    // A folder opens as a stream that reads nothing: it would pass as an empty text.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = what + " is a folder, not a file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + what;
        return false;
    }
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) {
        error = "cannot read " + what;
        return false;
    }
    text = std::move(content).str();
    return true;
}

}  // namespace engine
