#pragma once

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "entities/node.h"

namespace Quoriel::Application::Entities {

class ResourceTrigger;
class FinishLineTrigger;

// What the gameplay reads from the level in play: its root (set by whoever builds the level),
// and its started, finished and succeeded flags (answered by the levels manager once it hooks
// them; false until then).
class CurrentLevel {
public:
    static void SetRoot(Quoriel::Entities::Node* root) {
        levelRoot = root;
        finishLine = nullptr;
        finishLineSearched = false;
    }
    static Quoriel::Entities::Node* GetRoot() { return levelRoot.Get(); }

    // A random positive gate of the level, the first gate in hierarchy order left out; none
    // when the level has no such gate. Formerly GetRandomRecourceTrigger.
    static ResourceTrigger* GetRandomResourceTrigger();
    static ResourceTrigger* GetRandomResourceTrigger(Quoriel::Entities::Node& root);
    // The world position of the level's finish-line trigger; false when there is none.
    static bool GetFinishLinePosition(glm::vec3& position);

    static bool IsStarted() { return isStarted ? isStarted() : false; }
    static bool IsFinished() { return isFinished ? isFinished() : false; }
    static bool IsSucceed() { return isSucceed ? isSucceed() : false; }

    static inline bool (*isStarted)() = nullptr;
    static inline bool (*isFinished)() = nullptr;
    static inline bool (*isSucceed)() = nullptr;

private:
    static inline engine::Weak<Quoriel::Entities::Node> levelRoot{};
    // Found once per level: the runner's progress asks for it every frame, and the search walks
    // the whole level.
    static inline engine::Weak<FinishLineTrigger> finishLine{};
    static inline bool finishLineSearched = false;  // a level without one is not searched again
};

}  // namespace Quoriel::Application::Entities
