#pragma once

#include <cstdint>
#include <vector>

#include "appframe/connection.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "entities/text.h"

namespace Quoriel::Application::Entities {
class Player;
class ToppingTrigger;
}  // namespace Quoriel::Application::Entities
namespace Quoriel::Application::Settings {
class Rewards;
}

namespace Quoriel::Application::Panels {

// What a win pays: the good layers of the candy (the start layer the level lends is not earned)
// and the toppings stuck to it.
struct WinHaul {
    int32_t goodLayers = 0;
    int32_t toppings = 0;

    static WinHaul Of(Entities::Player* player);
    // The coins for `haul` under `settings`, never past what the balance can still hold.
    static int32_t Coins(const WinHaul& haul, const Settings::Rewards& settings, int32_t balance);
};

// Beside the currency counter: pays a won level into the balance (through the currency
// manager, so it is announced and saved with the level's end), then holds the counter at the
// balance before it until the win banner counts the coins in.
class CoinTally : public engine::Component {
    FLOSS_OBJECT(CoinTally, engine::Component, "Quoriel.Application.Panels.CoinTally")

public:
    engine::Weak<Quoriel::Entities::Text> currencyText;

    // The coins the last win paid; 0 after a reset.
    int32_t LastReward() const { return lastReward_; }
    // The balance the counter shows now.
    int32_t Shown() const { return holding_ ? shown_ : Balance(); }
    bool IsHolding() const { return holding_; }
    // Counts the held coins into the counter over `seconds`.
    void BeginCount(float seconds);
    // Shows the whole balance at once.
    void Release();

    static CoinTally* Find();

    void OnObjectCreated() override;
    void OnLateFrame() override;
    void OnDisabled() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    static int32_t Balance();
    void OnLevelSucceed(int level, int value);
    void OnPreReset();
    void Apply();

    Connection levelSucceed_;
    Connection preReset_;
    int32_t lastReward_ = 0;
    int32_t shown_ = 0;
    bool holding_ = false;
    bool counting_ = false;
    float elapsed_ = 0.0f;
    float countTime_ = 0.0f;
};

// On the win banner: shows what the win paid and, once the banner has come in, counts it into
// the counter.
class WinReward : public engine::Component {
    FLOSS_OBJECT(WinReward, engine::Component, "Quoriel.Application.Panels.WinReward")

public:
    engine::Weak<Quoriel::Entities::Text> amountText;
    float delay = 0.4f;  // after the banner appears

    void OnEnabled() override;
    void OnLateFrame() override;
    void OnDisabled() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    float waited_ = 0.0f;
    bool started_ = false;
};

// The win screen's next button: closes the finish screen, on to the next level's menu.
class FinishNext : public engine::Component {
    FLOSS_OBJECT(FinishNext, engine::Component, "Quoriel.Application.Panels.FinishNext")

public:
    void OnObjectCreated() override;
    virtual void OnPressed();
};

// The finish screen's veil: light after a win, so that the win reads bright, dim after a loss.
class FinishVeil : public engine::Component {
    FLOSS_OBJECT(FinishVeil, engine::Component, "Quoriel.Application.Panels.FinishVeil")

public:
    engine::Color winColor{1.0f, 0.96f, 0.85f, 0.12f};
    engine::Color loseColor{0.10f, 0.05f, 0.15f, 0.35f};

    void OnEnabled() override;
    void OnLateFrame() override;
    void VisitFields(engine::FieldVisitor& v) override;
};

// On the menu: "LEVEL N", the number of the level the tap starts.
class LevelTitle : public engine::Component {
    FLOSS_OBJECT(LevelTitle, engine::Component, "Quoriel.Application.Panels.LevelTitle")

public:
    engine::Weak<Quoriel::Entities::Text> text;

    void OnEnabled() override;
    void OnLateFrame() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    int shown_ = -1;
};

}  // namespace Quoriel::Application::Panels
