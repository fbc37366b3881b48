#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/fields.h"
#include "engine/core/pooled_memory.h"
#include "engine/physics/collider.h"
#include "engine/render/texture.h"
#include "game/entities/element.h"

namespace engine {
class TemplateAsset;
}  // namespace engine

namespace Quoriel::Application::Entities {

class Character;

// Everything on the track the runner can touch. Elements are passive: the character resolves the
// element behind a collider and dispatches by kind.
class Interactable : public Element {
    FLOSS_OBJECT(Interactable, Element, "Quoriel.Application.Entities.Interactable")

public:
    void OnObjectCreated() override;
    // The element's own reaction to a character; empty unless a kind has one.
    virtual void OnInteractionWithCharacter(Character& character);
    // A contact the element received itself; no element of this game acts on it.
    virtual void OnInteraction(engine::Collider& collider);
    void OnCollisionEntered(const engine::Collision& collision) override;
    void OnTriggerEntered(engine::Collider& other) override;
    // Enables or disables its collider, when it has one.
    virtual void SetInteractivityEnabled(bool state);

    engine::Collider* GetCollider() const { return collider.Get(); }

protected:
    Interactable() = default;

    engine::Weak<engine::Collider> collider;
};

class Trigger : public Interactable {
    FLOSS_OBJECT(Trigger, Interactable, "Quoriel.Application.Entities.Trigger")

protected:
    Trigger() = default;
};

// What a resource gate gives a candy layer.
enum class Impact : int32_t { Positive = 0, Negative = 1 };

// A gate that wraps the candy in a new layer of its texture and fluff colours.
class ResourceTrigger : public Trigger {
    FLOSS_OBJECT(ResourceTrigger, Trigger, "Quoriel.Application.Entities.ResourceTrigger")

public:
    struct ResourceData {
        engine::Texture* texture = nullptr;
        engine::Color fluffyPrimaryColor = engine::Color::White();
        engine::Color fluffySecondaryColor = engine::Color::White();

        void VisitFields(engine::FieldVisitor& v) {
            engine::Field(v, "texture", texture);
            engine::Field(v, "fluffyPrimaryColor", fluffyPrimaryColor);
            engine::Field(v, "fluffySecondaryColor", fluffySecondaryColor);
        }
    };

    Impact impactType = Impact::Positive;
    ResourceData resourceData;

    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "impactType", impactType);
        engine::Field(v, "resourceData", resourceData);
    }
};

class Obstacle : public Trigger {
    FLOSS_OBJECT(Obstacle, Trigger, "Quoriel.Application.Entities.Obstacle")
};

class LoseTrigger : public Trigger {
    FLOSS_OBJECT(LoseTrigger, Trigger, "Quoriel.Application.Entities.LoseTrigger")
};

class FinishTrigger : public Trigger {
    FLOSS_OBJECT(FinishTrigger, Trigger, "Quoriel.Application.Entities.FinishTrigger")
};

class FinishLineTrigger : public Trigger {
    FLOSS_OBJECT(FinishLineTrigger, Trigger, "Quoriel.Application.Entities.FinishLineTrigger")
};

class DecorTrigger : public Trigger {
    FLOSS_OBJECT(DecorTrigger, Trigger, "Quoriel.Application.Entities.DecorTrigger")
};

// Dirt that puffs once when passed and then goes quiet.
class DirtEffectTrigger : public Trigger {
    FLOSS_OBJECT(DirtEffectTrigger, Trigger, "Quoriel.Application.Entities.DirtEffectTrigger")

public:
    void OnInteractionWithCharacter(Character& character) override;
    // Stops every active particle system below it.
    virtual void StopAllEffects();
};

// A topping sticks to the candy where it was touched and turns with it.
class ToppingTrigger : public Trigger {
    FLOSS_OBJECT(ToppingTrigger, Trigger, "Quoriel.Application.Entities.ToppingTrigger")

public:
    void OnInteractionWithCharacter(Character& character) override;
};

// An authoring tool in level templates: scatters toppings over its collider's area.
class ToppingSpawner : public Quoriel::Entities::Node {
    FLOSS_OBJECT(ToppingSpawner, Quoriel::Entities::Node,
                 "Quoriel.Application.Entities.ToppingSpawner")

public:
    int32_t maxItemsCount = 10;
    float itemsIndent = 0.5f;
    int32_t maxAttemptsCount = 200;
    // Topping templates to pick from; at least one. Pooled: the next level's spawners take the
    // room the last ones left.
    engine::PooledVector<engine::TemplateAsset*> references;
    glm::vec2 xRot{0.0f}, yRot{0.0f}, zRot{0.0f};

    void CreateItems();
    // Destroys every active topping below the spawner at once.
    void ClearItems();
    engine::Collider* GetCollider();

    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Weak<engine::Collider> collider;
};

}  // namespace Quoriel::Application::Entities
