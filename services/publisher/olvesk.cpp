/*
 * Copies the SDK's template into the scene and, through a separate entry point, turns the
 * analytics level hooks into Pellamor::Sdk calls, with level numbers sent as text.
 */
#include "services/publisher/olvesk.h"

#include <string>

#include "appframe/exception.h"
#include "engine/assets/resources.h"
#include "engine/assets/template_asset.h"
#include "engine/core/instantiate.h"
#include "framework/ads/analytics.h"
#include "services/publisher/pellamor.h"

namespace Quoriel::Dependencies::Olvesk {

void Olvesk::InitializeAfterSceneLoad() {
    InstantiatePrefabs();
}

void Olvesk::InstantiatePrefabs() {
    auto* prefab = engine::Resources::Load<engine::TemplateAsset>(prefabPath);
    // An asset can load and still have no root; the root is dereferenced below, so both cases
    // throw here.
    if (prefab == nullptr || prefab->Root() == nullptr) {
        throw Exception("The object to instantiate is null: <b>" + std::string(prefabPath) +
                        "</b>");
    }
    engine::Instantiate(*prefab->Root());
}

void AnalyticsForwarding::Internal_RuntimeInitialize() {
    Internal::AddDependenciesMethods();
}

void AnalyticsForwarding::Internal::AddDependenciesMethods() {
    Analytics::levelStarted.Add(
        [](int level) { Pellamor::Sdk::GameStarted(std::to_string(level)); });
    Analytics::levelSucceed.Add([](int level, int score) {
        // Winning level 3 with 250 points sends true, 250.0f, "3" and no properties. A float holds
        // every whole score exactly only up to 16777216; larger ones may be rounded.
        Pellamor::Sdk::GameFinished(true, static_cast<float>(score), std::to_string(level),
                                    nullptr);
    });
    Analytics::levelFailed.Add([](int level, int score) {
        Pellamor::Sdk::GameFinished(false, static_cast<float>(score), std::to_string(level),
                                    nullptr);
    });
}

}  // namespace Quoriel::Dependencies::Olvesk
