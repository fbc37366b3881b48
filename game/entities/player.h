#pragma once

#include <span>

#include "game/entities/character.h"

namespace Quoriel::Application::Entities {

// The one character the player controls: a held finger switches it between running and
// roll-running; it tells the game when it lands, flies, reaches the finish, finishes or loses.
class Player : public Character {
    FLOSS_OBJECT(Player, Character, "Quoriel.Application.Entities.Player")

public:
    class Run : public Character::Run {
        FLOSS_OBJECT(Run, Character::Run, "Quoriel.Application.Entities.Player.Run")

    public:
        Player* host = nullptr;
        void Update() override;
    };
    class RollRun : public Character::RollRun {
        FLOSS_OBJECT(RollRun, Character::RollRun, "Quoriel.Application.Entities.Player.RollRun")

    public:
        Player* host = nullptr;
        void Update() override;
    };
    // A kind of Finished: the runner stops at once at the finish line.
    class FinishRun : public Character::Finished {
        FLOSS_OBJECT(FinishRun, Character::Finished,
                     "Quoriel.Application.Entities.Player.FinishRun")

    public:
        Player* host = nullptr;
        void OnEnter(State* previousState) override;
        virtual void FinishLevel(bool levelSucceeded);
    };
    class Finished : public Character::Finished {
        FLOSS_OBJECT(Finished, Character::Finished, "Quoriel.Application.Entities.Player.Finished")

    public:
        Player* host = nullptr;
        void OnEnter(State* previousState) override;
    };
    class Losed : public Character::Losed {
        FLOSS_OBJECT(Losed, Character::Losed, "Quoriel.Application.Entities.Player.Losed")

    public:
        Player* host = nullptr;
        void OnEnter(State* previousState) override;
    };

    static std::span<const StateClass> NestedStates() {
        return StateClasses<Run, RollRun, FinishRun, Finished, Losed>();
    }
    static std::span<const Entities::Attributes::SubscribeToMainMethodAttribute> PartialMethods();

    // The finish sequence the finish-run state plays once the runner stops; the finish block
    // sets it (the girl catches and judges the candy there). Without one nothing more happens.
    static inline void (*finishSequence)(Player& player) = nullptr;

    bool IsGoingToRoll() override;
    bool IsRollStateAvailable() override;
    void OnGrounded() override;
    void OnFlew() override;
    void OnEnableEffects() override;
};

}  // namespace Quoriel::Application::Entities
