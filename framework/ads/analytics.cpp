/*
 * Subscribes once to the level, stage and item events and hands each one's arguments unchanged to
 * the matching static hook.
 */
#include "framework/ads/analytics.h"

#include "appframe/events.h"

namespace Quoriel {

void Analytics::Initialize() {
    if (initialized_) {
        return;
    }
    initialized_ = true;
    // The handlers capture nothing and reach the hook when the event fires, so an adapter may be
    // added after Initialize.
    Events::LevelStarted += [](int level) { levelStarted.Call(level); };
    Events::LevelFinished += [](int level) { levelFinished.Call(level); };
    Events::LevelSucceed += [](int level, int score) { levelSucceed.Call(level, score); };
    Events::LevelFailed += [](int level, int score) { levelFailed.Call(level, score); };
    // The second number is a stage here, but a score in LevelSucceed and LevelFailed.
    Events::StageStarted += [](int level, int stage) { stageStarted.Call(level, stage); };
    Events::StageFinished += [](int level, int stage) { stageFinished.Call(level, stage); };
    Events::StageSucceed += [](int level, int stage) { stageSucceed.Call(level, stage); };
    Events::StageFailed += [](int level, int stage) { stageFailed.Call(level, stage); };
    Events::ItemUnlocked += [](const ItemData& item) { itemUnlocked.Call(item); };
    Events::ItemRejected += [](const ItemData& item) { itemRejected.Call(item); };
}

}  // namespace Quoriel
