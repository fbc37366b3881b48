#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {
class InputSource;
}

namespace Quoriel::Application::Boot::Runway {

// The play-test track: a straight run of gates of both kinds, two obstacles at different
// heights, toppings, decor, dirt and the finish, rebuilt at every level reset.
struct Options {
    bool enabled = false;
    // Frames during which the finger is held, each range [first, last], counted from the
    // start of each run (the frame the game state is entered is 0).
    std::vector<std::pair<long, long>> holds;
};

// "FIRST-LAST" into a hold range; false when the text is not one.
bool ParseHold(const std::string& text, std::pair<long, long>& range);
// An input script: one "hold FIRST LAST" per line, "#" comments and blank lines ignored. An
// unreadable file or a bad line is an error naming the file and the line.
bool ReadInputScript(const std::string& path, Options& options, std::string& error);

// Adds the runway's start-up hooks (its stand-in game flow when no other exists) and its event
// handlers. Call after the game's own hooks, before the start-up phases run.
void Install(const Options& options);
// Adds the stand-in game flow (menu, game, finish) for when the game's own is not there: the
// player binds its game-start handler to the flow's game state. Call after the game's own hooks.
void InstallFallbackFlow();
// The input the runs use: `inner` (the window, or none) plus the scripted holds.
engine::InputSource& Input(engine::InputSource* inner);
// What the run printed about the player, for the closing line.
std::string Summary();

}  // namespace Quoriel::Application::Boot::Runway
