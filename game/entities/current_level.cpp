/*
 * Answers two questions about the level under levelRoot: which positive gate to pick at random and
 * where the finish line is. Gates are gathered afresh on each call, while the finish line is
 * looked up once and kept until SetRoot clears it. With no root set, the lookups return null or
 * false.
 */
#include "game/entities/current_level.h"

#include <vector>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scratch.h"
#include "game/entities/interactables.h"

namespace Quoriel::Application::Entities {

ResourceTrigger* CurrentLevel::GetRandomResourceTrigger() {
    Quoriel::Entities::Node* root = levelRoot.Get();
    return root != nullptr ? GetRandomResourceTrigger(*root) : nullptr;
}

ResourceTrigger* CurrentLevel::GetRandomResourceTrigger(Quoriel::Entities::Node& root) {
    // Kept with their room for the next level's start roll.
    struct Lists {
        std::vector<ResourceTrigger*> gates;
        std::vector<ResourceTrigger*> positive;
    };
    const engine::Scratch<Lists, CurrentLevel> lists;
    std::vector<ResourceTrigger*>& gates = lists->gates;
    std::vector<ResourceTrigger*>& positive = lists->positive;
    gates.clear();
    positive.clear();
    root.Owner().GetComponentsInChildren(gates);
    // Starts at 1 to leave out the first gate whatever its impact: positive, negative, positive
    // leaves only the third to choose from, and a lone gate leaves none.
    for (size_t i = 1; i < gates.size(); ++i) {
        if (gates[i]->impactType == Impact::Positive) {
            positive.push_back(gates[i]);
        }
    }
    if (positive.empty()) {
        return nullptr;
    }
    return positive[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int>(positive.size())))];
}

bool CurrentLevel::GetFinishLinePosition(glm::vec3& position) {
    Quoriel::Entities::Node* root = levelRoot.Get();
    if (root == nullptr) {
        return false;
    }
    FinishLineTrigger* line = finishLine.Get();
    if (line == nullptr && !finishLineSearched) {
        line = root->Owner().GetComponentInChildren<FinishLineTrigger>(true);
        finishLine = line;
        // Set even when the search found nothing, so only SetRoot allows another search.
        finishLineSearched = true;
    }
    if (line == nullptr) {
        return false;
    }
    position = line->GetPosition();
    return true;
}

}  // namespace Quoriel::Application::Entities
