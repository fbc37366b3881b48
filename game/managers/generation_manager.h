#pragma once

#include <string>

#include "appframe/connection.h"
#include "engine/assets/template_asset.h"
#include "engine/core/object.h"
#include "game/entities/generation.h"

namespace Quoriel::Application::Managers {

// Builds the current level from its template after every reset and drops it before the next.
class GenerationManager {
public:
    static void Initialize();  // runs once; later calls do nothing
    static Generation::Level* GetLevel() { return level.Get(); }
    // Off when another track replaces the levels (the test track).
    static inline bool enabled = true;
    static void ResetForTests();

    // Why a run of the level built from `prefab` could never end (no finish line to reach, no
    // girl's hand to judge the candy), as a message naming the template; empty when it can.
    static std::string UnendingLevel(const engine::TemplateAsset& prefab);

private:
    static void OnPreReset();
    static void CreateLevel();

    static inline bool initialized_ = false;
    static inline StaticConnections connections_;
    static inline engine::Weak<Generation::Level> level{};
};

}  // namespace Quoriel::Application::Managers
