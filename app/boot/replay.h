#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "appframe/connection.h"
#include "engine/input/input.h"

namespace Quoriel::Application::Boot::Replay {

// A recorded run: what it started from and the finger's holds. Frames count from the game's
// first reset (the frame PostReset is first raised is 0), so a boot that takes longer (a slow
// store, another platform) does not shift the run. Every frame lasts the fixed step.
struct Recording {
    static constexpr int version = 1;
    uint64_t seed = 1;
    int32_t level = 0;  // the level the run started at
    std::string build;  // the build that played it: "ID COMMIT", or "none"
    // Each hold: the finger goes down in frame `first` and up in frame `last` (>= first).
    std::vector<std::pair<long, long>> holds;
    long end = 0;  // the run's last frame

    bool operator==(const Recording&) const = default;
};

// The text of a recording:
//   flossrun-replay 1
//   seed 1
//   level 1
//   build 0 4f3a...
//   hold 40 41
//   end 2400
// "#" starts a comment; blank lines are ignored.
std::string Format(const Recording& recording);
// Reads the text of `path`; a Quoriel::Exception naming the file and the line when it is not a
// whole recording.
Recording Parse(std::string_view text, const std::string& path);
// Reads the file; the same error, or one saying why it cannot be read.
Recording Read(const std::string& path);
// Writes the file whole (through a temporary beside it); false with `error` when it cannot.
bool Write(const std::string& path, const Recording& recording, std::string& error);

// The build this program is, as a recording names it.
std::string CurrentBuild();

// Records the primary finger's presses and releases that pass through from `inner`. Input before
// the game's first reset is passed on but not recorded.
class Tape final : public engine::InputSource {
public:
    Tape(uint64_t seed, engine::InputSource* inner);
    void Poll(long frame, std::vector<engine::InputEvent>& out) override;
    void SetInner(engine::InputSource* source) { inner = source; }
    // Whether the game has reset: before it there is nothing to keep.
    bool Started() const { return start >= 0; }
    // The recording up to now (a hold still down ends now).
    Recording Finish() const;

private:
    void OnFirstReset();

    Recording recording;
    engine::InputSource* inner;
    long start = -1;  // the frame of the first reset; -1 before it
    long down = -1;   // the frame the finger went down; -1 while it is up
    int finger = 0;
    Connection reset;
};

// Plays a recording's holds back at the middle of the screen. At the game's first reset it
// checks that the recording is of this build and of the level the game starts at; when it is
// not, `refusal` says why, nothing is played and the application quits. After the recording's
// last frame it quits too.
class Player final : public engine::InputSource {
public:
    Player(std::string path, Recording recording);
    void Poll(long frame, std::vector<engine::InputEvent>& out) override;
    const std::optional<std::string>& Refusal() const { return refusal; }

private:
    void OnFirstReset();

    std::string path;
    Recording recording;
    engine::ScriptedInput script;
    long start = -1;
    std::optional<std::string> refusal;
    Connection reset;
};

}  // namespace Quoriel::Application::Boot::Replay
