// The skins shop played headless from the menu: a purchase spends the coins and is stored at
// once, a short balance is refused with nothing spent, and an owned item chosen colours the
// runner and comes back after a restart of the store.

#include <string>

#include "engine/prefs/preferences.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_text.h"
#include "game/effects/material_property_holder.h"
#include "game/entities/player.h"
#include "game/flow/shop.h"
#include "game/managers/characters_manager.h"
#include "game/managers/currency_manager.h"
#include "game_fixture.h"

namespace Quoriel::Application {
namespace {

using Managers::CurrencyManager;
using Panels::SkinKind;
using Panels::SkinShop;

// Drives the shop through the click events of its own buttons and judges the result from three
// sides: the price labels, the stored preferences and the colour overrides on the runner. Click
// and Price search below the shop pointer, so OpenShopFromMenu has to come before them;
// RunnerColor goes through the characters manager and needs no open shop.
class ShopTest : public testing::GameTest {
protected:
    void OpenShopFromMenu() {
        auto* opener = Find<Panels::ShopButton>();
        ASSERT_NE(opener, nullptr) << "the menu has a shop button";
        // Invokes the click event directly, with no pointer position involved. The half second
        // after it lets the shop finish opening; the assertion below requires it to be created and
        // its content unlocked before a test clicks in it.
        opener->GetComponent<Quoriel::Entities::Button>()->pointerClick.Invoke();
        Run(0.5f);
        shop = Find<Panels::Shop>();
        ASSERT_TRUE(shop != nullptr && shop->IsCreated() && !shop->IsContentLocked());
    }
    // Presses the first button below the shop with this name; the failure at the end is reached
    // only when no name matched.
    void Click(const std::string& name) {
        std::vector<Quoriel::Entities::Button*> buttons;
        shop->Owner().GetComponentsInChildren(buttons, true);
        for (Quoriel::Entities::Button* button : buttons) {
            if (button->GetName() == name) {
                button->pointerClick.Invoke();
                return;
            }
        }
        FAIL() << "no button " << name;
    }
    Quoriel::Entities::Text* Price(const std::string& swatch) {
        std::vector<Quoriel::Entities::Text*> texts;
        shop->Owner().GetComponentsInChildren(texts, true);
        for (Quoriel::Entities::Text* text : texts) {
            // Labels share the name "price", so the parent's name tells them apart: "stick.1"
            // picks the label directly under that swatch. Null means no such label.
            if (text->Owner().Name() == "price" &&
                text->GetTransform().Parent()->Object().Name() == swatch) {
                return text;
            }
        }
        return nullptr;
    }
    // The colour the runner's renderers of that material are given, or none.
    engine::Color RunnerColor(const std::string& material) {
        Entities::Player* player = Managers::CharactersManager::GetPlayer();
        if (player == nullptr) {
            // ASSERT macros need a function returning void, so this one records the failure and
            // returns a colour.
            ADD_FAILURE() << "no player";
            return engine::Color{0, 0, 0, 0};
        }
        std::vector<engine::Renderer*> renderers;
        player->Owner().GetComponentsInChildren(renderers, true);
        for (engine::Renderer* renderer : renderers) {
            const engine::Material* shared = renderer->SharedMaterial();
            // Matched by the path of the shared material; the first renderer that has it decides
            // the answer.
            if (shared == nullptr || shared->Path() != material) {
                continue;
            }
            const auto* holder = renderer->Owner().GetComponent<MaterialPropertyHolder>();
            // No override is a valid answer, given as all zeros without a failure; the trousers
            // check relies on it.
            if (holder == nullptr || holder->codeSet.empty()) {
                return engine::Color{0, 0, 0, 0};
            }
            // With several overrides in the set, the last one is read.
            return holder->codeSet.back().cVal;
        }
        ADD_FAILURE() << "no renderer of " << material;
        return engine::Color{0, 0, 0, 0};
    }
    // The index is also the number in the swatch's name: Item(SkinKind::Stick, 1) goes with
    // "stick.1".
    static const Settings::Skins::Skin& Item(SkinKind kind, size_t index) {
        return SkinShop::Items(kind)[index];
    }

    // Null until OpenShopFromMenu, which looks it up anew at each opening.
    Panels::Shop* shop = nullptr;
};

TEST_F(ShopTest, APurchaseSpendsAndIsStoredAShortBalanceSpendsNothing) {
    Boot();
    Run(1.0f);
    CurrencyManager::Add(100);
    OpenShopFromMenu();
    const auto& mint = Item(SkinKind::Stick, 1);
    const auto& gold = Item(SkinKind::Stick, 3);
    // The test holds only for prices where the first purchase is affordable and the second is not:
    // if mint cost 60, 40 would be left and gold would have to cost at least 41.
    ASSERT_LE(mint.price, 100);
    ASSERT_GT(gold.price, 100 - mint.price);
    EXPECT_EQ(Price("stick.1")->GetValue(), std::to_string(mint.price));

    Click("stick.1");
    const int32_t left = 100 - mint.price;
    EXPECT_EQ(CurrencyManager::Get(), left);
    EXPECT_TRUE(SkinShop::Owns(SkinKind::Stick, mint.name));
    // Ownership is a flag under the item's own key, while the choice is the item's name under the
    // key of its kind.
    EXPECT_EQ(engine::Preferences::GetInt("skins.stick." + mint.name, 0), 1);
    EXPECT_EQ(engine::Preferences::GetString("skins.stick"), mint.name);
    // The default is -1 because a price of exactly 100 leaves 0, and a default of 0 would then
    // pass with nothing stored.
    EXPECT_EQ(engine::Preferences::GetInt("values.currency", -1), left)
        << "the spent balance is stored before any level ends";
    EXPECT_EQ(Price("stick.1")->GetValue(), "IN USE");
    EXPECT_EQ(RunnerColor("Materials/Characters/stick"), mint.color);

    Click("stick.3");
    EXPECT_EQ(CurrencyManager::Get(), left);
    EXPECT_EQ(engine::Preferences::GetInt("values.currency", -1), left);
    EXPECT_FALSE(SkinShop::Owns(SkinKind::Stick, gold.name));
    EXPECT_EQ(engine::Preferences::GetInt("skins.stick." + gold.name, 0), 0);
    EXPECT_EQ(SkinShop::Chosen(SkinKind::Stick)->name, mint.name) << "the choice stays";
    EXPECT_TRUE(shop->IsShownShort(SkinKind::Stick, 3));
    auto* goldPrice = Price("stick.3")->GetComponent<engine::UIText>();
    EXPECT_EQ(goldPrice->GetColor(), shop->shortColor) << "the refused price turns red";
    EXPECT_EQ(Price("stick.3")->GetValue(), std::to_string(gold.price));
}

TEST_F(ShopTest, AnOwnedItemChosenColoursTheRunnerAndIsShownAfterARestart) {
    Boot();
    Run(1.0f);
    CurrencyManager::Add(500);
    OpenShopFromMenu();
    const auto& coral = Item(SkinKind::Outfit, 0);
    const auto& lilac = Item(SkinKind::Outfit, 1);
    ASSERT_EQ(coral.price, 0) << "the first outfit is owned from the start";
    EXPECT_EQ(Price("outfit.0")->GetValue(), "IN USE");

    // Buying also puts the item on, so the free outfit has to be clicked to take it off again.
    Click("outfit.1");  // bought
    Click("outfit.0");  // back to the free one
    const int32_t balance = CurrencyManager::Get();
    EXPECT_EQ(balance, 500 - lilac.price);
    EXPECT_EQ(engine::Preferences::GetString("skins.outfit"), coral.name);
    EXPECT_EQ(Price("outfit.1")->GetValue(), "OWNED");
    EXPECT_EQ(RunnerColor("Materials/Characters/runner.shirt"), coral.color);

    // The same click as the purchase, now on an owned item: an unchanged balance shows that it is
    // not charged twice.
    Click("outfit.1");  // owned: chosen again without paying
    EXPECT_EQ(CurrencyManager::Get(), balance);
    EXPECT_EQ(engine::Preferences::GetString("skins.outfit"), lilac.name);
    EXPECT_EQ(RunnerColor("Materials/Characters/runner.shirt"), lilac.color);
    // The outfit is the shirt: the trousers keep their own colour, so the runner never wears
    // one colour from neck to shoes.
    EXPECT_EQ(RunnerColor("Materials/Characters/runner.pants"), (engine::Color{0, 0, 0, 0}))
        << "the trousers are not overridden";
    Click("close");
    Run(0.5f);

    // A restart of the store: what it reads back is what the shop and the next runner show.
    ASSERT_TRUE(engine::Preferences::Save());
    // Closing and reopening on the same file, after a successful save, makes the checks below
    // depend on what was written.
    engine::Preferences::Close();
    engine::Preferences::Open(prefsFile.string());
    EXPECT_EQ(SkinShop::Chosen(SkinKind::Outfit)->name, lilac.name);
    EXPECT_TRUE(SkinShop::Owns(SkinKind::Outfit, lilac.name));
    OpenShopFromMenu();
    EXPECT_EQ(Price("outfit.1")->GetValue(), "IN USE");
    EXPECT_EQ(Price("outfit.0")->GetValue(), "OWNED");
    // The reset comes before the last colour check, and RunnerColor asks for the player again, so
    // it reads the runner present after the reset.
    Events::RequestReset();
    Run(0.5f);
    EXPECT_EQ(RunnerColor("Materials/Characters/runner.shirt"), lilac.color);
}

}  // namespace
}  // namespace Quoriel::Application
