/*
 * Records the finger's holds of a run, keeps them as text and plays them back. Tape sits between
 * an input source and the game and collects holds; Format and Write turn the result into a file,
 * Read and Parse turn it back, and Player feeds the holds to the game again. Tape and Player both
 * wait for the first PostReset, take that frame as zero and subtract it from each polled frame, so
 * the two agree on frame numbers however long the boot took.
 */
#include "app/boot/replay.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "appframe/events.h"
#include "appframe/exception.h"
#include "engine/app/application.h"
#include "engine/core/line_reader.h"
#include "engine/core/time.h"
#include "engine/render/screen.h"
#include "framework/device/device.h"
#include "game/managers/levels_manager.h"

namespace Quoriel::Application::Boot::Replay {

namespace {

using engine::ReadInteger;

constexpr std::string_view kMagic = "flossrun-replay";

long Now() {
    return static_cast<long>(engine::Time::FrameCount());
}

glm::vec2 Centre() {
    return {engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f};
}

}  // namespace

// The order matters to Parse: the magic line has to be the first that is not a comment, and
// nothing may follow "end".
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
    engine::LineReader lines(text, "the replay '" + path + "'");
    // Throws every time, so the code after each check runs only for a line that passed it.
    const auto fail = [&lines](const std::string& what) { throw Exception(lines.Error(what)); };
    bool versioned = false, seeded = false, levelled = false, built = false, ended = false;
    // The end of the last accepted hold. It starts at -1, hence the max with 0 below: a run
    // without holds may end at frame 0 but not before.
    long lastHold = -1;
    while (lines.Next()) {
        const auto& w = lines.Words();
        if (ended) {
            fail("comes after its 'end' line");
        }
        const std::string_view key = w[0];
        if (!versioned) {
            int version = 0;
            if (key != kMagic || w.size() != 2 || !ReadInteger(w[1], version)) {
                fail("is not \"" + std::string(kMagic) + " VERSION\": not a replay");
            }
            if (version != Recording::version) {
                fail("is of version " + std::string(w[1]) + "; this build reads version " +
                     std::to_string(Recording::version));
            }
            versioned = true;
        } else if (key == "seed") {
            if (seeded || w.size() != 2 || !ReadInteger(w[1], r.seed)) {
                fail("is not one \"seed S\" with a whole number S >= 0");
            }
            seeded = true;
        } else if (key == "level") {
            if (levelled || w.size() != 2 || !ReadInteger(w[1], r.level)) {
                fail("is not one \"level N\" with a whole number N");
            }
            levelled = true;
        } else if (key == "build") {
            if (built || w.size() < 2) {
                fail("is not one \"build ID COMMIT\" (or \"build none\")");
            }
            // The words are joined again by single spaces, which gives the form CurrentBuild
            // makes; Player compares the two strings exactly.
            r.build = w[1];
            for (size_t i = 2; i < w.size(); ++i) {
                r.build += " ";
                r.build += w[i];
            }
            built = true;
        } else if (key == "hold") {
            long first = 0, last = 0;
            // Holds come in order and may touch but not overlap: after "hold 40 45" a hold from 45
            // is accepted and one from 44 is refused. A release and a new press can share a frame.
            if (w.size() != 3 || !ReadInteger(w[1], first) || !ReadInteger(w[2], last) ||
                first < 1 || last < first || first < lastHold) {
                fail(
                    "is not \"hold FIRST LAST\" with 1 <= FIRST <= LAST, after the hold before "
                    "it");
            }
            r.holds.emplace_back(first, last);
            lastHold = last;
        } else if (key == "end") {
            if (w.size() != 2 || !ReadInteger(w[1], r.end) || r.end < std::max(lastHold, 0L)) {
                fail("is not \"end FRAME\" at or after the last hold");
            }
            ended = true;
        } else {
            fail("has the unknown word '" + std::string(key) + "'");
        }
    }
    if (!versioned) {
        throw Exception(lines.What() + " is empty: not a replay");
    }
    // Names the first one lacking, in the order seed, level, build. This comes before the check
    // for "end", so a file cut off after its level line is reported as lacking its build.
    if (!seeded || !levelled || !built) {
        throw Exception(lines.What() + " lacks its " +
                        (!seeded     ? "seed"
                         : !levelled ? "level"
                                     : "build") +
                        " line");
    }
    if (!ended) {
        throw Exception(lines.What() + " ends after line " + std::to_string(lines.Number()) +
                        " without its 'end' line: it is cut short");
    }
    return r;
}

Recording Read(const std::string& path) {
    std::string text, error;
    if (!engine::ReadTextFile(path, "the replay '" + path + "'", text, error)) {
        throw Exception(error);
    }
    return Parse(text, path);
}

bool Write(const std::string& path, const Recording& recording, std::string& error) {
    // A file cut short by a full disk must not stand where a whole one was.
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << Format(recording);
        // Buffered text reaches the disk only here, so a full disk shows in the stream's state
        // before the check. The block then closes the file, as some platforms refuse to rename an
        // open one.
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
        // The message is already built by now, since this call overwrites ec.
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

// Tape stores this string and Player compares it, so both must get it here. An empty commit
// becomes "unknown", which keeps the form of two words.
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
    // Later resets belong to the same run; taking them would move frame zero and the starting
    // level.
    if (start >= 0) {
        return;
    }
    start = Now();
    recording.level = Managers::LevelsManager::GetCurrentLevelIndex();
    recording.build = CurrentBuild();
}

void Tape::Poll(long frame, std::vector<engine::InputEvent>& out) {
    // Events already in `out` are not the inner source's, so the recording looks only at those
    // from this index on.
    const size_t before = out.size();
    if (inner != nullptr) {
        inner->Poll(frame, out);
    }
    if (start < 0) {
        return;
    }
    // With the first reset in frame 120, a press in frame 160 and a release in 161 become the hold
    // 40 41.
    const long at = frame - start;
    for (size_t i = before; i < out.size(); ++i) {
        const engine::InputEvent& e = out[i];
        // Only the first finger down counts. Until that same finger lifts, presses and releases of
        // others pass through unrecorded.
        if (e.kind == engine::InputEvent::Kind::PointerDown && down < 0) {
            down = at;
            finger = e.touchId;
        } else if (e.kind == engine::InputEvent::Kind::PointerUp && down >= 0 &&
                   e.touchId == finger) {
            recording.holds.emplace_back(down, at);
            down = -1;
        }
    }
    // Moves on with every poll after the reset, with or without input, so idle time at the end of
    // a run is kept.
    recording.end = at;
}

// Closes an open hold in a copy only, so the tape can go on recording afterwards.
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
        // start stays -1 on this path, which keeps Poll silent for the frames that still run
        // before the application ends.
        engine::Application::Quit();
        return;
    }
    start = Now();
    // The screen's size is known by now; the recorded finger pressed where the pilot does.
    for (const auto& [first, last] : recording.holds) {
        // Script frames are the recording's own, counted from the reset; Poll asks with `at`, not
        // with the engine's frame.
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
    // Checked after the script was polled, so a release in the very last frame is still delivered.
    if (at >= recording.end) {
        engine::Application::Quit();
    }
}

}  // namespace Quoriel::Application::Boot::Replay
