#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "appframe/connection.h"
#include "appframe/state_handler.h"
#include "engine/core/object.h"
#include "game/settings/level_data.h"

namespace Quoriel::Application::Managers {

// Which level is played, where its data is, whether it has started, finished and been won, and
// which comes next. The number of the next level is stored; past the last authored level the
// levels repeat from the first while the number keeps counting. Turns the player's finish and
// loss into the level events and the global finish state. Static; an object type only so that
// its state handler binds by class like every other.
class LevelsManager : public engine::Object {
    FLOSS_OBJECT(LevelsManager, engine::Object, "Quoriel.Application.Managers.LevelsManager")

public:
    static constexpr std::string_view levelStorageKey = "values.level";
    static constexpr std::string_view levelDataFolder = "LevelData";

    static void Initialize();  // runs once; later calls do nothing

    static int32_t GetCurrentLevelIndex() { return currentLevelIndex; }
    // The number after `level`; the largest number stays itself rather than wrapping negative.
    static int32_t GetNextLevelIndex(int32_t level) {
        return level < std::numeric_limits<int32_t>::max() ? level + 1 : level;
    }
    // The stored number in memory only; nothing writes it to storage.
    static void SetCurrentLevelIndex(int32_t level) { currentSavedLevelIndex = level; }
    static const std::vector<Settings::LevelData*>& GetLevelDatas() { return levelDatas; }
    // The array index of the level in play: its number wrapped into the authored levels.
    static int GetRepeatedLevelIndex();
    // An error when there is no level data. The first time a level is asked for, its template is
    // loaded and checked: one whose run could never end counts as a file that could not be read,
    // and the next level that can end plays in its place.
    static Settings::LevelData* GetCurrentLevelData();
    // Starts reading the template of the level after the one in play, so that its first play
    // mostly builds it.
    static void PrefetchNextLevel();
    // The player's progress along the track, 0 without a player.
    static float GetCurrentLevelProgress();

    static bool IsCurrentLevelStarted() { return isCurrentLevelStarted; }
    static bool IsCurrentLevelFinished() { return isCurrentLevelFinished; }
    static bool IsCurrentLevelSucceed() { return isCurrentLevelSucceed; }
    static bool IsCurrentLevelRestarted() { return currentLevelIndex == previousLevelIndex; }

    static void PerformLevelStart();
    // Ignored once the level has finished.
    static void PerformLevelFinish(bool isSucceed);
    static void PerformLevelSucceed();
    static void PerformLevelFailed();

    static void GlobalStateGameEnter();
    static std::span<const Attributes::StateHandler> StateHandlers();

    static void ResetForTests();

private:
    static void OnPreReset();
    static void OnPlayerFinished() { PerformLevelFinish(true); }
    static void OnPlayerLosed() { PerformLevelFinish(false); }
    // Whether the template of `data` gives a run that can end (said once when not); a template
    // that cannot be loaded at all counts as one, for the level's builder to say.
    static bool CanEnd(Settings::LevelData& data);

    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
    static inline std::vector<Settings::LevelData*> levelDatas{};
    // Which positions of levelDatas have had their template checked.
    static inline std::vector<bool> checked_{};
    // The verdicts of CanEnd, one per level data.
    static inline std::vector<std::pair<const Settings::LevelData*, bool>> canEnd_{};
    static inline int32_t currentSavedLevelIndex = 1;
    static inline int32_t currentLevelIndex = 0;
    static inline int32_t previousLevelIndex = 0;
    static inline bool isCurrentLevelStarted = false;
    static inline bool isCurrentLevelFinished = false;
    static inline bool isCurrentLevelSucceed = false;
};

}  // namespace Quoriel::Application::Managers
