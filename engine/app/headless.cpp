/*
 * Ticks the player loop back to back at one frame time, lending it the input source until return.
 */
#include "engine/app/headless.h"

#include "engine/app/application.h"
#include "engine/app/player_loop.h"
#include "engine/core/time.h"

namespace engine {

long HeadlessRunner::Run(long frames) {
    PlayerLoop::SetInputSource(input_);
    long done = 0;
    while ((frames < 0 || done < frames) && !Application::IsQuitRequested()) {
        PlayerLoop::Tick(frameTime_);
        // Counted before the callback: a run it stops at once returns 1.
        ++done;
        if (afterFrame_ && !afterFrame_(static_cast<long>(Time::FrameCount()))) {
            break;
        }
    }
    PlayerLoop::SetInputSource(nullptr);
    return done;
}

}  // namespace engine
