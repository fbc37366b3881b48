#pragma once

#include "appframe/item_data.h"
#include "entities/hook.h"

namespace Quoriel {

// Forwards the level, stage and item events of the bus to the analytics callbacks a publisher
// adapter adds.
class Analytics {
public:
    static inline Hook<void(int level)> levelStarted{};
    static inline Hook<void(int level)> levelFinished{};
    static inline Hook<void(int level, int score)> levelSucceed{};
    static inline Hook<void(int level, int score)> levelFailed{};
    static inline Hook<void(int level, int stage)> stageStarted{};
    static inline Hook<void(int level, int stage)> stageFinished{};
    static inline Hook<void(int level, int stage)> stageSucceed{};
    static inline Hook<void(int level, int stage)> stageFailed{};
    static inline Hook<void(const ItemData& item)> itemUnlocked{};
    static inline Hook<void(const ItemData& item)> itemRejected{};

    static void Initialize();  // runs once: one handler on each of the ten events

private:
    static inline bool initialized_ = false;
};

}  // namespace Quoriel
