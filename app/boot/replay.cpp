#include "app/boot/replay.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "appframe/events.h"
#include "appframe/exception.h"
#include "engine/app/application.h"
#include "engine/core/time.h"
#include "engine/render/screen.h"
#include "framework/device/device.h"
#include "game/managers/levels_manager.h"

namespace Quoriel::Application::Boot::Replay {

namespace {

constexpr std::string_view kMagic = "flossrun-replay";

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

[[noreturn]] void Fail(const std::string& path, int line, const std::string& what) {
    throw Exception("line " + std::to_string(line) + " of the replay '" + path + "' " + what);
}

long Now() {
    return static_cast<long>(engine::Time::FrameCount());
}

glm::vec2 Centre() {
    return {engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f};
}

}  // namespace

std::string Format(const Recording& r) {
    std::string text = "# flossrun replay: frames count from the first reset, each 1/60 s\n";
    text += std::string(kMagic) + " " + std::to_string(Recording::version) + "\n";
    text += "seed " + std::to_string(r.seed) + "\n";
    text += "level " + std::to_string(r.level) + "\n";
    text += "build " + r.build + "\n";
    for (const auto& [first, last] : r.holds) {
        text += "hold " + std::to_string(first) + " " + std::to_string(last) + "\n";
    }
    text += "end " + std::to_string(r.end) + "\n";
    return text;
}

Recording Parse(std::string_view text, const std::string& path) {
    Recording r;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    bool versioned = false, seeded = false, levelled = false, built = false, ended = false;
    long lastHold = -1;
    while (std::getline(lines, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) {
            line.resize(hash);
        }
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            w.push_back(std::move(word));
        }
        if (w.empty()) {
            continue;
        }
        if (ended) {
            Fail(path, number, "comes after its 'end' line");
        }
        const std::string& key = w[0];
        if (!versioned) {
            int version = 0;
            if (key != kMagic || w.size() != 2 || !ParseNumber(w[1], version)) {
                Fail(path, number, "is not \"" + std::string(kMagic) + " VERSION\": not a replay");
            }
            if (version != Recording::version) {
                Fail(path, number,
                     "is of version " + w[1] + "; this build reads version " +
                         std::to_string(Recording::version));
            }
            versioned = true;
        } else if (key == "seed") {
            if (seeded || w.size() != 2 || !ParseNumber(w[1], r.seed)) {
                Fail(path, number, "is not one \"seed S\" with a whole number S >= 0");
            }
            seeded = true;
        } else if (key == "level") {
            if (levelled || w.size() != 2 || !ParseNumber(w[1], r.level)) {
                Fail(path, number, "is not one \"level N\" with a whole number N");
            }
            levelled = true;
        } else if (key == "build") {
            if (built || w.size() < 2) {
                Fail(path, number, "is not one \"build ID COMMIT\" (or \"build none\")");
            }
            r.build = w[1];
            for (size_t i = 2; i < w.size(); ++i) {
                r.build += " " + w[i];
            }
            built = true;
        } else if (key == "hold") {
            long first = 0, last = 0;
            if (w.size() != 3 || !ParseNumber(w[1], first) || !ParseNumber(w[2], last) ||
                first < 1 || last < first || first < lastHold) {
                Fail(path, number,
                     "is not \"hold FIRST LAST\" with 1 <= FIRST <= LAST, after the hold before "
                     "it");
            }
            r.holds.emplace_back(first, last);
            lastHold = last;
        } else if (key == "end") {
            if (w.size() != 2 || !ParseNumber(w[1], r.end) || r.end < std::max(lastHold, 0L)) {
                Fail(path, number, "is not \"end FRAME\" at or after the last hold");
            }
            ended = true;
        } else {
            Fail(path, number, "has the unknown word '" + key + "'");
        }
    }
    if (!versioned) {
        throw Exception("the replay '" + path + "' is empty: not a replay");
    }
    if (!seeded || !levelled || !built) {
        throw Exception("the replay '" + path + "' lacks its " +
                        (!seeded     ? "seed"
                         : !levelled ? "level"
                                     : "build") +
                        " line");
    }
    if (!ended) {
        throw Exception("the replay '" + path + "' ends after line " + std::to_string(number) +
                        " without its 'end' line: it is cut short");
    }
    return r;
}

Recording Read(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw Exception("the replay '" + path + "' is a folder, not a file");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw Exception("cannot read the replay '" + path + "'");
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        throw Exception("cannot read the replay '" + path + "'");
    }
    return Parse(text.str(), path);
}

bool Write(const std::string& path, const Recording& recording, std::string& error) {
    // A file cut short by a full disk must not stand where a whole one was.
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << Format(recording);
        file.flush();
        if (!file) {
            error = "the replay '" + path + "' cannot be written";
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = "the replay '" + path + "' cannot be written (" + ec.message() + ")";
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

std::string CurrentBuild() {
    const auto& info = Build::info();
    if (!info) {
        return "none";
    }
    return std::to_string(info->id) + " " + (info->commit.empty() ? "unknown" : info->commit);
}

// Tape ------------------------------------------------------------------------------------------

Tape::Tape(uint64_t seed, engine::InputSource* inner)
    : inner(inner), reset(Events::PostReset.Connect({this, &Tape::OnFirstReset})) {
    recording.seed = seed;
}

void Tape::OnFirstReset() {
    if (start >= 0) {
        return;
    }
    start = Now();
    recording.level = Managers::LevelsManager::GetCurrentLevelIndex();
    recording.build = CurrentBuild();
}

void Tape::Poll(long frame, std::vector<engine::InputEvent>& out) {
    const size_t before = out.size();
    if (inner != nullptr) {
        inner->Poll(frame, out);
    }
    if (start < 0) {
        return;
    }
    const long at = frame - start;
    for (size_t i = before; i < out.size(); ++i) {
        const engine::InputEvent& e = out[i];
        if (e.kind == engine::InputEvent::Kind::PointerDown && down < 0) {
            down = at;
            finger = e.touchId;
        } else if (e.kind == engine::InputEvent::Kind::PointerUp && down >= 0 &&
                   e.touchId == finger) {
            recording.holds.emplace_back(down, at);
            down = -1;
        }
    }
    recording.end = at;
}

Recording Tape::Finish() const {
    Recording r = recording;
    if (down >= 0) {
        r.holds.emplace_back(down, r.end);
    }
    return r;
}

// Player ----------------------------------------------------------------------------------------

Player::Player(std::string path, Recording recording)
    : path(std::move(path)),
      recording(std::move(recording)),
      reset(Events::PostReset.Connect({this, &Player::OnFirstReset})) {}

void Player::OnFirstReset() {
    if (start >= 0 || refusal) {
        return;
    }
    const std::string build = CurrentBuild();
    const int32_t level = Managers::LevelsManager::GetCurrentLevelIndex();
    if (recording.build != build) {
        refusal = "the replay '" + path + "' was recorded by build " + recording.build +
                  "; this is build " + build;
    } else if (recording.level != level) {
        refusal = "the replay '" + path + "' starts at level " + std::to_string(recording.level) +
                  "; this game starts at level " + std::to_string(level) +
                  " (replay it with a data folder at that level)";
    }
    if (refusal) {
        engine::Application::Quit();
        return;
    }
    start = Now();
    // The screen's size is known by now; the recorded finger pressed where the pilot does.
    for (const auto& [first, last] : recording.holds) {
        script.Press(first, Centre());
        script.Release(last, Centre());
    }
}

void Player::Poll(long frame, std::vector<engine::InputEvent>& out) {
    if (start < 0) {
        return;
    }
    const long at = frame - start;
    script.Poll(at, out);
    if (at >= recording.end) {
        engine::Application::Quit();
    }
}

}  // namespace Quoriel::Application::Boot::Replay
