#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <vector>

#include "appframe/hosted_state_machine.h"
#include "appframe/state.h"
#include "appframe/state_handler.h"
#include "engine/anim/animation_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/sequence.h"
#include "game/entities/element.h"

namespace engine {
struct Collision;
}  // namespace engine

namespace Quoriel::Application::Settings {
// The class is only named through a pointer and a reference below, so this declaration is enough.
// Code that reads a setting has to include the full class.
class CharacterSettings;
}

namespace Quoriel::Application::Entities {

class CandyPart;
// Declared ahead because CharacterPart refers to it before the class itself appears.
class Character;
class FinishLineTrigger;
class FinishTrigger;
class Interactable;
class LoseTrigger;
class Obstacle;
class ResourceTrigger;
class Trigger;

// A plain node among the character's children; the character's own effects live under it.
class VfxContainer : public Quoriel::Entities::Node {
    FLOSS_OBJECT(VfxContainer, Quoriel::Entities::Node, "Quoriel.Application.Entities.VfxContainer")
};

// A piece of the character's model with its own collider; reports its contacts to the character.
class CharacterPart : public Entity {
    FLOSS_OBJECT(CharacterPart, Entity, "Quoriel.Application.Entities.CharacterPart")

public:
    void OnObjectCreated() override;
    virtual void Init(Character& owner);
    // Called every time the part's object is enabled, after the node's work.
    virtual void OnReset() {}
    void OnEnabled() override;
    void OnCollisionEntered(const engine::Collision& collision) override;
    void OnCollisionExited(const engine::Collision& collision) override;
    void OnTriggerEntered(engine::Collider& other) override;
    void OnTriggerExited(engine::Collider& other) override;
    virtual void SetColliderEnabled(bool state);

    Character* GetCharacter() const;
    // Null when no collider has been set or when it has been destroyed, so check the result before
    // using it.
    engine::Collider* GetCollider() const { return collider.Get(); }

protected:
    // Weak on purpose: a part does not keep its character alive, and the link is empty until it is
    // set.
    engine::Weak<Character> character;
    engine::Weak<engine::Collider> collider;
};

// The runner: eases its speed towards a target, holds a target height and lean, spins its candy
// and drives its animation parameters, with a small state machine of its own.
class Character : public ElementPartial, public Quoriel::Entities::IPoolable {
    FLOSS_OBJECT(Character, ElementPartial, "Quoriel.Application.Entities.Character")

public:
    static constexpr const char* pathToSettings = "Settings/Character/settings.character";
    static constexpr float rotate2SizeFactor = 17.0f;
    static constexpr const char* speedFactorParameter = "SpeedFactor";
    static constexpr const char* isGroundedParameter = "IsGrounded";
    static constexpr const char* isLevelStartedParameter = "IsLevelStarted";
    static constexpr const char* isLevelFinishedParameter = "IsLevelFinished";
    static constexpr const char* isLevelFailedParameter = "IsLevelFailed";
    // How far the runner is from its run height towards its roll-run height (0 on the track, 1
    // at the hold height): the pose of the height change follows it, so it reads as a leap.
    static constexpr const char* riseParameter = "Rise";
    // The top of the stick the candy sits on, from the character's own object; the candy keeps
    // its authored offset from it while the pose moves the stick.
    static constexpr const char* stickEndPath = "Model/Body/ArmR/Stick/StickEnd";

    // Common base of the nested states. The state machine is typed on it, so questions such as
    // IsAutoRotateAvailable can be put to the current state without a cast.
    class CharacterState : public State {
        FLOSS_OBJECT(CharacterState, State, "Quoriel.Application.Entities.Character.CharacterState")

    public:
        // A state opts out of automatic rotation by overriding this. None of the states declared
        // in this class does, so they all answer true.
        virtual bool IsAutoRotateAvailable() const { return true; }
    };
    class Idle : public CharacterState {
        FLOSS_OBJECT(Idle, CharacterState, "Quoriel.Application.Entities.Character.Idle")

    public:
        Character* host = nullptr;
    };
    // Groups the ordinary ways of moving: a type test against BaseMove holds for both Run and
    // RollRun.
    class BaseMove : public CharacterState {
        FLOSS_OBJECT(BaseMove, CharacterState, "Quoriel.Application.Entities.Character.BaseMove")

    protected:
        // Protected, so a bare BaseMove cannot be created; it exists only as a base for other
        // states.
        BaseMove() = default;
    };
    class Run : public BaseMove {
        FLOSS_OBJECT(Run, BaseMove, "Quoriel.Application.Entities.Character.Run")

    public:
        Character* host = nullptr;
    };
    class RollRun : public BaseMove {
        FLOSS_OBJECT(RollRun, BaseMove, "Quoriel.Application.Entities.Character.RollRun")

    public:
        Character* host = nullptr;
    };
    // Derives straight from CharacterState, so a test for BaseMove is false here although the
    // state's name speaks of running.
    class FinishRun : public CharacterState {
        FLOSS_OBJECT(FinishRun, CharacterState, "Quoriel.Application.Entities.Character.FinishRun")

    public:
        Character* host = nullptr;
    };
    class Finished : public CharacterState {
        FLOSS_OBJECT(Finished, CharacterState, "Quoriel.Application.Entities.Character.Finished")

    public:
        Character* host = nullptr;
        void OnEnter(State* previousState) override;
    };
    class Losed : public CharacterState {
        FLOSS_OBJECT(Losed, CharacterState, "Quoriel.Application.Entities.Character.Losed")

    public:
        Character* host = nullptr;
        void OnEnter(State* previousState) override;
    };

    // Fixing the state type to CharacterState is what lets GetCurrentState hand back that type
    // directly.
    class CharacterStateMachine : public HostedStateMachine<CharacterState> {
        FLOSS_OBJECT(CharacterStateMachine, HostedStateMachine<CharacterState>,
                     "Quoriel.Application.Entities.Character.CharacterStateMachine")
    };

    // Lists the concrete states and leaves out the two bases, CharacterState and BaseMove. A new
    // nested state has to be added here as well, since declaring the class does not put it in the
    // list.
    static std::span<const StateClass> NestedStates() {
        return StateClasses<Idle, Run, RollRun, FinishRun, Finished, Losed>();
    }
    static std::span<const ::Quoriel::Attributes::StateHandler> StateHandlers();
    // A listed name must begin with a phase name, or PartialController throws while the entity is
    // being created. For example, InitParts goes to Init, UpdateCandy to Update and OnDisposeCandy
    // to OnDispose, while GetCandy could not be listed.
    static std::span<const Entities::Attributes::SubscribeToMainMethodAttribute> PartialMethods();

    Character();
    ~Character() override;

    // Animations.
    virtual void ResetAnimations();
    virtual engine::AnimationController* GetAnimator();
    virtual void UpdateAnimations();
    // Candy.
    virtual void InitCandy();
    virtual void ResetCandy();
    virtual void OnDisposeCandy();
    virtual void MoveCandyBackToParent();
    virtual Quoriel::Entities::Node* UnParentCandy();
    virtual CandyPart* GetCandy();
    virtual bool IsLastRollPositive();
    virtual float GetCandyRotationSpeed();
    virtual bool IsCandyUpdatable();
    virtual void UpdateCandy();
    // After the pose of the frame: the candy where the stick's top holds it.
    virtual void LateUpdateCandy();
    // Effects.
    virtual void SubscribeEffects() {}
    virtual void UnsubscribeEffects() {}
    virtual void OnEnableEffects() {}
    virtual void OnDisableEffects();
    virtual void CreateLoseEffects() {}
    virtual VfxContainer* GetEffectsContainer();
    // Finish.
    virtual void ResetFinish();
    virtual void ReachFinish();
    virtual void ReachFinishLine();
    virtual bool IsFinishLineReached();
    // Grounding.
    virtual void OnGrounded() {}
    virtual void OnFlew() {}
    virtual void UpdateGroundingState();
    virtual void UpdateGround();
    // Interactions.
    virtual void ResetInteractions();
    virtual void OnInteraction(engine::Collider& collider);
    virtual void InteractionWithElement(Element& element);
    virtual void InteractionWithCharacter(Character& /*other*/) {}
    virtual void InteractionWithInteractable(Interactable& interactable);
    virtual void OnInteractionWithTrigger(Trigger& trigger);
    virtual void OnInteractionWithResourceTrigger(ResourceTrigger& trigger);
    virtual void OnInteractionWithObstacle(Obstacle& obstacle);
    virtual void OnInteractionWithFinishTrigger(FinishTrigger& trigger);
    virtual void OnInteractionWithFinishLineTrigger(FinishLineTrigger& trigger);
    virtual void OnInteractionWithLoseTrigger(LoseTrigger& trigger);
    // Movement.
    virtual void ResetMovement();
    virtual glm::vec3 GetCurrentVelocity();
    virtual void UpdateVelocity();
    virtual void UpdatePosition();
    virtual void UpdateRotation();
    virtual void UpdateInteractionVelocity();
    virtual void FixedUpdateMovements();
    // Parts.
    virtual void InitParts();
    virtual std::vector<CharacterPart*> InitPartsAt(Quoriel::Entities::Node& node);
    // Path.
    virtual void InitPath();
    virtual float GetProgressAlongPath();
    // Physics.
    virtual void InitPhysics();
    virtual void ResetPhysics();
    virtual void OnCollisionEnterAll(const engine::Collision& collision, engine::Collider* part);
    virtual void OnCollisionExitAll(const engine::Collision&, engine::Collider*) {}
    virtual void OnTriggerEnterAll(engine::Collider& other, engine::Collider* part);
    virtual void OnTriggerExitAll(engine::Collider&, engine::Collider*) {}
    virtual void SetPhysicState(bool state);
    // Settings.
    virtual void InitSettings();
    virtual Settings::CharacterSettings& GetCurrentSettings();
    // Speed.
    virtual void ResetSpeed();
    // Spelt right; formerly ResetDemping and SetDempingFactor.
    virtual void ResetDamping();
    virtual void SetDampingFactor(float value);
    virtual float GetCurrentSpeed();
    virtual float GetCurrentSpeedFactor();
    virtual float GetMaxSpeed();
    virtual float GetTargetSpeedFactor();
    virtual void UpdateSpeed();
    // States.
    virtual void InitStates();
    virtual void ResetStates();
    virtual void GlobalStateGameEnter();
    virtual bool IsRunState();
    virtual bool IsRollState();
    virtual bool IsFinishedState();
    virtual bool IsLosedState();
    virtual bool IsRollStateAvailable();
    virtual bool IsGoingToRoll();
    virtual bool IsAlive();
    virtual void UpdateStates();

    bool IsGrounded() const { return isGrounded; }
    float GetTargetHeight() const;
    // 0 at the run height, 1 at the roll-run height, clamped between.
    float GetRise() const;
    float GetTargetRotationAngle() const;
    CharacterStateMachine* GetStateMachine() const { return stateMachine.get(); }
    CharacterState* GetCurrentState() const {
        return stateMachine ? stateMachine->GetCurrentState() : nullptr;
    }
    float GetSpeedDampingFactor() const { return speedDampingFactor; }
    Quoriel::Entities::Node* GetCandyContainer() const { return candyContainer.Get(); }

    // Contacts of the character's own colliders (and, through the body, of its parts').
    void OnCollisionEntered(const engine::Collision& collision) override;
    void OnCollisionExited(const engine::Collision& collision) override;
    void OnTriggerEntered(engine::Collider& other) override;
    void OnTriggerExited(engine::Collider& other) override;

    int GetPoolStartElementsCount() const override { return 1; }

protected:
    // Tests the current state against S and the classes derived from it. With RollRun current,
    // IsStateOf<BaseMove>() is true and IsStateOf<Run>() is false, because the two are siblings.
    template <class S>
    bool IsStateOf() const {
        const CharacterState* state = GetCurrentState();
        // The null test covers both a missing machine and a machine with no current state; either
        // way the answer is false for any S.
        return state != nullptr && state->GetType().IsDerivedFrom(S::StaticType());
    }
    // The speed ramp of the game start writes into the factor.
    void SetSpeedFactor(float value) { currentSpeedFactor = value; }

    engine::Weak<engine::AnimationController> animator;
    engine::Weak<CandyPart> candy;
    engine::Weak<Quoriel::Entities::Node> candyContainer;
    engine::Weak<engine::SceneObject> stickEnd;
    glm::vec3 candyOffsetFromStickEnd{0.0f};  // in the stick end's space
    float candyRotationSpeed = 0.0f;
    bool isCandyUpdatable = true;
    engine::Weak<VfxContainer> effectsContainer;
    bool isFinishLineReached = false;
    bool isGrounded = false;
    engine::Sequence resourceDelay;
    // Starts with length 1 along Z, so a direction can be taken from it at once, which a zero
    // vector would not allow.
    glm::vec3 velocityRaw{0.0f, 0.0f, 1.0f};
    glm::vec3 interactionVelocity{0.0f};
    glm::vec3 currentVelocity{0.0f};
    // An entry turns null when its part is destroyed, and the list does not shrink by itself, so
    // check each one while walking it.
    std::vector<engine::Weak<CharacterPart>> parts;
    glm::vec3 pathStartPosition{0.0f};
    engine::Weak<engine::Rigidbody> body;
    engine::Weak<engine::Collider> collider;
    // Null until assigned, so an operation that reads the settings has to come after the one that
    // assigns them.
    Settings::CharacterSettings* currentSettings = nullptr;
    // SetSpeedFactor stores its value as given, without clamping, so keeping the range sensible is
    // up to its caller.
    float currentSpeedFactor = 0.0f;
    float speedDampingFactor = 1.0f;
    // Declared last and therefore destroyed first, while the character's other fields still exist
    // for the states to refer to.
    std::unique_ptr<CharacterStateMachine> stateMachine;
};

}  // namespace Quoriel::Application::Entities
