#pragma once

namespace FlossRun {

// Adds every start-up hook of the game, in order, for each of the three phases.
void RegisterStartupHooks();

}  // namespace FlossRun
