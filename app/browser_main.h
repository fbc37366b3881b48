#pragma once

#include <memory>

#include "engine/app/sdl_window.h"
#include "game/autopilot/autopilot.h"

namespace FlossRun {

// The game in a browser page, once the window is open: the page's read-only status, saves
// written on to the browser's storage, sound started by the first tap; then the page's animation
// frames drive the game. In the browser this does not return. `bootProgress` is the boot's last
// reported progress, read whenever the page asks. `autopilot`, when set, plays for the player
// over the window's input.
int PlayInBrowser(std::unique_ptr<engine::SdlWindow> window, const float& bootProgress,
                  Quoriel::Application::Autopilot::Pilot* autopilot);

}  // namespace FlossRun
