/*
 * Drives the player's states and tells the game what happens to the character. Run and RollRun
 * hand over to each other by one test, alive with the finger down, made after the base update.
 * FinishRun stops the runner and starts the finish sequence; the verdict comes later through
 * FinishLevel, which sends the finished or the lost event.
 */
#include "game/entities/player.h"

#include "framework/managers/pools_manager.h"
#include "game/effects/particles.h"
#include "game/entities/control.h"
#include "game/entities/current_level.h"
#include "game/events.h"

namespace Quoriel::Application::Entities {

std::span<const Entities::Attributes::SubscribeToMainMethodAttribute> Player::PartialMethods() {
    static constexpr Entities::Attributes::SubscribeToMainMethodAttribute methods[] = {
        FLOSS_PARTIAL_METHOD(Player, OnEnable, OnEnableEffects),
    };
    return methods;
}

void Player::Run::Update() {
    Character::Run::Update();
    if (host->IsRollStateAvailable()) {
        GoTo<Player::RollRun>();
    }
}

void Player::RollRun::Update() {
    Character::RollRun::Update();
    if (!host->IsRollStateAvailable()) {
        GoTo<Player::Run>();
    }
}

// Enters through the character's Finished, not the player's own, so PlayerFinished is not sent
// here. The sequence starts before listeners hear that the line was reached.
void Player::FinishRun::OnEnter(State* previousState) {
    Character::Finished::OnEnter(previousState);
    if (finishSequence != nullptr) {
        finishSequence(*host);
    }
    Events::PlayerReachedFinishLine.Call();
}

void Player::FinishRun::FinishLevel(bool levelSucceeded) {
    if (levelSucceeded) {
        Events::PlayerFinished.Call();
    } else {
        Events::PlayerLosed.Call();
    }
}

void Player::Finished::OnEnter(State* previousState) {
    Character::Finished::OnEnter(previousState);
    Events::PlayerFinished.Call();
}

void Player::Losed::OnEnter(State* previousState) {
    Character::Losed::OnEnter(previousState);
    Events::PlayerLosed.Call();
}

bool Player::IsGoingToRoll() {
    return Control::isPointerDown;
}

bool Player::IsRollStateAvailable() {
    return IsAlive() && Control::isPointerDown;
}

// Landings before the level starts are not announced.
void Player::OnGrounded() {
    if (CurrentLevel::IsStarted()) {
        Events::PlayerGrounded.Call();
    }
}

void Player::OnFlew() {
    Events::PlayerFlew.Call();
}

void Player::OnEnableEffects() {
    // Held weakly: if the callback runs after the player is gone, it does nothing.
    const engine::Weak<Player> self(*this);
    Managers::PoolsManager::CreateElement<CandyFliesParticles>([self](CandyFliesParticles& flies) {
        if (Player* player = self.Get()) {
            flies.Init(*player);
        }
    });
}

}  // namespace Quoriel::Application::Entities
