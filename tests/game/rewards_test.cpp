// A win pays coins for the candy's good layers and toppings into the balance, announced and
// saved with the level's end; the counter holds the old balance until the win banner counts
// the coins in; a loss pays nothing; the menu names the level the tap starts.

#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/scene_object.h"
#include "framework/managers/settings_manager.h"
#include "game/entities/candy.h"
#include "game/entities/current_level.h"
#include "game/entities/interactables.h"
#include "game/entities/player.h"
#include "game/flow/panels.h"
#include "game/flow/rewards.h"
#include "game/settings/rewards_settings.h"
#include "game_fixture.h"

namespace Quoriel::Application {
namespace {

using Managers::CurrencyManager;
using Panels::WinHaul;

// Tests the pay for a win twice over: first as bare arithmetic on a table of hauls, then in a
// booted game where the fixture loads the candy by hand and raises the end event. The played tests
// follow the coins from the balance and the store to the counter on the screen, which lags behind
// on purpose. They read labels right after timed runs, so the run lengths and the count time set
// in the settings belong together.
TEST(WinHaulTest, CoinsPerLayerAndToppingNeverPastWhatTheBalanceHolds) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* what;
        WinHaul haul;
        int32_t perLayer, perTopping, balance;
        int32_t coins;
    };
    // Four layers at 10 and seven toppings at 2 make 54. Three million of each at 1000 come to
    // 6000000000, more than 32 bits hold, so the sum has to be formed in a wider type before it is
    // capped. With room for only 20 in the balance, five layers worth 50 pay 20. A count of -3 is
    // taken as 0, which leaves 2 toppings at 2, or 4.
    const Case cases[] = {
        {"nothing carried home", {0, 0}, 10, 2, 0, 0},
        {"layers and toppings", {4, 7}, 10, 2, 0, 54},
        {"toppings only", {0, 7}, 10, 2, 100, 14},
        {"free toppings", {3, 7}, 10, 0, 0, 30},
        {"a haul worth more than the balance can hold", {3000000, 3000000}, 1000, 1000, 0, kMax},
        {"a balance nearly full", {5, 0}, 10, 2, kMax - 20, 20},
        {"a balance already full", {5, 5}, 10, 2, kMax, 0},
        {"a damaged negative count pays nothing for it", {-3, 2}, 10, 2, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings::Rewards settings;
        settings.coinsPerGoodLayer = c.perLayer;
        settings.coinsPerTopping = c.perTopping;
        EXPECT_EQ(WinHaul::Coins(c.haul, settings, c.balance), c.coins);
    }
}

class RewardsTest : public testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Static, so the count of an earlier test would otherwise carry over.
        changes = 0;
        Events::CurrencyChanged += currencyChanged;
    }
    void TearDown() override {
        Events::CurrencyChanged -= currencyChanged;
        GameTest::TearDown();
    }
    // A missing label reads as "(none)", so it fails a comparison instead of crashing the test.
    static std::string Shown(const Quoriel::Entities::Text* text) {
        return text ? text->GetValue() : "(none)";
    }
    // Gives the candy `layers` more good layers and `toppings` toppings.
    static void Load(int layers, int toppings) {
        Entities::Player* player = Managers::CharactersManager::GetPlayer();
        ASSERT_NE(player, nullptr);
        Entities::CandyPart* candy = player->GetCandy();
        ASSERT_NE(candy, nullptr);
        // The gate is taken from the current level, so a level must be in play before Load is
        // called. A failed assertion leaves only Load, and the test goes on with an unloaded
        // candy.
        Entities::ResourceTrigger* gate = Entities::CurrentLevel::GetRandomResourceTrigger();
        ASSERT_NE(gate, nullptr);
        for (int i = 0; i < layers; ++i) {
            candy->CreateNewRoll(*gate);
        }
        for (int i = 0; i < toppings; ++i) {
            // Each topping is a child of the candy carrying a ToppingTrigger, which is enough for
            // the win to pay for it.
            engine::SceneObject& topping =
                engine::Scene::Active().CreateObject("topping", &candy->Owner().GetTransform());
            topping.AddComponent<Entities::ToppingTrigger>();
        }
    }

    static inline int changes = 0;
    Event<>::Subscriber currencyChanged{[] { ++changes; }};
};

TEST_F(RewardsTest, AWinPaysCountsInAndSavesALossPaysNothing) {
    Boot();
    Run(1.0f);
    auto* title = Find<Panels::LevelTitle>();
    auto* currency = Find<Panels::Currency>();
    auto* reward = Find<Panels::WinReward>();
    auto* next = Find<Panels::FinishNext>();
    ASSERT_TRUE(title && currency && reward && next);
    EXPECT_EQ(Shown(title->text.Get()), "LEVEL 1");
    auto* settings = Quoriel::Managers::SettingsManager::GetSettings<Settings::Rewards>();
    ASSERT_NE(settings, nullptr);
    // Overrides the loaded values in the shared settings object, so the sums below do not depend
    // on the asset: 3 * 10 + 4 * 2 = 38.
    settings->coinsPerGoodLayer = 10;
    settings->coinsPerTopping = 2;
    settings->countTime = 1.0f;

    Tap();
    Run(0.5f);
    Load(3, 4);
    Events::PlayerFinished.Call();
    EXPECT_EQ(CurrencyManager::Get(), 38) << "3 layers at 10 and 4 toppings at 2";
    EXPECT_EQ(changes, 1) << "announced once";
    EXPECT_EQ(engine::Preferences::GetInt("values.currency", -1), 38) << "saved with the end";

    // Until the banner has come in, the counter shows the balance before the win.
    Frame();
    EXPECT_EQ(Shown(currency->currencyText.Get()), "0");
    EXPECT_EQ(Shown(reward->amountText.Get()), "+38");
    // The first 0.4 s reach the start of the count, and 0.5 s is half of the one-second count, so
    // the number must lie strictly between 0 and 38. The later 0.7 s make 1.6 s in all, past the
    // end at about 1.4 s.
    Run(0.4f + 0.5f);
    const int midway = std::stoi(Shown(currency->currencyText.Get()));
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 38) << "counting";
    Run(0.7f);
    EXPECT_EQ(Shown(currency->currencyText.Get()), "38");

    // The next button goes on to the next level's menu.
    next->OnPressed();
    Run(0.5f);
    EXPECT_TRUE(Controllers::GlobalStateMachine::IsMenuState());
    EXPECT_EQ(Shown(title->text.Get()), "LEVEL 2");
    EXPECT_EQ(Shown(currency->currencyText.Get()), "38");

    Tap();
    Run(0.5f);
    // The candy is loaded before the loss too, so that an unchanged balance comes from losing and
    // not from having nothing to pay for.
    Load(2, 2);
    changes = 0;
    Events::PlayerLosed.Call();
    EXPECT_EQ(CurrencyManager::Get(), 38);
    EXPECT_EQ(changes, 0);
    Run(1.0f);
    EXPECT_EQ(Shown(currency->currencyText.Get()), "38");
}

// Leaving the win screen before the count is over shows the whole balance at once.
TEST_F(RewardsTest, LeavingBeforeTheCountShowsTheWholeBalance) {
    Boot();
    Run(1.0f);
    auto* currency = Find<Panels::Currency>();
    ASSERT_NE(currency, nullptr);
    auto* settings = Quoriel::Managers::SettingsManager::GetSettings<Settings::Rewards>();
    ASSERT_NE(settings, nullptr);
    // Only one second runs before the tap, so a count of five seconds cannot be over by then.
    settings->countTime = 5.0f;
    Tap();
    Run(0.5f);
    Load(1, 0);
    Events::PlayerFinished.Call();
    // The prices are left as loaded here, so the balance is read back and not worked out; it only
    // has to be more than zero for the counter to have something to skip.
    const int32_t balance = CurrencyManager::Get();
    ASSERT_GT(balance, 0);
    Run(1.0f);
    Tap();
    Run(0.5f);
    EXPECT_TRUE(Controllers::GlobalStateMachine::IsMenuState());
    EXPECT_EQ(Shown(currency->currencyText.Get()), std::to_string(balance));
}

}  // namespace
}  // namespace Quoriel::Application
