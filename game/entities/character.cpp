/*
 * Drives the player character: contacts and state changes go in, and speed, velocity, tilt,
 * animator parameters and the candy's pose come out. Parts on child objects pass their contacts to
 * the character, which finds the element hit and reacts by its type, mostly by changing state or
 * slowing down. The state picks the targets for speed, height and tilt, and the update steps ease
 * towards them. Steps are bound to the entity's phases by a table; Init has to run before Reset
 * and the updates, because it loads the settings and builds the state machine they dereference.
 */
#include "game/entities/character.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "appframe/exception.h"
#include "engine/anim/animation_controller.h"
#include "engine/assets/resources.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/entities/candy.h"
#include "game/entities/current_level.h"
#include "game/entities/interactables.h"
#include "game/settings/character_settings.h"

namespace Quoriel::Application::Entities {

namespace {
float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}
// Moves `from` towards `to` by a share held to 0..1, so a step never passes the target. Called
// once per update with a fixed share it gives an easing curve: from 0 to 1 with 0.1 gives 0.1,
// then 0.19.
float LerpClamped(float from, float to, float factor) {
    return from + (to - from) * Clamp01(factor);
}
// Where `value` lies between `a` and `b`, as 0..1. Equal ends give 0 instead of a division by
// zero, and `a` may be the larger end: from 3 to 1, a value of 2.5 gives -0.5 / -2 = 0.25.
float InverseLerp(float a, float b, float value) {
    return a == b ? 0.0f : Clamp01((value - a) / (b - a));
}
}  // namespace

// Parts ------------------------------------------------------------------------------------------

void CharacterPart::OnObjectCreated() {
    Entity::OnObjectCreated();
    collider = Owner().GetComponentInChildren<engine::Collider>(true);
}

// Links the part to its character. Until this has run the contact callbacks below find no owner
// and drop the event.
void CharacterPart::Init(Character& owner) {
    character = &owner;
}

// Each enabling resets the part, so a part that is switched off and on again starts from its reset
// state.
void CharacterPart::OnEnabled() {
    Entity::OnEnabled();
    OnReset();
}

Character* CharacterPart::GetCharacter() const {
    return character.Get();
}

// A hit on a part counts as a hit on the character; the part's own collider goes along to tell
// which part was touched.
void CharacterPart::OnCollisionEntered(const engine::Collision& collision) {
    if (Character* owner = character.Get()) {
        owner->OnCollisionEnterAll(collision, collider.Get());
    }
}

void CharacterPart::OnCollisionExited(const engine::Collision& collision) {
    if (Character* owner = character.Get()) {
        owner->OnCollisionExitAll(collision, collider.Get());
    }
}

void CharacterPart::OnTriggerEntered(engine::Collider& other) {
    if (Character* owner = character.Get()) {
        owner->OnTriggerEnterAll(other, collider.Get());
    }
}

void CharacterPart::OnTriggerExited(engine::Collider& other) {
    if (Character* owner = character.Get()) {
        owner->OnTriggerExitAll(other, collider.Get());
    }
}

void CharacterPart::SetColliderEnabled(bool state) {
    if (engine::Collider* own = collider.Get()) {
        own->SetEnabled(state);
    }
}

// States -----------------------------------------------------------------------------------------

void Character::Finished::OnEnter(State* previousState) {
    CharacterState::OnEnter(previousState);
    host->SetSpeedFactor(0.0f);
}

void Character::Losed::OnEnter(State* previousState) {
    CharacterState::OnEnter(previousState);
    // Switches off the character's own collider and makes its body kinematic, so the body no
    // longer answers to forces after the loss.
    host->SetPhysicState(false);
    host->SetSpeedFactor(0.0f);
    host->CreateLoseEffects();
}

// Declarations -----------------------------------------------------------------------------------

std::span<const ::Quoriel::Attributes::StateHandler> Character::StateHandlers() {
    // Static, because the returned span only points at the array and would dangle if it were a
    // local one.
    static constexpr ::Quoriel::Attributes::StateHandler handlers[] = {
        FLOSS_GLOBAL_STATE_HANDLER(Character, GlobalStateGameEnter),
    };
    return handlers;
}

// Binds each step method to the phase of the entity that runs it; a step left out of this table is
// not run by its phase. Reset steps read what Init steps made: ResetMovement needs the settings
// and ResetStates the state machine. The Init steps listed ahead of InitSettings must not read the
// settings in their turn.
std::span<const Entities::Attributes::SubscribeToMainMethodAttribute> Character::PartialMethods() {
    // Declaration order of the groups: animations, candy, effects, finish, grounding,
    // interactions, movement, parts, path, physics, settings, speed, states.
    static constexpr Entities::Attributes::SubscribeToMainMethodAttribute methods[] = {
        FLOSS_PARTIAL_METHOD(Character, Reset, ResetAnimations),
        FLOSS_PARTIAL_METHOD(Character, Update, UpdateAnimations),
        FLOSS_PARTIAL_METHOD(Character, Init, InitCandy),
        FLOSS_PARTIAL_METHOD(Character, Reset, ResetCandy),
        FLOSS_PARTIAL_METHOD(Character, OnDispose, OnDisposeCandy),
        FLOSS_PARTIAL_METHOD(Character, Update, UpdateCandy),
        FLOSS_PARTIAL_METHOD(Character, LateUpdate, LateUpdateCandy),
        FLOSS_PARTIAL_METHOD(Character, Subscribe, SubscribeEffects),
        FLOSS_PARTIAL_METHOD(Character, Unsubscribe, UnsubscribeEffects),
        FLOSS_PARTIAL_METHOD(Character, OnEnable, OnEnableEffects),
        FLOSS_PARTIAL_METHOD(Character, OnDisable, OnDisableEffects),
        FLOSS_PARTIAL_METHOD(Character, Reset, ResetFinish),
        FLOSS_PARTIAL_METHOD(Character, Update, UpdateGround),
        FLOSS_PARTIAL_METHOD(Character, Reset, ResetInteractions),
        FLOSS_PARTIAL_METHOD(Character, Reset, ResetMovement),
        FLOSS_PARTIAL_METHOD(Character, FixedUpdate, FixedUpdateMovements),
        FLOSS_PARTIAL_METHOD(Character, Init, InitParts),
        FLOSS_PARTIAL_METHOD(Character, Init, InitPath),
        FLOSS_PARTIAL_METHOD(Character, Init, InitPhysics),
        FLOSS_PARTIAL_METHOD(Character, Reset, ResetPhysics),
        FLOSS_PARTIAL_METHOD(Character, Init, InitSettings),
        FLOSS_PARTIAL_METHOD(Character, Reset, ResetSpeed),
        FLOSS_PARTIAL_METHOD(Character, Update, UpdateSpeed),
        FLOSS_PARTIAL_METHOD(Character, Init, InitStates),
        FLOSS_PARTIAL_METHOD(Character, Reset, ResetStates),
        FLOSS_PARTIAL_METHOD(Character, Update, UpdateStates),
    };
    return methods;
}

Character::Character() = default;
Character::~Character() = default;

// Animations -------------------------------------------------------------------------------------

void Character::ResetAnimations() {
    animator = Owner().GetComponentInChildren<engine::AnimationController>(true);
    if (engine::AnimationController* controller = animator.Get()) {
        // Switched off and on again so that the controller goes through a fresh enable on each
        // reset; it ends enabled whatever it was before.
        controller->SetEnabled(false);
        controller->SetEnabled(true);
    }
}

engine::AnimationController* Character::GetAnimator() {
    return animator.Get();
}

void Character::UpdateAnimations() {
    engine::AnimationController* controller = GetAnimator();
    if (controller == nullptr) {
        return;
    }
    controller->SetFloat(speedFactorParameter, currentSpeedFactor);
    controller->SetBool(isGroundedParameter, isGrounded);
    controller->SetBool(isLevelFinishedParameter, CurrentLevel::IsFinished());
    controller->SetBool(isLevelFailedParameter, !CurrentLevel::IsSucceed());
    controller->SetBool(isLevelStartedParameter, CurrentLevel::IsStarted());
    // Not each animation controller has the rise parameter, so it is written only where it exists.
    if (controller->HasParameter(riseParameter)) {
        controller->SetFloat(riseParameter, GetRise());
    }
}

// Candy ------------------------------------------------------------------------------------------

void Character::InitCandy() {
    candy = Owner().GetComponentInChildren<CandyPart>(true);
    // Cleared before the early return, so a character without a candy keeps no container or stick
    // end from an earlier Init.
    candyContainer = nullptr;
    stickEnd = nullptr;
    CandyPart* part = candy.Get();
    if (part == nullptr) {
        return;
    }
    candyContainer = part->GetParent();
    // Taken at creation, in the template's pose, before any animation has moved the stick.
    if (engine::Transform* end = GetTransform().FindPath(stickEndPath)) {
        stickEnd = &end->Object();
        // Kept in the stick end's own space, which LateUpdateCandy turns back into a world place.
        // With an unrotated, unscaled end at (0, 2, 0) and the candy at (0, 2.5, 0) the offset is
        // (0, 0.5, 0); once the end has moved to (1, 2, 0), the candy goes to (1, 2.5, 0).
        candyOffsetFromStickEnd = end->InverseTransformPoint(part->GetTransform().Position());
    }
}

void Character::ResetCandy() {
    candyRotationSpeed = 0.0f;
    isCandyUpdatable = true;
}

void Character::OnDisposeCandy() {
    MoveCandyBackToParent();
}

// Undoes UnParentCandy. A container that is still in place is left alone; one that hangs elsewhere
// returns with its local place, turn and scale set to neutral, so nothing of its pose while
// detached remains. OnDisposeCandy calls this so that the container does not stay behind when the
// character is disposed.
void Character::MoveCandyBackToParent() {
    if (Quoriel::Entities::Node* container = candyContainer.Get()) {
        if (container->GetParent() != this) {
            container->SetParent(this, false);
            container->SetLocalPosition(glm::vec3(0.0f));
            container->SetLocalRotation(glm::vec3(0.0f));
            container->SetScale(1.0f);
        }
    }
    isCandyUpdatable = true;
}

// Detaches the candy's container and hands it to the caller. Clearing the flag stops UpdateCandy
// and LateUpdateCandy, which would otherwise keep spinning the candy and pull it back to the
// stick. A second call returns the same container and changes nothing; null means there is no
// container.
Quoriel::Entities::Node* Character::UnParentCandy() {
    Quoriel::Entities::Node* container = candyContainer.Get();
    if (container != nullptr && container->GetParent() == this) {
        container->SetParent(nullptr, true);
        isCandyUpdatable = false;
    }
    return container;
}

CandyPart* Character::GetCandy() {
    return candy.Get();
}

// False too when there is no candy or it has no layer yet, so a false answer does not prove that
// the last layer is negative.
bool Character::IsLastRollPositive() {
    const CandyPart* part = GetCandy();
    const CandyRoll* last = part != nullptr ? part->GetLastRoll() : nullptr;
    return last != nullptr && last->GetRollType() == Impact::Positive;
}

// The spin slows with the run: at a speed factor of 0.5 a spin of 10 gives 5, and a character at
// rest does not spin its candy.
float Character::GetCandyRotationSpeed() {
    return candyRotationSpeed * GetCurrentSpeedFactor();
}

bool Character::IsCandyUpdatable() {
    return isCandyUpdatable;
}

void Character::UpdateCandy() {
    if (!isCandyUpdatable) {
        return;
    }
    if (CandyPart* part = GetCandy()) {
        // The spin speed counts degrees per sixtieth of a second, so that the turn follows elapsed
        // time: a speed of 6 turns 6 degrees in a frame of 1/60 s and 12 degrees in one of 1/30 s.
        const float degrees = GetCandyRotationSpeed() * 60.0f * engine::Time::DeltaTime();
        engine::Transform& transform = part->GetTransform();
        // The new turn is multiplied on the right, so it goes around the candy's own vertical axis
        // even when the candy is tilted.
        transform.SetLocalRotation(transform.LocalRotation() *
                                   glm::angleAxis(glm::radians(degrees), glm::vec3(0, -1, 0)));
    }
    // Spin dies away by a share of itself on each update until the next gate contact sets it back
    // to the maximum: with a factor of 0.1, 10 becomes 9, then 8.1.
    candyRotationSpeed =
        LerpClamped(candyRotationSpeed, 0.0f, GetCurrentSettings().candyRotationNormalizingFactor);
}

void Character::LateUpdateCandy() {
    // Off to the girl, the candy stays where it is in its container.
    if (!isCandyUpdatable) {
        return;
    }
    CandyPart* part = GetCandy();
    engine::SceneObject* end = stickEnd.Get();
    if (part != nullptr && end != nullptr) {
        // Only the position is written, so the spin from UpdateCandy stays. Doing it in the late
        // update means the stick end is read after the frame's updates.
        part->GetTransform().SetPosition(
            end->GetTransform().TransformPoint(candyOffsetFromStickEnd));
    }
}

// Effects ----------------------------------------------------------------------------------------

void Character::OnDisableEffects() {
    VfxContainer* container = effectsContainer.Get();
    if (container == nullptr) {
        return;
    }
    // The nodes are gathered before the first is disposed, since disposing may change the
    // hierarchy being searched. Only poolable nodes are disposed; the container and plain nodes
    // below it stay.
    std::vector<Quoriel::Entities::Node*> below;
    container->Owner().GetComponentsInChildren(below, true);
    for (Quoriel::Entities::Node* node : below) {
        if (node != container && dynamic_cast<Quoriel::Entities::IPoolable*>(node) != nullptr) {
            node->Dispose();
        }
    }
}

VfxContainer* Character::GetEffectsContainer() {
    // Looked up on first use and again whenever the weak reference is empty, so a destroyed
    // container is replaced by a new search. Without a container, each call searches again.
    if (!effectsContainer) {
        effectsContainer = Owner().GetComponentInChildren<VfxContainer>(true);
    }
    return effectsContainer.Get();
}

// Finish -----------------------------------------------------------------------------------------

void Character::ResetFinish() {
    isFinishLineReached = false;
}

void Character::ReachFinish() {
    stateMachine->ChangeState<Finished>();
}

void Character::ReachFinishLine() {
    // Set before the state change, so code that runs on entering FinishRun already sees the line
    // as reached. From here on GetProgressAlongPath reports 1.
    isFinishLineReached = true;
    stateMachine->ChangeState<FinishRun>();
}

bool Character::IsFinishLineReached() {
    return isFinishLineReached;
}

// Grounding --------------------------------------------------------------------------------------

void Character::UpdateGroundingState() {
    // The half unit is a margin above the controlled height: with a height of 2, 2.4 is grounded
    // and 2.5 is not.
    const bool grounded = GetPositionY() < GetCurrentSettings().controlledHeight + 0.5f;
    if (grounded == isGrounded) {
        return;
    }
    // Stored before the callbacks, so they read the new value. The early return above makes each
    // of them run once per change, not once per update.
    isGrounded = grounded;
    if (grounded) {
        OnGrounded();
    } else {
        OnFlew();
    }
}

void Character::UpdateGround() {
    UpdateGroundingState();
}

// Interactions -----------------------------------------------------------------------------------

void Character::ResetInteractions() {
    // Removes the toppings that hang below the character, so none carry over a reset. They are
    // collected first because the loop destroys the objects.
    std::vector<ToppingTrigger*> toppings;
    Owner().GetComponentsInChildren(toppings, true);
    for (ToppingTrigger* topping : toppings) {
        engine::Destroy(topping->Owner());
    }
}

void Character::OnInteraction(engine::Collider& other) {
    // The collider may sit on a child of the element's object, so the search goes up through the
    // parents. Colliders that belong to no element are ignored.
    Element* element = other.Owner().GetComponentInParent<Element>(true);
    if (element != nullptr) {
        InteractionWithElement(*element);
    }
}

namespace {
// Contacts arrive every physics step while the candy is inside a gate: the kind test walks the
// engine's type chain instead of the language's casts.
template <class T>
T* As(Element& element) {
    // The cast is valid only because the type test came first. Null for other kinds lets callers
    // chain the tests with else-if.
    return element.GetType().IsDerivedFrom(T::StaticType()) ? static_cast<T*>(&element) : nullptr;
}
}  // namespace

void Character::InteractionWithElement(Element& element) {
    if (auto* interactable = As<Interactable>(element)) {
        InteractionWithInteractable(*interactable);
    } else if (auto* other = As<Character>(element)) {
        InteractionWithCharacter(*other);
    }
}

void Character::InteractionWithInteractable(Interactable& interactable) {
    // The interactable's own reaction may destroy it, for instance when it is picked up. The weak
    // reference tells whether it is still there; the plain reference must not be used after the
    // call below.
    const engine::Weak<Interactable> alive(interactable);
    interactable.OnInteractionWithCharacter(*this);
    if (Interactable* still = alive.Get()) {
        if (auto* trigger = As<Trigger>(*still)) {
            OnInteractionWithTrigger(*trigger);
        }
    }
}

// The first matching type wins and the rest are skipped, so a trigger class derived from another
// one in this chain has to be tested before its base. Triggers of other kinds have no effect here.
void Character::OnInteractionWithTrigger(Trigger& trigger) {
    if (auto* finish = As<FinishTrigger>(trigger)) {
        OnInteractionWithFinishTrigger(*finish);
    } else if (auto* line = As<FinishLineTrigger>(trigger)) {
        OnInteractionWithFinishLineTrigger(*line);
    } else if (auto* lose = As<LoseTrigger>(trigger)) {
        OnInteractionWithLoseTrigger(*lose);
    } else if (auto* obstacle = As<Obstacle>(trigger)) {
        OnInteractionWithObstacle(*obstacle);
    } else if (auto* resource = As<ResourceTrigger>(trigger)) {
        OnInteractionWithResourceTrigger(*resource);
    }
}

void Character::OnInteractionWithResourceTrigger(ResourceTrigger&) {
    // Only sets the peak; UpdateCandy turns the candy and lets the spin fade. Each further contact
    // lifts it back to the peak.
    candyRotationSpeed = GetCurrentSettings().candyRotationSpeedMax;
    SetDampingFactor(GetCurrentSettings().speedBreakFactor);
    // A running delay starts over without calling back: the same as killing it and starting a
    // new one, without making a tween on every contact (the candy reports one every frame it
    // stays inside a gate). The sequence lives until the entity is deactivated.
    if (resourceDelay.IsActive()) {
        // Damping thus ends half a second after the last contact: with contacts at 0, 0.2 and 0.4
        // s, it ends at 0.9 s.
        resourceDelay.Restart();
        return;
    }
    // The delay may fire after the character is gone, so the callback holds a weak reference and
    // does nothing in that case.
    const engine::Weak<Character> self(*this);
    resourceDelay = Delay(0.5f, [self] {
        if (Character* character = self.Get()) {
            character->ResetDamping();
        }
    });
    Sequence();
    // Keeps the delay alive after it has finished, so that the next gate finds it active and
    // restarts it instead of building another.
    resourceDelay.SetAutoKill(false);
}

void Character::OnInteractionWithObstacle(Obstacle&) {
    stateMachine->ChangeState<Losed>();
}

void Character::OnInteractionWithFinishTrigger(FinishTrigger&) {
    ReachFinish();
}

void Character::OnInteractionWithFinishLineTrigger(FinishLineTrigger&) {
    ReachFinishLine();
}

void Character::OnInteractionWithLoseTrigger(LoseTrigger&) {
    stateMachine->ChangeState<Losed>();
}

// Contacts on the character's own object take the same route as those of the parts, with null in
// place of a part's collider. Code that uses this argument must expect null.
void Character::OnCollisionEntered(const engine::Collision& collision) {
    OnCollisionEnterAll(collision, nullptr);
}

void Character::OnCollisionExited(const engine::Collision& collision) {
    OnCollisionExitAll(collision, nullptr);
}

void Character::OnTriggerEntered(engine::Collider& other) {
    OnTriggerEnterAll(other, nullptr);
}

void Character::OnTriggerExited(engine::Collider& other) {
    OnTriggerExitAll(other, nullptr);
}

void Character::OnCollisionEnterAll(const engine::Collision& collision, engine::Collider*) {
    // A contact can arrive without a collider, and then there is nothing to react to. Solid and
    // trigger contacts both end in OnInteraction, so an element reacts the same way to either.
    if (collision.collider != nullptr) {
        OnInteraction(*collision.collider);
    }
}

void Character::OnTriggerEnterAll(engine::Collider& other, engine::Collider*) {
    OnInteraction(other);
}

// Movement ---------------------------------------------------------------------------------------

void Character::ResetMovement() {
    // Straight ahead along z; UpdateVelocity scales it by the current speed.
    velocityRaw = {0.0f, 0.0f, 1.0f};
    interactionVelocity = glm::vec3(0.0f);
    // Height and tilt are set at once, not eased, so a reset shows no glide from the earlier pose.
    SetPositionY(GetTargetHeight());
    SetRotationZ(GetTargetRotationAngle());
}

glm::vec3 Character::GetCurrentVelocity() {
    return currentVelocity;
}

// Sideways and forward motion scale with the run speed, while height is a pull towards the target
// that fades with the gap: with a target of 3, a height of 1 and a factor of 2 the character rises
// at 4, and at the target it stops rising. The interaction velocity is added unscaled, so a push
// works at a standstill too.
void Character::UpdateVelocity() {
    const float speed = GetCurrentSpeed();
    currentVelocity = {
        velocityRaw.x * speed + interactionVelocity.x,
        (GetTargetHeight() - GetPositionY()) * GetCurrentSettings().heightNormalizingFactor +
            interactionVelocity.y,
        velocityRaw.z * speed + interactionVelocity.z};
}

void Character::UpdatePosition() {
    // The body taken at creation: the same write as the entity's set-velocity, without looking
    // the body up on every physics step.
    if (engine::Rigidbody* rigidbody = body.Get()) {
        rigidbody->SetVelocity(GetCurrentVelocity());
    } else {
        SetVelocity(GetCurrentVelocity());
    }
}

// Angles wrap around, so this uses LerpAngle and not the plain blend. The factor is clamped so
// that one step cannot pass the target.
void Character::UpdateRotation() {
    SetRotationZ(LerpAngle(GetRotationZ(), GetTargetRotationAngle(),
                           Clamp01(GetCurrentSettings().rotationNormalizingFactor)));
}

void Character::UpdateInteractionVelocity() {
    // Takes a tenth off the push on each physics step: 10 becomes 9, then 8.1, and after 22 steps
    // less than a tenth of it is left.
    interactionVelocity += (glm::vec3(0.0f) - interactionVelocity) * 0.1f;
}

// The order matters: the velocity is computed, then written to the body, and only then does the
// push fade, so a new push acts in full for one step. A state can hold back the turning; without a
// state the character does turn.
void Character::FixedUpdateMovements() {
    UpdateVelocity();
    UpdatePosition();
    UpdateInteractionVelocity();
    const CharacterState* state = GetCurrentState();
    if (state == nullptr || state->IsAutoRotateAvailable()) {
        UpdateRotation();
    }
}

// Parts ------------------------------------------------------------------------------------------

void Character::InitParts() {
    // Emptied first, so a repeated Init does not list the parts twice.
    parts.clear();
    for (CharacterPart* part : InitPartsAt(*this)) {
        parts.emplace_back(part);
    }
}

// Makes this character the owner of the parts found below `node`, which may be another node than
// the character. The parts are returned but not stored; InitParts does that for its own.
std::vector<CharacterPart*> Character::InitPartsAt(Quoriel::Entities::Node& node) {
    std::vector<CharacterPart*> found;
    node.Owner().GetComponentsInChildren(found, true);
    for (CharacterPart* part : found) {
        part->Init(*this);
    }
    return found;
}

// Path -------------------------------------------------------------------------------------------

void Character::InitPath() {
    // Taken in Init and not in Reset, so progress is still measured from the same place after a
    // reset.
    pathStartPosition = GetPosition();
}

float Character::GetProgressAlongPath() {
    if (isFinishLineReached) {
        return 1.0f;
    }
    glm::vec3 line{0.0f};
    // Without a finish line there is nothing to measure against, so progress stays 0.
    if (!CurrentLevel::GetFinishLinePosition(line)) {
        return 0.0f;
    }
    const glm::vec3 start = pathStartPosition;
    const glm::vec3 end{line.x - start.x, line.y, line.z};
    const float total = glm::distance(start, end);
    const glm::vec3 position = GetPosition();
    const float remaining = glm::distance(glm::vec3(position.x, 0.0f, position.z), end);
    // Turns the distance left into the share done: with 100 in total and 25 left, InverseLerp
    // gives 0.25 and the result is 0.75. Being further away than at the start gives 0.
    return Clamp01(1.0f - InverseLerp(0.0f, total, remaining));
}

// Physics ----------------------------------------------------------------------------------------

void Character::InitPhysics() {
    collider = Owner().GetComponent<engine::Collider>();
    // Kept for UpdatePosition and SetPhysicState. Both work without a body.
    body = Owner().GetComponent<engine::Rigidbody>();
}

void Character::ResetPhysics() {
    SetPhysicState(false);
}

void Character::SetPhysicState(bool state) {
    if (engine::Collider* own = collider.Get()) {
        own->SetEnabled(state);
    }
    engine::Rigidbody* rigidbody = body.Get();
    if (rigidbody == nullptr) {
        return;
    }
    // The two branches run in opposite order so that the body is not kinematic while in the
    // ContinuousDynamic mode: switching on frees the body before choosing that mode, and switching
    // off leaves the mode before making the body kinematic.
    if (state) {
        rigidbody->SetKinematic(false);
        rigidbody->SetCollisionDetection(engine::CollisionDetectionMode::ContinuousDynamic);
    } else {
        rigidbody->SetCollisionDetection(engine::CollisionDetectionMode::ContinuousSpeculative);
        rigidbody->SetKinematic(true);
    }
}

// Settings ---------------------------------------------------------------------------------------

void Character::InitSettings() {
    currentSettings = engine::Resources::Load<Settings::CharacterSettings>(pathToSettings);
    if (currentSettings == nullptr) {
        // Fails here at once, since the rest of the class dereferences the settings without a
        // check.
        throw Exception(std::string("The character settings <b>") + pathToSettings +
                        "</b> could not be loaded");
    }
}

Settings::CharacterSettings& Character::GetCurrentSettings() {
    return *currentSettings;
}

// Speed ------------------------------------------------------------------------------------------

void Character::ResetSpeed() {
    currentSpeedFactor = 0.0f;
    speedDampingFactor = 1.0f;
}

// Run by the gate delay. It restores only the target; the speed itself climbs back through
// UpdateSpeed.
void Character::ResetDamping() {
    speedDampingFactor = 1.0f;
}

void Character::SetDampingFactor(float value) {
    speedDampingFactor = value;
}

float Character::GetCurrentSpeed() {
    return GetMaxSpeed() * GetCurrentSpeedFactor();
}

float Character::GetCurrentSpeedFactor() {
    return currentSpeedFactor;
}

float Character::GetMaxSpeed() {
    return GetCurrentSettings().baseMaxSpeed;
}

// Damping from a gate counts only in RollRun: in Run the target is the full speed even while a
// delay is running. States that match neither aim for a standstill.
float Character::GetTargetSpeedFactor() {
    if (IsStateOf<Run>()) {
        return 1.0f;
    }
    if (IsStateOf<RollRun>()) {
        return speedDampingFactor;
    }
    return 0.0f;
}

void Character::UpdateSpeed() {
    currentSpeedFactor = LerpClamped(currentSpeedFactor, GetTargetSpeedFactor(),
                                     GetCurrentSettings().speedNormalizingFactor);
}

// States -----------------------------------------------------------------------------------------

float Character::GetTargetHeight() const {
    // The const getters read the field directly, because GetCurrentSettings is not const.
    if (IsStateOf<RollRun>()) {
        return currentSettings->controlledHeight;
    }
    return currentSettings->baseHeight;
}

// How far the character is between its two heights: with a base of 1 and a controlled height of 3,
// a height of 2.5 gives 0.75. It is clamped outside that range, and 0 when both heights are equal.
float Character::GetRise() const {
    return InverseLerp(currentSettings->baseHeight, currentSettings->controlledHeight,
                       GetPositionY());
}

float Character::GetTargetRotationAngle() const {
    if (IsStateOf<RollRun>()) {
        const CandyPart* part = candy.Get();
        const float size = part != nullptr ? part->GetRollSize() : 0.0f;
        // The tilt depends on the candy's size: 10 degrees plus a size of 2 times a factor of 3
        // gives 16. Without a candy the size counts as 0 and only the settings' angle is left.
        return currentSettings->controllRotation + size * rotate2SizeFactor;
    }
    return currentSettings->baseRotation;
}

void Character::InitStates() {
    stateMachine = MakeHostedStateMachine<CharacterStateMachine>(*this);
}

void Character::ResetStates() {
    // Needs the machine from InitStates. Starting at Idle drops whatever state the last run ended
    // in.
    stateMachine->Init(Idle::StaticType());
}

// Starts the run: leaves Idle, turns on the physics that ResetPhysics had switched off, and lets a
// tween feed the speed factor from 0 to 1. The tween's callback holds the character weakly, as it
// may run after the character is gone.
void Character::GlobalStateGameEnter() {
    stateMachine->ChangeState<Run>();
    SetPhysicState(true);
    const engine::Weak<Character> self(*this);
    Value(0.5f, 0.0f, 1.0f, [self](float value) {
        if (Character* character = self.Get()) {
            character->SetSpeedFactor(value);
        }
    });
    Sequence();
}

bool Character::IsRunState() {
    return IsStateOf<Run>();
}

bool Character::IsRollState() {
    return IsStateOf<RollRun>();
}

bool Character::IsFinishedState() {
    return IsStateOf<Finished>();
}

bool Character::IsLosedState() {
    return IsStateOf<Losed>();
}

// Depends only on not having lost; it does not ask whether the run has started or finished.
bool Character::IsRollStateAvailable() {
    return IsAlive();
}

bool Character::IsGoingToRoll() {
    return false;
}

// Losed is the one state that counts as not alive, so an idle or finished character is alive.
bool Character::IsAlive() {
    return !IsLosedState();
}

void Character::UpdateStates() {
    stateMachine->Update();
}

}  // namespace Quoriel::Application::Entities
