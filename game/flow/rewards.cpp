/*
 * Pays a won level in coins and plays that payment out on the currency counter. The win event
 * counts the candy's haul, credits the balance at once and holds the counter at the old amount.
 * The banner component finds the tally, waits out its delay and starts the count, which ends by
 * releasing the hold; a reset or a disable of either component releases it early. The remaining
 * components close the finish screen, tint its veil and keep the level title current.
 */
#include "game/flow/rewards.h"

#include "engine/core/scratch.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "appframe/base_ui_state_machine.h"
#include "appframe/events.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "entities/button.h"
#include "framework/managers/canvas_manager.h"
#include "framework/managers/settings_manager.h"
#include "game/entities/candy.h"
#include "game/entities/interactables.h"
#include "game/entities/player.h"
#include "game/managers/characters_manager.h"
#include "game/managers/currency_manager.h"
#include "game/managers/levels_manager.h"
#include "game/settings/rewards_settings.h"

namespace Quoriel::Application::Panels {

using Managers::CurrencyManager;

WinHaul WinHaul::Of(Entities::Player* player) {
    WinHaul haul;
    Entities::CandyPart* candy = player != nullptr ? player->GetCandy() : nullptr;
    if (candy == nullptr) {
        return haul;
    }
    // Layer 0 is the start layer, there before the first gate.
    for (int i = 1; i < candy->GetRollsCount(); ++i) {
        const Entities::CandyRoll* roll = candy->GetRoll(i);
        if (roll != nullptr && roll->GetRollType() == Entities::Impact::Positive) {
            ++haul.goodLayers;
        }
    }
    // The engine's scratch list keeps its room, so a win allocates nothing; no scene pointers are
    // kept past the count.
    const engine::Scratch<std::vector<Entities::ToppingTrigger*>> toppings;
    toppings->clear();
    candy->Owner().GetComponentsInChildren(*toppings, true);
    haul.toppings = static_cast<int32_t>(toppings->size());
    toppings->clear();
    return haul;
}

int32_t WinHaul::Coins(const WinHaul& haul, const Settings::Rewards& settings, int32_t balance) {
    // Widened to 64 bits before multiplying, so large counts cannot overflow. Negative counts or
    // rates become 0 and take no coins away. 3 layers at 10 and 4 toppings at 5 make 50.
    const int64_t coins =
        static_cast<int64_t>(std::max(haul.goodLayers, 0)) *
            std::max(settings.coinsPerGoodLayer, 0) +
        static_cast<int64_t>(std::max(haul.toppings, 0)) * std::max(settings.coinsPerTopping, 0);
    // What the balance can still take: at 2147483600 the room is 47, so a haul worth 50 pays 47.
    const int64_t room =
        std::numeric_limits<int32_t>::max() - static_cast<int64_t>(std::max(balance, 0));
    return static_cast<int32_t>(std::clamp<int64_t>(coins, 0, room));
}

// CoinTally --------------------------------------------------------------------------------------

int32_t CoinTally::Balance() {
    return CurrencyManager::Get();
}

// Searches anew on each call, inactive objects included; null without a canvas or a tally, so
// callers check.
CoinTally* CoinTally::Find() {
    auto* canvas = Quoriel::Managers::CanvasManager::canvas.Get();
    return canvas != nullptr ? canvas->Owner().GetComponentInChildren<CoinTally>(true) : nullptr;
}

void CoinTally::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "currencyText", currencyText);
}

void CoinTally::OnObjectCreated() {
    levelSucceed_ = Events::LevelSucceed.Connect({this, &CoinTally::OnLevelSucceed});
    preReset_ = Events::PreReset.Connect({this, &CoinTally::OnPreReset});
}

void CoinTally::OnLevelSucceed(int /*level*/, int /*value*/) {
    auto* settings = Quoriel::Managers::SettingsManager::GetSettings<Settings::Rewards>();
    if (settings == nullptr) {
        return;
    }
    // Read before the payment: it limits the coins and is the amount the counter is held at.
    const int32_t before = Balance();
    const int32_t coins =
        WinHaul::Coins(WinHaul::Of(Managers::CharactersManager::GetPlayer()), *settings, before);
    // Stored even when 0, so a win without coins does not leave an earlier amount for the banner.
    lastReward_ = coins;
    if (coins <= 0) {
        return;
    }
    // Paid now, so that the level's end saves it; shown when the banner counts it in.
    CurrencyManager::Add(coins);
    // Set before Apply, because Shown() gives shown_ only while holding; otherwise the counter
    // would jump to the paid balance.
    holding_ = true;
    counting_ = false;
    shown_ = before;
    Apply();
}

void CoinTally::OnPreReset() {
    lastReward_ = 0;
    Release();
}

// Does nothing unless coins are held. A time of 0 or less finishes the count on its first late
// frame.
void CoinTally::BeginCount(float seconds) {
    if (!holding_) {
        return;
    }
    counting_ = true;
    elapsed_ = 0.0f;
    countTime_ = std::max(seconds, 0.0f);
}

void CoinTally::Release() {
    // The flags fall before Apply, so that Shown() reads the real balance. Without a hold the text
    // is left alone.
    const bool held = holding_;
    holding_ = false;
    counting_ = false;
    if (held) {
        Apply();
    }
}

void CoinTally::OnLateFrame() {
    if (!holding_) {
        return;
    }
    if (counting_) {
        // Unscaled, so the count keeps its pace whatever the game's time scale.
        elapsed_ += engine::Time::UnscaledDeltaTime();
        const float done = countTime_ > 0.0f ? std::min(elapsed_ / countTime_, 1.0f) : 1.0f;
        const int32_t balance = Balance();
        // Counts back from the live balance, so other currency changes show during the count too.
        // With a balance of 150 and a reward of 50, half way gives 150 - 25 = 125.
        shown_ = balance - static_cast<int32_t>(static_cast<float>(lastReward_) * (1.0f - done));
        if (done >= 1.0f) {
            Release();
            return;
        }
    }
    // Every frame while held: the counter's own panel shows the whole balance when it comes in.
    Apply();
}

void CoinTally::OnDisabled() {
    Release();
}

void CoinTally::Apply() {
    Quoriel::Entities::Text* text = currencyText.Get();
    if (text == nullptr) {
        return;
    }
    const int values[] = {Shown()};
    text->SetData(values);
}

// WinReward --------------------------------------------------------------------------------------

void WinReward::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "amountText", amountText);
    engine::Field(v, "delay", delay);
}

// Starts the wait afresh on each enabling. The amount is read once, here, so a win paid later
// would not show in it.
void WinReward::OnEnabled() {
    waited_ = 0.0f;
    started_ = false;
    const CoinTally* tally = CoinTally::Find();
    if (Quoriel::Entities::Text* text = amountText.Get()) {
        const int values[] = {tally != nullptr ? tally->LastReward() : 0};
        text->SetData(values);
    }
}

void WinReward::OnLateFrame() {
    if (started_) {
        return;
    }
    waited_ += engine::Time::UnscaledDeltaTime();
    if (waited_ < delay) {
        return;
    }
    // Set before the lookup, so the count is asked for once per enabling, tally found or not.
    started_ = true;
    if (CoinTally* tally = CoinTally::Find()) {
        const auto* settings = Quoriel::Managers::SettingsManager::GetSettings<Settings::Rewards>();
        tally->BeginCount(settings != nullptr ? settings->countTime : 0.0f);
    }
}

void WinReward::OnDisabled() {
    // Leaving before the count is over shows the whole balance.
    if (CoinTally* tally = CoinTally::Find()) {
        tally->Release();
    }
}

// FinishNext -------------------------------------------------------------------------------------

void FinishNext::OnObjectCreated() {
    if (auto* button = GetComponent<Quoriel::Entities::Button>()) {
        button->CallOnClick(*this, &FinishNext::OnPressed);
    }
}

void FinishNext::OnPressed() {
    BaseUIStateMachine::GetInstance().CloseScreen();
}

// FinishVeil -------------------------------------------------------------------------------------

void FinishVeil::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "winColor", winColor);
    engine::Field(v, "loseColor", loseColor);
}

void FinishVeil::OnEnabled() {
    OnLateFrame();
}

void FinishVeil::OnLateFrame() {
    if (auto* image = GetComponent<engine::Image>()) {
        // Chosen anew each late frame, so the tint follows the level's result even if that changes
        // while the veil is up.
        image->SetColor(Managers::LevelsManager::IsCurrentLevelSucceed() ? winColor : loseColor);
    }
}

// LevelTitle -------------------------------------------------------------------------------------

void LevelTitle::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "text", text);
}

void LevelTitle::OnEnabled() {
    // No index from 0 up equals -1, so the call below writes the text on each enabling.
    shown_ = -1;
    OnLateFrame();
}

void LevelTitle::OnLateFrame() {
    const int level = Managers::LevelsManager::GetCurrentLevelIndex();
    if (level == shown_) {
        return;
    }
    if (Quoriel::Entities::Text* t = text.Get()) {
        const int values[] = {level};
        t->SetData(values);
        // Remembered only once written: while the text is missing, later frames try again.
        shown_ = level;
    }
}

}  // namespace Quoriel::Application::Panels
