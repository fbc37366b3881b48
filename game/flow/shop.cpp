/*
 * Sells and selects skins, with the rules kept apart from their display. SkinShop holds no state
 * of its own: it works out ownership and the choice on each call from the settings asset, the
 * storage and the coin balance. Shop maps a tap to SkinShop::Buy by the swatch's position in the
 * item list, then redraws everything through Refresh. The one thing the panel remembers itself is
 * which swatches were refused since it was last opened. A new choice is announced through
 * Events::SkinChanged after it has been saved.
 */
#include "game/flow/shop.h"

#include <string>

#include "appframe/base_ui_state_machine.h"
#include "engine/ui/ui_text.h"
#include "framework/managers/settings_manager.h"
#include "framework/managers/storage_manager.h"
#include "game/events.h"
#include "game/managers/currency_manager.h"

namespace Quoriel::Application::Panels {

namespace {

using Managers::CurrencyManager;
using Quoriel::Managers::StorageManager;
using Skin = ::Quoriel::Application::Settings::Skins::Skin;

// Both Shop loops run over this list, and a kind's value is also its row in swatches_, so a new
// kind needs an entry here, a name in KindName, a list in Items and another row in that array.
constexpr SkinKind kinds[] = {SkinKind::Stick, SkinKind::Outfit};

std::string_view KindName(SkinKind kind) {
    return kind == SkinKind::Stick ? "stick" : "outfit";
}

}  // namespace

std::string SkinShop::ChosenKey(SkinKind kind) {
    return std::string(storagePrefix) + std::string(KindName(kind));
}

// The key is built on the item's name and not its index, so reordering the asset's list keeps
// purchases, while renaming an item loses them. An outfit called "red" gives "skins.outfit.red".
std::string SkinShop::OwnedKey(SkinKind kind, std::string_view name) {
    return ChosenKey(kind) + "." + std::string(name);
}

std::span<const Skin> SkinShop::Items(SkinKind kind) {
    const auto* skins =
        Quoriel::Managers::SettingsManager::GetSettings<::Quoriel::Application::Settings::Skins>();
    if (skins == nullptr) {
        return {};
    }
    // The span looks into the settings asset and copies nothing, so it and the pointers Chosen
    // takes from it are good only while that asset's lists stay in place.
    return kind == SkinKind::Stick ? std::span<const Skin>(skins->sticks)
                                   : std::span<const Skin>(skins->outfits);
}

bool SkinShop::Owns(SkinKind kind, std::string_view name) {
    for (const Skin& item : Items(kind)) {
        if (item.name == name) {
            // The price is read before the storage, so an item whose price is later set to 0
            // becomes owned by everyone. If a name occurs twice, the first entry decides.
            return item.price <= 0 || StorageManager::GetInt(OwnedKey(kind, name), 0) == 1;
        }
    }
    return false;  // no longer sold
}

// One pass serves both outcomes: a match with the stored name returns at once, and the first owned
// item is remembered in case none matches. With A free, B unowned and C owned, a stored "C" gives
// C and a stored "B" gives A. The fallback is not written back to storage.
const Skin* SkinShop::Chosen(SkinKind kind) {
    const std::string stored = StorageManager::GetString(ChosenKey(kind));
    const Skin* fallback = nullptr;
    for (const Skin& item : Items(kind)) {
        if (!Owns(kind, item.name)) {
            continue;
        }
        if (item.name == stored) {
            return &item;
        }
        if (fallback == nullptr) {
            fallback = &item;
        }
    }
    return fallback;
}

SkinShop::Result SkinShop::Buy(SkinKind kind, size_t index) {
    const auto items = Items(kind);
    if (index >= items.size()) {
        return Result::Unknown;
    }
    const Skin& item = items[index];
    // Ownership comes before the balance check, so tapping an owned item selects it without
    // charging again, even when the balance is below its price.
    if (Owns(kind, item.name)) {
        Choose(kind, index);
        return Result::Owned;
    }
    // A price equal to the balance is enough: 50 coins buy an item at 50 and leave 0, while 49
    // give Short.
    if (CurrencyManager::Get() < item.price) {
        return Result::Short;
    }
    CurrencyManager::Remove(item.price);
    // Has to be stored before Choose below, which asks Owns again and would refuse the item
    // without this key.
    StorageManager::SetInt(OwnedKey(kind, item.name), 1);
    CurrencyManager::Save();  // flushes the ownership with the balance
    Choose(kind, index);
    return Result::Bought;
}

bool SkinShop::Choose(SkinKind kind, size_t index) {
    const auto items = Items(kind);
    if (index >= items.size() || !Owns(kind, items[index].name)) {
        return false;
    }
    StorageManager::SetString(ChosenKey(kind), items[index].name);
    StorageManager::Save();
    // Raised after the name is stored, so a listener that calls Chosen gets the new item. Choosing
    // the current item again raises it too.
    Events::SkinChanged.Call();
    return true;
}

void Shop::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "priceColor", priceColor);
    engine::Field(v, "shortColor", shortColor);
}

void Shop::OnObjectCreated() {
    Panel::OnObjectCreated();
    for (SkinKind kind : kinds) {
        for (size_t i = 0; i < swatchCount; ++i) {
            Swatch& swatch = SwatchOf(kind, i);
            const std::string name = std::string(KindName(kind)) + "." + std::to_string(i);
            swatch.button = Named<Quoriel::Entities::Button>(Owner(), name);
            Quoriel::Entities::Button* button = swatch.button.Get();
            if (button == nullptr) {
                continue;
            }
            swatch.color = Named<engine::Image>(button->Owner(), "color");
            swatch.ring = Named<engine::Image>(button->Owner(), "ring");
            swatch.price = Named<Quoriel::Entities::Text>(button->Owner(), "price");
            // The click listener belongs to the button, so it holds the shop weakly and does
            // nothing once the shop is gone. The kind and index are captured by value because the
            // loop variables change.
            engine::Weak<Shop> self(this);
            button->pointerClick.AddListener([self, kind, i] {
                if (Shop* shop = self.Get()) {
                    shop->Press(kind, i);
                }
            });
        }
    }
    balance_ = Named<Quoriel::Entities::Text>(Owner(), "balance");
    OnClick<Shop>(*this, "close", &Shop::OnClosePressed);
    currencyChanged_ = Events::CurrencyChanged.Connect({this, &Shop::OnCurrencyChanged});
}

void Shop::OnCurrencyChanged() {
    if (IsCreated()) {  // a hidden shop costs a win nothing
        Refresh();
    }
}

void Shop::OnStartShowing() {
    Panel::OnStartShowing();
    for (auto& row : swatches_) {
        for (Swatch& swatch : row) {
            // A refusal lasts for one opening of the shop: it is cleared before the first Refresh,
            // so the prices start in their normal colour.
            swatch.shownShort = false;
        }
    }
    Refresh();
}

void Shop::OnFinishShowing() {
    Panel::OnFinishShowing();
    Refresh();
}

SkinShop::Result Shop::Press(SkinKind kind, size_t index) {
    const SkinShop::Result result = SkinShop::Buy(kind, index);
    // Buy accepts any index in the item list, which may be longer than a row, so the swatch bound
    // is checked separately before a swatch is touched.
    if (result == SkinShop::Result::Short && index < swatchCount) {
        Swatch& swatch = SwatchOf(kind, index);
        swatch.shownShort = true;
        if (Quoriel::Entities::Text* price = swatch.price.Get()) {
            if (swatch.shake) {
                swatch.shake.Kill(true);  // back at rest before the next shake starts from there
            }
            swatch.shake = price->Shake(0.35f, glm::vec3(14.0f, 0.0f, 0.0f), 14, 0.0f);
        }
    }
    Refresh();
    return result;
}

bool Shop::IsShownShort(SkinKind kind, size_t index) const {
    // The bound is tested first, so an index past the row answers false without reading outside
    // the array.
    return index < swatchCount && SwatchOf(kind, index).shownShort;
}

void Shop::Refresh() {
    for (SkinKind kind : kinds) {
        const auto items = SkinShop::Items(kind);
        const Skin* chosen = SkinShop::Chosen(kind);
        for (size_t i = 0; i < swatchCount; ++i) {
            Swatch& swatch = SwatchOf(kind, i);
            Quoriel::Entities::Button* button = swatch.button.Get();
            if (button == nullptr) {
                continue;
            }
            // A row longer than the asset's list hides the swatches it has nothing for.
            button->Owner().SetActive(i < items.size());
            if (i >= items.size()) {
                continue;
            }
            const Skin& item = items[i];
            const bool owned = SkinShop::Owns(kind, item.name);
            if (engine::Image* color = swatch.color.Get()) {
                color->SetColor(item.color);
            }
            if (engine::Image* ring = swatch.ring.Get()) {
                // Compares addresses, not names: Chosen returns a pointer into the same list that
                // Items spans, so one entry at most gets the ring even if two share a name.
                ring->Owner().SetActive(chosen == &item);
            }
            if (Quoriel::Entities::Text* price = swatch.price.Get()) {
                price->SetValue(chosen == &item ? "IN USE"
                                : owned         ? "OWNED"
                                                : std::to_string(item.price));
                if (auto* text = price->GetComponent<engine::UIText>()) {
                    // The refusal mark is not cleared by a purchase, so ownership is tested as
                    // well to take the red off an item that was refused and then bought.
                    text->SetColor(swatch.shownShort && !owned ? shortColor : priceColor);
                }
            }
        }
    }
    if (Quoriel::Entities::Text* balance = balance_.Get()) {
        const int values[] = {CurrencyManager::Get()};
        balance->SetData(values);
    }
}

void Shop::OnClosePressed() {
    BaseUIStateMachine::GetInstance().CloseCurrentPopup();
}

void ShopButton::OnObjectCreated() {
    Node::OnObjectCreated();
    if (auto* button = GetComponent<Quoriel::Entities::Button>()) {
        button->CallOnClick(*this, &ShopButton::OnPressed);
    }
}

void ShopButton::OnPressed() {
    OpenShop();
}

void OpenShop() {
    BaseUIStateMachine& ui = BaseUIStateMachine::GetInstance();
    if (!ui.IsPopupOnTop<Popups::Shop>()) {  // else already showing
        ui.ShowPopup<Popups::Shop>();
    }
}

}  // namespace Quoriel::Application::Panels
