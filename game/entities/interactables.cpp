/*
 * Gives track elements their reaction to a character and scatters toppings in level templates. An
 * element looks up its collider once, when created, and both kinds of physics contact end in
 * OnInteraction, which does nothing here. The reactions that do something come through
 * OnInteractionWithCharacter: they switch the collider off first and act second, so a used element
 * takes no new contacts. ToppingSpawner stands apart from this: it clears its old toppings, then
 * places new ones by random tries, testing each spot against the toppings already below it.
 */
#include "game/entities/interactables.h"

#include <glm/geometric.hpp>

#include "engine/assets/template_asset.h"
#include "engine/core/instantiate.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/entities/candy.h"
#include "game/entities/character.h"
#include "game/events.h"

namespace Quoriel::Application::Entities {

void Interactable::OnObjectCreated() {
    Element::OnObjectCreated();
    collider = Owner().GetComponent<engine::Collider>();
}

void Interactable::OnInteractionWithCharacter(Character&) {}

void Interactable::OnInteraction(engine::Collider&) {}

void Interactable::OnCollisionEntered(const engine::Collision& collision) {
    if (collision.collider != nullptr) {
        OnInteraction(*collision.collider);
    }
}

void Interactable::OnTriggerEntered(engine::Collider& other) {
    OnInteraction(other);
}

// Uses the collider found at creation; without one the call changes nothing.
void Interactable::SetInteractivityEnabled(bool state) {
    if (engine::Collider* own = collider.Get()) {
        own->SetEnabled(state);
    }
}

void DirtEffectTrigger::OnInteractionWithCharacter(Character&) {
    SetInteractivityEnabled(false);
    StopAllEffects();
}

void DirtEffectTrigger::StopAllEffects() {
    // Runs in the frame the runner touches the trigger: the list keeps its capacity from one
    // trigger to the next, and holds nothing once the call is over.
    static std::vector<engine::ParticleSystem*> systems;
    Owner().GetComponentsInChildren(systems);
    for (engine::ParticleSystem* system : systems) {
        system->Stop(false);
    }
    systems.clear();
}

// The collider goes off before the topping joins the candy, so it is not touched again while it
// rides there. The event is sent even when the character has no candy.
void ToppingTrigger::OnInteractionWithCharacter(Character& character) {
    SetInteractivityEnabled(false);
    if (CandyPart* candy = character.GetCandy()) {
        candy->StickOnSurface(*this);
    }
    Events::ToppingStuck.Call();
}

// Looked up on first use and then kept; while none is found, each call looks again.
engine::Collider* ToppingSpawner::GetCollider() {
    if (!collider) {
        collider = Owner().GetComponent<engine::Collider>();
    }
    return collider.Get();
}

void ToppingSpawner::ClearItems() {
    std::vector<ToppingTrigger*> items;
    Owner().GetComponentsInChildren(items);
    for (ToppingTrigger* item : items) {
        // Destroyed at once, so the spacing test in CreateItems does not measure against the old
        // toppings.
        engine::DestroyImmediate(item->Owner());
    }
}

// Places at most maxItemsCount toppings. An item that finds no free spot is dropped, so a crowded
// area ends up with fewer.
void ToppingSpawner::CreateItems() {
    ClearItems();
    engine::Collider* area = GetCollider();
    if (area == nullptr || references.empty()) {
        return;
    }
    std::vector<ToppingTrigger*> placed;
    for (int item = 0; item < maxItemsCount; ++item) {
        const engine::Bounds bounds = area->WorldBounds();
        const glm::vec3 size = bounds.Size();
        const glm::vec3 half = bounds.extents;
        bool accepted = false;
        glm::vec3 candidate{0.0f};
        // The bound is inclusive: with maxAttemptsCount at 200 an item gets up to 201 tries.
        for (int attempt = 0; attempt <= maxAttemptsCount && !accepted; ++attempt) {
            // Centres the spot on the spawner: with a size of 4 and a half of 2, a random 0.25
            // gives 0.25 * 4 - 2 = -1.
            candidate = {engine::Random::Value() * size.x - half.x, 0.0f,
                         engine::Random::Value() * size.z - half.z};
            // Read again for each try, so toppings placed earlier in this same call count too.
            placed.clear();
            Owner().GetComponentsInChildren(placed);
            accepted = true;
            for (ToppingTrigger* other : placed) {
                if (glm::distance(other->GetLocalPosition(), candidate) < itemsIndent) {
                    accepted = false;
                    break;
                }
            }
        }
        if (!accepted) {
            continue;
        }
        engine::TemplateAsset* reference = references[static_cast<size_t>(
            engine::Random::Range(0, static_cast<int>(references.size())))];
        // An empty entry uses up this item's turn; no other template is picked for it.
        if (reference == nullptr || reference->Root() == nullptr) {
            continue;
        }
        engine::SceneObject& copy = engine::Instantiate(*reference->Root(), &GetTransform());
        copy.GetTransform().SetLocalPosition(candidate);
        copy.GetTransform().SetLocalEulerAngles({engine::Random::Range(xRot.x, xRot.y),
                                                 engine::Random::Range(yRot.x, yRot.y),
                                                 engine::Random::Range(zRot.x, zRot.y)});
    }
}

void ToppingSpawner::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "maxItemsCount", maxItemsCount);
    engine::Field(v, "itemsIndent", itemsIndent);
    engine::Field(v, "maxAttemptsCount", maxAttemptsCount);
    engine::Field(v, "references", references);
    engine::Field(v, "xRot", xRot);
    engine::Field(v, "yRot", yRot);
    engine::Field(v, "zRot", zRot);
}

}  // namespace Quoriel::Application::Entities
