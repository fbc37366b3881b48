#pragma once

#include <span>

#include "engine/anim/animation_controller.h"
#include "game/entities/element.h"

namespace Quoriel::Application::Entities {

class Player;

// Where the girl holds the candy, inside her model.
class Hand : public Quoriel::Entities::Node {
    FLOSS_OBJECT(Hand, Quoriel::Entities::Node, "Quoriel.Application.Entities.Hand")

public:
    // Room for the candy it will hold, made with the level rather than at the catch.
    void OnObjectCreated() override {
        Node::OnObjectCreated();
        GetTransform().ReserveChildren(GetTransform().ChildCount() + 1);
    }
};

// The girl at the finish: she catches the candy, looks at it and shows whether she liked it.
class Girl : public ElementPartial {
    FLOSS_OBJECT(Girl, ElementPartial, "Quoriel.Application.Entities.Girl")

public:
    static constexpr const char* isCatchingParameter = "IsCatching";
    static constexpr const char* isLevelSucceededParameter = "IsLevelSucceded";
    static constexpr const char* isLevelFailedParameter = "IsLevelFailed";
    static constexpr const char* isEvaluatingParameter = "IsEvaluating";

    static std::span<const Attributes::SubscribeToMainMethodAttribute> PartialMethods();

    virtual void ResetAnimations();
    virtual void SetCatchingEnabled(bool value) { isCatching = value; }
    virtual void SetEvaluatingEnabled(bool value) { isEvaluating = value; }
    virtual void SetSucceeded(bool value) {
        isSucceeded = value;
        isFailed = !value;
    }
    virtual engine::AnimationController* GetAnimator();
    virtual void UpdateAnimations();

    bool IsEvaluating() const { return isEvaluating; }
    bool IsCatching() const { return isCatching; }
    bool IsSucceeded() const { return isSucceeded; }
    bool IsFailed() const { return isFailed; }
    Hand* GetHand();

private:
    engine::Weak<engine::AnimationController> animator;
    engine::Weak<Hand> hand;
    bool animatorLooked = false;
    bool isCatching = false;
    bool isEvaluating = false;
    bool isFailed = false;
    bool isSucceeded = false;
};

// The candy's flight from the stick into the girl's hand, her judgement and the verdict; played
// by the player's finish-run state.
void PlayFinishSequence(Player& player);

}  // namespace Quoriel::Application::Entities
