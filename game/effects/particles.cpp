/*
 * Drives the particle emitters found on an object and its children, and feeds random values to an
 * animator's float parameters. The base class gathers the emitters once into a list; playing,
 * recolouring and emission switching walk it through weak references and skip emitters that are
 * gone. The two candy effects build on that list and read the candy's state each frame to resize,
 * move and switch their emitters. The animator part stands apart: at creation it copies its
 * authored entries into a map keyed by name, and later lookups use that map, so creation must come
 * first.
 */
#include "game/effects/particles.h"

#include <algorithm>
#include <cmath>

#include "appframe/exception.h"
#include "engine/anim/animation_controller.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/scratch.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_force_field.h"
#include "game/entities/candy.h"
#include "game/entities/player.h"

namespace Quoriel::Application::Entities {

// Particles --------------------------------------------------------------------------------------

void Particles::OnObjectCreated() {
    Element::OnObjectCreated();
    GetSystem();
    GetAllSystems();
}

// Looks only on this object, not its children, and searches again on a later call while the weak
// reference is empty. Callers must allow for null.
engine::ParticleSystem* Particles::GetSystem() {
    if (!particleSystem) {
        particleSystem = Owner().GetComponent<engine::ParticleSystem>();
    }
    return particleSystem.Get();
}

const engine::PooledVector<engine::Weak<engine::ParticleSystem>>& Particles::GetAllSystems() {
    if (!systemsCollected) {
        // The flag, not the list's size, marks the search as done, so an object without emitters
        // is searched only once. Emitters added to the object afterwards are not picked up.
        systemsCollected = true;
        const engine::Scratch<std::vector<engine::ParticleSystem*>, Particles> found;
        found->clear();
        Owner().GetComponentsInChildren(*found);
        for (engine::ParticleSystem* system : *found) {
            allParticleSystems.emplace_back(system);
        }
    }
    return allParticleSystems;
}

void Particles::Play(float lifeTime) {
    // Zero is kept as a real lifetime; only a negative value is swapped for the base one, which is
    // 3 seconds unless a subclass overrides it.
    if (lifeTime < 0.0f) {
        lifeTime = GetBaseLifeTime();
    }
    for (const auto& weak : GetAllSystems()) {
        if (engine::ParticleSystem* system = weak.Get()) {
            system->Play(false);
        }
    }
    // The delayed call holds only a weak reference, so if the entity has gone before the lifetime
    // ends, the callback finds null and does nothing.
    const engine::Weak<Particles> self(*this);
    Delay(lifeTime, [self] {
        if (Particles* particles = self.Get()) {
            particles->Dispose();
        }
    });
    Sequence();
}

void Particles::SetMainColor(const engine::Color& color) {
    for (const auto& weak : GetAllSystems()) {
        if (engine::ParticleSystem* system = weak.Get()) {
            // Only the constant colour changes: the gradient stays as it is, without a copy.
            auto& start = system->Main().startColor;
            start.mode = engine::MinMaxGradient::Mode::Color;
            start.colorMax = color;
        }
    }
}

void Particles::SetEmissionEnabled(bool value) {
    for (const auto& weak : GetAllSystems()) {
        if (engine::ParticleSystem* system = weak.Get()) {
            system->Emission().enabled = value;
        }
    }
}

void Particles::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "startElements", startElements);
}

// Candy spray ------------------------------------------------------------------------------------

void ParticleCandy::OnObjectCreated() {
    Particles::OnObjectCreated();
    // Looked up once, at creation; OnFrame leaves the emitters untouched while this reference is
    // empty.
    candyPart = Owner().GetComponentInParent<CandyPart>(true);
}

void ParticleCandy::OnFrame() {
    Particles::OnFrame();
    CandyPart* candy = candyPart.Get();
    if (candy == nullptr) {
        return;
    }
    // Without a last roll the emitters keep the colour they had. The colour goes to every
    // collected emitter, while the shape and rate below are set only on the emitter of this object
    // itself.
    if (const CandyRoll* last = candy->GetLastRoll(); useRollColor && last != nullptr) {
        SetMainColor(last->GetResourceData().fluffySecondaryColor);
    }
    const float size = candy->GetRollSize();
    const float height = candy->GetRollHeight();
    if (engine::ParticleSystem* system = GetSystem()) {
        system->Shape().radius = 2.0f * size + additionalRadius;
        system->Shape().length = 2.0f * height + additionalHeight;
        // The rate grows linearly with candy size and stops at the maximum once size reaches
        // maxRateAt. With maxRateAt 2, rates 10 to 50 and size 0.5, t is 0.25 and the rate is 20.
        // A maxRateAt of zero would divide by zero, so it selects the minimum rate instead.
        const float t = maxRateAt == 0.0f ? 0.0f : std::clamp(size / maxRateAt, 0.0f, 1.0f);
        auto& rate = system->Emission().rateOverTime;
        rate.mode = engine::MinMaxCurve::Mode::Constant;
        rate.constantMax = minEmmisionRate + (maxEmmisionRate - minEmmisionRate) * t;
    }
    // This offset is half the shape length set above: height 1 and additionalHeight 0.3 give a
    // length of 2.3 and an offset of 1.15.
    SetLocalPositionY(height + 0.5f * additionalHeight);
    float spin = 0.0f;
    if (Character* character = candy->GetCharacter()) {
        spin = character->GetCandyRotationSpeed();
    }
    // The comparison is strict, and a candy without a character counts as spin 0, so the default
    // threshold of 5 keeps it from emitting. This runs every frame, so it replaces any emission
    // state set elsewhere.
    SetEmissionEnabled(spin > rotationSpeedToEmit);
}

void ParticleCandy::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "additionalRadius", additionalRadius);
    engine::Field(v, "rotationSpeedToEmit", rotationSpeedToEmit);
    engine::Field(v, "additionalHeight", additionalHeight);
    engine::Field(v, "useRollColor", useRollColor);
    engine::Field(v, "minEmmisionRate", minEmmisionRate);
    engine::Field(v, "maxEmmisionRate", maxEmmisionRate);
    engine::Field(v, "maxRateAt", maxRateAt);
}

// Candy flies ------------------------------------------------------------------------------------

void CandyFliesParticles::OnObjectCreated() {
    Particles::OnObjectCreated();
    for (const auto& weak : GetAllSystems()) {
        if (engine::ParticleSystem* system = weak.Get()) {
            system->Play(false);
            system->Stop(false, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        }
    }
}

// Until this is called there is no player, so candyPart returns null and the effect counts as
// unavailable.
void CandyFliesParticles::Init(Player& owner) {
    player = &owner;
}

CandyPart* CandyFliesParticles::candyPart() const {
    Player* owner = player.Get();
    return owner != nullptr ? owner->GetCandy() : nullptr;
}

CandyRoll* CandyFliesParticles::lastRoll() const {
    CandyPart* candy = candyPart();
    return candy != nullptr ? candy->GetLastRoll() : nullptr;
}

bool CandyFliesParticles::IsEffectAvailable() {
    CandyPart* candy = candyPart();
    return candy != nullptr && candy->ContainsNegativeRolls();
}

void CandyFliesParticles::SetEffectEnabled(bool isEnabled) {
    // OnFrame calls this every frame, so only a change of state may reach the emitters; otherwise
    // Play or Stop would be sent again each time.
    if (isEnabled == isEffectEnabled) {
        return;
    }
    isEffectEnabled = isEnabled;
    for (const auto& weak : GetAllSystems()) {
        if (engine::ParticleSystem* system = weak.Get()) {
            if (isEnabled) {
                system->Play(false);
            } else {
                system->Stop(false);
            }
        }
    }
}

void CandyFliesParticles::OnFrame() {
    Particles::OnFrame();
    // The state is settled first, so the frame on which the effect turns on also places and sizes
    // it. While it is off, the position and shape are not updated.
    SetEffectEnabled(IsEffectAvailable());
    if (!isEffectEnabled) {
        return;
    }
    if (CandyRoll* roll = lastRoll()) {
        SetPosition(roll->GetPosition());
        UpdateEffect();
    }
}

void CandyFliesParticles::UpdateEffect() {
    CandyPart* candy = candyPart();
    if (candy == nullptr) {
        return;
    }
    const float r = 2.0f * candy->GetRollSize();
    if (engine::ParticleSystem* system = GetSystem()) {
        system->Shape().radius = r;
    }
    // Searched for on first use and again while none is held, so an object without a force field
    // still gets its radius.
    if (!forceField) {
        forceField = Owner().GetComponentInChildren<engine::ParticleSystemForceField>(true);
    }
    if (engine::ParticleSystemForceField* field = forceField.Get()) {
        // The field begins where the emitter's radius ends: size 0.5 and forceFieldEndRange 3 give
        // a start of 1 and an end of 4.
        field->SetStartRange(r);
        field->SetEndRange(r + forceFieldEndRange);
    }
}

// If the flag stayed true, the next SetEffectEnabled(true) would return early and the emitters
// would not be played.
void CandyFliesParticles::OnDisabled() {
    Particles::OnDisabled();
    // Back in its pool the effect is off; the next player switches it on again when needed.
    isEffectEnabled = false;
}

void CandyFliesParticles::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "forceFieldEndRange", forceFieldEndRange);
}

// Animator randomiser ----------------------------------------------------------------------------

void AnimatorRandomizer::OnObjectCreated() {
    animator = Owner().GetComponent<engine::AnimationController>();
    valuePairs.clear();
    for (ValuesData data : valuesDatas) {
        // The loop variable is a copy, so the animator is set only in the map's entries, not in
        // valuesDatas. Later edits to valuesDatas do not reach the map until this method runs
        // again.
        data.animator = animator;
        if (!valuePairs.emplace(data.valueName, data).second) {
            throw Exception("An item with the same key has already been added. Key: " +
                            data.valueName);
        }
    }
}

void AnimatorRandomizer::OnEnabled() {
    for (const ValuesData& data : valuesDatas) {
        // Entry throws for an unknown name, so names that are not in the map are skipped here.
        if (data.randomOnStart && valuePairs.count(data.valueName) != 0) {
            UpdateRandom(data.valueName);
        }
    }
}

const AnimatorRandomizer::ValuesData& AnimatorRandomizer::Entry(
    const std::string& valueName) const {
    const auto found = valuePairs.find(valueName);
    if (found == valuePairs.end()) {
        throw KeyNotFoundException("The given key '" + valueName +
                                   "' was not present in the dictionary.");
    }
    return found->second;
}

float AnimatorRandomizer::RoundHalfEven(float value) {
    return std::nearbyint(value);  // the default rounding mode sends halves to the even one
}

void AnimatorRandomizer::UpdateRandom(const std::string& valueName) {
    ValuesData data = Entry(valueName);
    data.currentValue = engine::Random::Range(data.startValue, data.endValue);
    // Rounding comes after the draw and can leave the range: 0.2 to 0.4 always gives 0. With 0 to
    // 2, a draw of 0.5 becomes 0 and 1.5 becomes 2.
    if (data.roundValues) {
        data.currentValue = RoundHalfEven(data.currentValue);
    }
    if (engine::AnimationController* controller = data.animator.Get()) {
        controller->SetFloat(data.valueName, data.currentValue);
    }
}

void AnimatorRandomizer::SetRandomStartValue(const std::string& valueName) {
    const ValuesData data = Entry(valueName);
    SetRandomValue(valueName, data.startValue);
}

void AnimatorRandomizer::SetRandomEndValue(const std::string& valueName) {
    const ValuesData data = Entry(valueName);
    SetRandomValue(valueName, data.endValue);
}

// The value is sent as given, neither rounded nor held to the entry's range. An unknown name
// throws even when there is no animator.
void AnimatorRandomizer::SetRandomValue(const std::string& valueName, float value) {
    const ValuesData data = Entry(valueName);
    if (engine::AnimationController* controller = data.animator.Get()) {
        controller->SetFloat(data.valueName, value);
    }
}

// Returns a copy, so changing the result does not alter the stored entry.
AnimatorRandomizer::ValuesData AnimatorRandomizer::GetDataFromName(
    const std::string& valueName) const {
    return Entry(valueName);
}

void AnimatorRandomizer::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "valuesDatas", valuesDatas);
}

}  // namespace Quoriel::Application::Entities
