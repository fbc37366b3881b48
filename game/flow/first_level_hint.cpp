/*
 * Decides anew each late frame which of two hints the first level shows. The level's gates are
 * read once per level root into spans along z, and the runner's z is then compared with them. Both
 * hints start each frame as hidden, so a dead runner, another level or a missing root hides them
 * without further code. What the player has learnt is kept in storage and read back each frame,
 * which is how a stored step ends its hint.
 */
#include "game/flow/first_level_hint.h"

#include "engine/core/scratch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "framework/managers/storage_manager.h"
#include "game/entities/control.h"
#include "game/entities/current_level.h"
#include "game/entities/interactables.h"
#include "game/entities/player.h"
#include "game/managers/characters_manager.h"
#include "game/managers/levels_manager.h"

namespace Quoriel::Application::Panels {

using Quoriel::Managers::StorageManager;

void FirstLevelHint::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "holdHint", holdHint);
    engine::Field(v, "releaseHint", releaseHint);
    engine::Field(v, "hand", hand);
    engine::Field(v, "leadDistance", leadDistance, {0, 100});
}

bool FirstLevelHint::IsHoldShown() const {
    const Quoriel::Entities::Node* hint = holdHint.Get();
    return hint != nullptr && hint->IsActive();
}

bool FirstLevelHint::IsReleaseShown() const {
    const Quoriel::Entities::Node* hint = releaseHint.Get();
    return hint != nullptr && hint->IsActive();
}

void FirstLevelHint::OnObjectCreated() {
    goodGates_.reserve(64);
}

// Hides both first, then decides at once, so the hints are right without waiting for the next late
// frame.
void FirstLevelHint::OnEnabled() {
    Show(holdHint, false);
    Show(releaseHint, false);
    OnLateFrame();
}

// Saved straight away, so the step stays learnt even if the game is closed in the middle of the
// level.
void FirstLevelHint::Store(const char* key) {
    StorageManager::SetInt(key, 1);
    StorageManager::Save();
}

void FirstLevelHint::Show(engine::Weak<Quoriel::Entities::Node>& hint, bool shown) {
    // Touches the object only when its state differs, as this runs every frame.
    if (Quoriel::Entities::Node* node = hint.Get(); node != nullptr && node->IsActive() != shown) {
        node->Owner().SetActive(shown);
    }
}

// Keeps every good gate but only the nearest bad one, by lowest zMin, so the order in which gates
// are found does not matter: bad gates starting at 40 and 25 leave 25. Gates without a collider
// have no span and are skipped.
void FirstLevelHint::ReadLevel(Quoriel::Entities::Node& root) {
    goodGates_.clear();
    hasBadGate_ = false;
    // The engine's scratch list keeps its room, so a level's read allocates nothing once grown.
    const engine::Scratch<std::vector<Entities::ResourceTrigger*>> scratch;
    std::vector<Entities::ResourceTrigger*>& found = *scratch;
    found.clear();
    root.Owner().GetComponentsInChildren(found, false);
    for (Entities::ResourceTrigger* gate : found) {
        engine::Collider* collider = gate->GetCollider();
        if (collider == nullptr) {
            continue;
        }
        const engine::Bounds b = collider->WorldBounds();
        const Span span{b.Min().z, b.Max().z};
        if (gate->impactType == Entities::Impact::Positive) {
            goodGates_.push_back(span);
        } else if (!hasBadGate_ || span.zMin < firstBadGate_.zMin) {
            hasBadGate_ = true;
            firstBadGate_ = span;
        }
    }
    found.clear();  // no scene pointers kept past the read
    // Held weakly, so once the level is destroyed this no longer matches and the next level is
    // read.
    readRoot_ = &root;
}

void FirstLevelHint::OnLateFrame() {
    bool hold = false;
    bool release = false;
    Entities::Player* player = Managers::CharactersManager::GetPlayer();
    Quoriel::Entities::Node* root = Entities::CurrentLevel::GetRoot();
    const bool holdDone = StorageManager::GetInt(holdStorageKey, 0) != 0;
    const bool releaseDone = StorageManager::GetInt(releaseStorageKey, 0) != 0;
    if (Managers::LevelsManager::GetCurrentLevelIndex() == 1 && player != nullptr &&
        root != nullptr && player->IsAlive() && (!holdDone || !releaseDone)) {
        if (readRoot_.Get() != root) {
            ReadLevel(*root);
        }
        const float z = player->Owner().GetTransform().Position().z;
        if (!holdDone) {
            for (const Span& gate : goodGates_) {
                // A gate counts from leadDistance before it to its far side: with zMin 20, zMax 21
                // and a lead of 9, from 11 to 21.
                if (z > gate.zMax || z < gate.zMin - leadDistance) {
                    continue;
                }
                // Held inside a good gate: learnt.
                if (Entities::Control::isPointerDown && z >= gate.zMin) {
                    Store(holdStorageKey);
                } else {
                    hold = true;
                }
                break;
            }
        }
        // Comes after the hold check so that it can overrule it where a good gate and the bad one
        // are both near.
        if (!releaseDone && hasBadGate_) {
            if (z > firstBadGate_.zMax) {
                Store(releaseStorageKey);  // past it, one way or the other
            } else if (z >= firstBadGate_.zMin - leadDistance) {
                release = true;
                hold = false;  // the one thing to do now is to let go
            }
        }
    }
    Show(holdHint, hold);
    Show(releaseHint, release);
    if (hold) {
        // Unscaled time keeps the hand pulsing whatever the game's time scale is.
        pulse_ += engine::Time::UnscaledDeltaTime();
        if (Quoriel::Entities::Node* h = hand.Get()) {
            // Presses twice a second: shrinks as a finger pushing onto the glass.
            const float s = 1.0f - 0.12f * (0.5f + 0.5f * std::sin(pulse_ * 4.0f * 3.14159265f));
            h->Owner().GetTransform().SetLocalScale({s, s, 1.0f});
        }
    } else {
        // Each new showing starts the pulse from the same point.
        pulse_ = 0.0f;
    }
}

}  // namespace Quoriel::Application::Panels
