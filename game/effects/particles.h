#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/anim/animation_controller.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/pooled_memory.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_force_field.h"
#include "game/entities/element.h"

namespace Quoriel::Application::Entities {

class CandyPart;
class CandyRoll;
class Player;

// Wraps every particle emitter of an object and its children: plays them for a lifetime and then
// returns the entity to its pool, recolours them, switches their emission.
class Particles : public Element, public Quoriel::Entities::IPoolable {
    FLOSS_OBJECT(Particles, Element, "Quoriel.Application.Entities.Particles")

public:
    // A negative lifetime means the base lifetime.
    virtual void Play(float lifeTime);
    virtual void SetMainColor(const engine::Color& color);
    virtual void SetEmissionEnabled(bool value);
    virtual float GetBaseLifeTime() const { return 3.0f; }

    // Collects the emitters while the object is new, so that a first use in play finds them made.
    void OnObjectCreated() override;
    engine::ParticleSystem* GetSystem();
    const engine::PooledVector<engine::Weak<engine::ParticleSystem>>& GetAllSystems();

    int GetPoolStartElementsCount() const override { return startElements; }
    void VisitFields(engine::FieldVisitor& v) override;

    int32_t startElements = 1;  // copies the pool makes at start-up

protected:
    Particles() = default;

    engine::Weak<engine::ParticleSystem> particleSystem;
    // Pooled: a level's effects made again take the room the last ones left.
    engine::PooledVector<engine::Weak<engine::ParticleSystem>> allParticleSystems;
    bool systemsCollected = false;
};

// The floss that sprays off the spinning candy, sized and coloured by it.
class ParticleCandy : public Particles {
    FLOSS_OBJECT(ParticleCandy, Particles, "Quoriel.Application.Entities.ParticleCandy")

public:
    float additionalRadius = 0.2f;
    float rotationSpeedToEmit = 5.0f;
    float additionalHeight = 0.3f;
    bool useRollColor = true;
    float minEmmisionRate = 0.0f;
    float maxEmmisionRate = 0.0f;
    float maxRateAt = 0.0f;

    void OnObjectCreated() override;
    void OnFrame() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    engine::Weak<CandyPart> candyPart;
};

// Flies that circle the candy while it holds negative layers.
class CandyFliesParticles : public Particles {
    FLOSS_OBJECT(CandyFliesParticles, Particles, "Quoriel.Application.Entities.CandyFliesParticles")

public:
    float forceFieldEndRange = 0.0f;

    // The emitters keep their particle store from the start, not from the first bad layer.
    void OnObjectCreated() override;
    virtual void Init(Player& owner);
    virtual void SetEffectEnabled(bool isEnabled);
    virtual bool IsEffectAvailable();
    void OnFrame() override;
    void UpdateEffect();

    CandyPart* candyPart() const;
    CandyRoll* lastRoll() const;
    bool IsEffectEnabled() const { return isEffectEnabled; }

    void OnDisabled() override;
    void VisitFields(engine::FieldVisitor& v) override;

protected:
    engine::Weak<Player> player;
    bool isEffectEnabled = false;
    engine::Weak<engine::ParticleSystemForceField> forceField;
};

// The confetti at the finish.
class ConfettyParticles final : public Particles {
    FLOSS_OBJECT(ConfettyParticles, Particles, "Quoriel.Application.Entities.ConfettyParticles")
};

// Gives an animated object random values of float animation parameters, so identical objects do
// not move in step.
class AnimatorRandomizer : public engine::Component {
    FLOSS_OBJECT(AnimatorRandomizer, engine::Component,
                 "Quoriel.Application.Entities.AnimatorRandomizer")

public:
    struct ValuesData {
        std::string valueName;
        float startValue = 0.0f;
        float endValue = 0.0f;
        bool roundValues = false;
        bool randomOnStart = false;

        void VisitFields(engine::FieldVisitor& v) {
            engine::Field(v, "valueName", valueName);
            engine::Field(v, "startValue", startValue);
            engine::Field(v, "endValue", endValue);
            engine::Field(v, "roundValues", roundValues);
            engine::Field(v, "randomOnStart", randomOnStart);
        }

    private:
        friend class AnimatorRandomizer;
        engine::Weak<engine::AnimationController> animator;
        float currentValue = 0.0f;
    };

    std::vector<ValuesData> valuesDatas;

    void OnObjectCreated() override;
    void OnEnabled() override;

    void UpdateRandom(const std::string& valueName);
    void SetRandomStartValue(const std::string& valueName);
    void SetRandomEndValue(const std::string& valueName);
    void SetRandomValue(const std::string& valueName, float value);
    ValuesData GetDataFromName(const std::string& valueName) const;

    // Rounds to the nearest whole number, halves to the even one.
    static float RoundHalfEven(float value);

    void VisitFields(engine::FieldVisitor& v) override;

private:
    const ValuesData& Entry(const std::string& valueName) const;

    engine::Weak<engine::AnimationController> animator;
    std::map<std::string, ValuesData, std::less<>> valuePairs;
};

}  // namespace Quoriel::Application::Entities
