#pragma once

#include <cstdint>

#include "engine/tween/ease.h"

namespace engine {

// How a tween or sequence repeats once a loop ends.
enum class LoopType : uint8_t {
    Restart,      // jump back to the start and play again
    Yoyo,         // play backwards, then forwards, and so on
    Incremental,  // carry on from the end: each loop adds the change once more
};

// Which of the player loop's update calls advances a tween.
enum class UpdateType : uint8_t {
    Normal,  // the per-frame update, after the frame hooks
    Late,    // the late-frame update
    Fixed,   // the physics step
    Manual,  // only when code calls Tweens::Update(UpdateType::Manual, ...)
};

// How much the library says about itself.
enum class LogBehaviour : uint8_t {
    ErrorsOnly,  // failures only
    Default,     // failures and warnings about misuse (ignored calls, grown capacity)
    Verbose,     // everything above plus informational notes
};

// Library-wide switches, applied by Tweens::Init.
struct TweensSettings {
    // A dead tween keeps its callables and step storage until its slot is taken again, which
    // spares the deallocation on kill; off releases them when the tween dies, so whatever the
    // callables captured goes at once. Handles are generation-checked either way.
    bool recycle = false;
    // A tween whose setter or callback throws is killed and the update carries on; off, the
    // tween is killed and the exception leaves Update.
    bool safeMode = false;
    LogBehaviour logBehaviour = LogBehaviour::ErrorsOnly;
    // Slots reserved up front; more are added (and logged) if code ever needs them.
    int tweenCapacity = 500;
    int sequenceCapacity = 100;
    Ease defaultEase = Ease::OutQuad;
    LoopType defaultLoopType = LoopType::Restart;
    UpdateType defaultUpdateType = UpdateType::Normal;
    bool defaultIgnoreTimeScale = false;
    bool defaultAutoKill = true;
};

}  // namespace engine
