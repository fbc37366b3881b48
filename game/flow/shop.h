#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "appframe/connection.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "entities/text.h"
#include "game/flow/panels.h"
#include "game/flow/screens.h"
#include "game/settings/skins_settings.h"

namespace Quoriel::Application::Popups {

// The popup state the shop shows with, over the menu.
class Shop : public Popup {
    FLOSS_OBJECT(Shop, Popup, "Quoriel.Application.Popups.Shop")
};

}  // namespace Quoriel::Application::Popups

namespace Quoriel::Application::Panels {

// The runner's two coloured parts the shop sells looks for.
enum class SkinKind { Stick, Outfit };

// Owning, buying and choosing the shop's items. Stored under "skins.": "skins.stick" and
// "skins.outfit" hold the chosen item's name, "skins.stick.<name>" and "skins.outfit.<name>" are 1
// once the item is bought. Items come from "Settings/settings.skins"; one that costs nothing is
// owned without being bought.
class SkinShop {
public:
    static constexpr std::string_view storagePrefix = "skins.";

    enum class Result { Bought, Owned, Short, Unknown };

    // The items of `kind`; empty without the settings asset.
    static std::span<const ::Quoriel::Application::Settings::Skins::Skin> Items(SkinKind kind);
    static bool Owns(SkinKind kind, std::string_view name);
    // The chosen item: the stored one while it is still sold and owned, else the first owned
    // item, else none (the runner keeps its authored colours).
    static const ::Quoriel::Application::Settings::Skins::Skin* Chosen(SkinKind kind);
    // Buys item `index` (the balance drops by its price, saved at once) and chooses it. Short
    // when the balance is below the price: nothing changes.
    static Result Buy(SkinKind kind, size_t index);
    // Chooses an owned item; false for one not owned.
    static bool Choose(SkinKind kind, size_t index);

    static std::string ChosenKey(SkinKind kind);
    static std::string OwnedKey(SkinKind kind, std::string_view name);
};

// The shop: a row of swatches for the candy stick and one for the outfit, found by their
// buttons' names ("stick.0", "outfit.2"...). Each swatch has a "color" image, a "ring" shown
// while it is the chosen one and a "price" text: the price, or "OWNED", or "IN USE". A tap
// chooses an owned item and buys another; when the balance is short the price turns red and
// shakes and nothing is spent. The "balance" text shows the coins.
class Shop : public Panel {
    FLOSS_OBJECT(Shop, Panel, "Quoriel.Application.Panels.Shop")

public:
    static constexpr int swatchCount = 4;  // per row

    engine::Color priceColor{0.35f, 0.18f, 0.30f, 1.0f};
    engine::Color shortColor{0.90f, 0.12f, 0.15f, 1.0f};

    void OnObjectCreated() override;
    void OnStartShowing() override;
    void OnFinishShowing() override;
    void VisitFields(engine::FieldVisitor& v) override;

    // What a tap on a swatch does.
    SkinShop::Result Press(SkinKind kind, size_t index);
    virtual void OnClosePressed();

    // Whether the swatch's price shows the refusal.
    bool IsShownShort(SkinKind kind, size_t index) const;
    // Shows every swatch and the balance as they are now.
    void Refresh();

private:
    struct Swatch {
        engine::Weak<Quoriel::Entities::Button> button;
        engine::Weak<engine::Image> color;
        engine::Weak<engine::Image> ring;
        engine::Weak<Quoriel::Entities::Text> price;
        engine::Tween shake;
        bool shownShort = false;
    };
    void OnCurrencyChanged();
    Swatch& SwatchOf(SkinKind kind, size_t index) {
        return swatches_[static_cast<int>(kind)][index];
    }
    const Swatch& SwatchOf(SkinKind kind, size_t index) const {
        return swatches_[static_cast<int>(kind)][index];
    }

    Swatch swatches_[2][swatchCount];
    engine::Weak<Quoriel::Entities::Text> balance_;
    Connection currencyChanged_;
};

// The menu's shop button: a click opens the shop.
class ShopButton : public Quoriel::Entities::Node {
    FLOSS_OBJECT(ShopButton, Quoriel::Entities::Node, "Quoriel.Application.Panels.ShopButton")

public:
    void OnObjectCreated() override;
    virtual void OnPressed();
};

// Opens the shop over whatever is showing.
void OpenShop();

}  // namespace Quoriel::Application::Panels
