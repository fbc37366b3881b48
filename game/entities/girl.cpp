/*
 * Handles the girl at the end of the track and the finish played with her. Her four flags are
 * copied to the animation controller in the Update phase and cleared in Reset. PlayFinishSequence
 * takes the candy's container from the player and sets up separate sequences: the flight to her
 * hand with the evaluation after it, the container's turn, and the candy's own spin. The result is
 * read once at the start, and goes first to the player's FinishRun state and then to the girl.
 */
#include "game/entities/girl.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/tween/ease.h"
#include "game/entities/candy.h"
#include "game/entities/current_level.h"
#include "game/entities/player.h"
#include "game/managers/game_settings_manager.h"

namespace Quoriel::Application::Entities {

std::span<const Attributes::SubscribeToMainMethodAttribute> Girl::PartialMethods() {
    // Static because the returned span points into this array after the call is over.
    static constexpr Attributes::SubscribeToMainMethodAttribute methods[] = {
        FLOSS_PARTIAL_METHOD(Girl, Reset, ResetAnimations),
        FLOSS_PARTIAL_METHOD(Girl, Update, UpdateAnimations),
    };
    return methods;
}

void Girl::ResetAnimations() {
    // Only the flags change here; the controller receives the cleared values at the next
    // UpdateAnimations.
    isCatching = isEvaluating = isFailed = isSucceeded = false;
    if (engine::AnimationController* controller = GetAnimator()) {
        controller->SetEnabled(false);
        controller->SetEnabled(true);
    }
}

engine::AnimationController* Girl::GetAnimator() {
    // The search is made once, even if it finds nothing, so a girl without a controller does not
    // search her subtree on each update. A controller added later is not picked up.
    if (!animatorLooked) {
        animatorLooked = true;
        animator = Owner().GetComponentInChildren<engine::AnimationController>(true);
    }
    return animator.Get();
}

void Girl::UpdateAnimations() {
    engine::AnimationController* controller = GetAnimator();
    if (controller == nullptr) {
        return;
    }
    controller->SetBool(isLevelSucceededParameter, isSucceeded);
    controller->SetBool(isLevelFailedParameter, isFailed);
    controller->SetBool(isCatchingParameter, isCatching);
    controller->SetBool(isEvaluatingParameter, isEvaluating);
}

Hand* Girl::GetHand() {
    // Unlike the animator, the hand is searched for again whenever the handle is empty.
    if (hand.Get() == nullptr) {
        hand = Owner().GetComponentInChildren<Hand>(true);
    }
    return hand.Get();
}

namespace {

// Where the candy's centre sits from the hand, in radii of the candy.
constexpr float kHoldForward = 0.8f;
// With 0.8 forward the offset is exactly one radius long, since 0.64 + 0.36 = 1. A candy of radius
// 0.5 sits 0.4 in front of the hand and 0.3 above it.
constexpr float kHoldUp = 0.6f;

// Where the container goes so that the candy inside it (placed away from the container's origin,
// which is at the runner's feet) arrives at the hand plus `hold`. Taken afresh at every step: the
// hand moves with her animation and the container turns on its way.
glm::vec3 ContainerTarget(const Quoriel::Entities::Node& container, const CandyPart* candy,
                          const Hand& hand, const glm::vec3& hold) {
    // The offset is relative to the container, so distance already flown cancels out. Along one
    // axis, with the container at 0, the candy's centre at 2 and the hand at 10, the container is
    // sent to 8 and the centre lands on 10, before `hold` is added. Without a candy the
    // container's own origin goes to the hand.
    const glm::vec3 candyOffset =
        candy != nullptr ? candy->GetDrawnCenter() - container.GetPosition() : glm::vec3(0);
    return hand.GetPosition() + hold - candyOffset;
}

Girl* FindGirl() {
    Quoriel::Entities::Node* root = CurrentLevel::GetRoot();
    return root != nullptr ? root->Owner().GetComponentInChildren<Girl>(true) : nullptr;
}

}  // namespace

void PlayFinishSequence(Player& player) {
    const Settings::Application* app = Managers::SettingsManager::settings();
    const Settings::FinishSettings finish =
        app != nullptr ? app->finish : Settings::FinishSettings{};
    // Captured by value in the steps below, so FinishLevel and the girl get the same answer
    // whatever happens to the player meanwhile.
    const bool levelSucceeded = player.IsLastRollPositive();
    Girl* girl = FindGirl();
    Hand* hand = girl != nullptr ? girl->GetHand() : nullptr;
    if (hand == nullptr) {
        // A track without a girl (the test track) decides on its own.
        return;
    }
    // Taken from the player only once a hand is known to exist; the return above leaves the candy
    // where it was.
    Quoriel::Entities::Node* container = player.UnParentCandy();
    if (container == nullptr) {
        return;
    }
    girl->SetCatchingEnabled(true);

    // Everything below is reached through weak handles: the level or the player may be gone
    // before a step runs.
    engine::Weak<Quoriel::Entities::Node> weakContainer(container);
    engine::Weak<Hand> weakHand(hand);
    engine::Weak<Girl> weakGirl(girl);
    engine::Weak<Player> weakPlayer(&player);
    CandyPart* candy = player.GetCandy();
    engine::Weak<CandyPart> weakCandy(candy);
    // The flight blends from this fixed start. Blending from the current position at each step
    // would add up and distort the easing.
    const glm::vec3 positionFrom = container->GetPosition();
    // The candy rests on her palm, held out towards the runner: its centre a radius from the
    // hand, forward and up, so that she holds the ball rather than stands inside it.
    const float radius = candy != nullptr ? candy->GetDrawnRadius() : 0.0f;
    const glm::vec3 facing = girl->Owner().GetTransform().Forward();
    glm::vec3 ahead(facing.x, 0.0f, facing.z);
    const float aheadLength = glm::length(ahead);
    // Height is dropped and the length restored, so a tilted girl still holds the candy level in
    // front of her: (0, 0.6, 0.8) becomes (0, 0, 1). If she faces straight up or down no direction
    // is left, and the candy is only raised.
    ahead = aheadLength > 1e-4f ? ahead / aheadLength : glm::vec3(0.0f);
    const glm::vec3 hold = (ahead * kHoldForward + glm::vec3(0.0f, kHoldUp, 0.0f)) * radius;
    // The two parts add up to evaluatingTime. With a time of 2 and a ratio of 0.25, the level is
    // decided 0.5 after the catch and the girl reacts 1.5 later.
    const float evaluateBefore = finish.evaluatingTime * finish.screenTimeoutRatio;
    const float evaluateAfter = finish.evaluatingTime - evaluateBefore;

    player.Sequence({
        player
            .Value(finish.catchTime, 0.0f, 1.0f,
                   [weakContainer, weakHand, weakCandy, positionFrom, hold](float v) {
                       Quoriel::Entities::Node* c = weakContainer.Get();
                       Hand* h = weakHand.Get();
                       if (c != nullptr && h != nullptr) {
                           // Clamped so that the container stays between its start and the target.
                           // The target follows the hand, so 0.5 means halfway to where the hand
                           // is now.
                           const float t = std::clamp(v, 0.0f, 1.0f);
                           c->SetPosition(
                               positionFrom +
                               (ContainerTarget(*c, weakCandy.Get(), *h, hold) - positionFrom) * t);
                       }
                   })
            .SetEase(engine::Ease::InOutSine),
        player.Finish([weakContainer, weakHand, weakGirl] {
            Quoriel::Entities::Node* c = weakContainer.Get();
            Hand* h = weakHand.Get();
            if (c != nullptr && h != nullptr) {
                // From here the container is carried by the hand, so the flight has to be over
                // first.
                c->SetParent(h, true);
            }
            // Checked apart from the container and the hand: she begins evaluating even if either
            // is gone.
            if (Girl* g = weakGirl.Get()) {
                g->SetEvaluatingEnabled(true);
            }
        }),
        player.Delay(evaluateBefore),
        player.Finish([weakPlayer, levelSucceeded] {
            Player* p = weakPlayer.Get();
            if (p == nullptr || p->GetStateMachine() == nullptr) {
                return;
            }
            // The result counts only while the player is still in FinishRun. In another state, or
            // in none, the cast gives null and the result is dropped.
            if (auto* state =
                    dynamic_cast<Player::FinishRun*>(p->GetStateMachine()->GetCurrentState())) {
                state->FinishLevel(levelSucceeded);
            }
        }),
        player.Delay(evaluateAfter),
        player.Finish([weakGirl, levelSucceeded] {
            if (Girl* g = weakGirl.Get()) {
                g->SetSucceeded(levelSucceeded);
            }
        }),
    });

    const glm::vec3 rotateFrom = container->GetRotation();
    const glm::vec3 rotateTo = finish.candyInHandRotation;
    // Ends 0.05 before the flight, so the turn is done by the time the container is attached to
    // the hand. A catchTime of 0.8 gives 0.75; one below 0.05 gives 0 rather than a negative time.
    const float turnTime = std::max(0.0f, finish.catchTime - 0.05f);
    player.Sequence({
        player
            .Value(turnTime, 0.0f, 1.0f,
                   [weakContainer, rotateFrom, rotateTo](float v) {
                       if (Quoriel::Entities::Node* c = weakContainer.Get()) {
                           c->SetRotation(glm::vec3(
                               Quoriel::Entities::Base::LerpAngle(rotateFrom.x, rotateTo.x, v),
                               Quoriel::Entities::Base::LerpAngle(rotateFrom.y, rotateTo.y, v),
                               Quoriel::Entities::Base::LerpAngle(rotateFrom.z, rotateTo.z, v)));
                       }
                   })
            .SetEase(engine::Ease::InOutSine),
    });

    if (candy != nullptr) {
        // Runs on the candy itself, so this spin about its local x axis adds to the container's
        // turn. Each count is worth 180 degrees: 4 makes 720, two full revolutions.
        candy->Sequence({
            candy->RotateByLocal(turnTime, glm::vec3(finish.candyTurnsCount * 180.0f, 0.0f, 0.0f))
                .SetEase(engine::Ease::InOutSine),
        });
    }
}

}  // namespace Quoriel::Application::Entities
