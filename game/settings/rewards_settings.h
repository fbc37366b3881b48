#pragma once

#include <cstdint>

#include "engine/core/fields.h"
#include "framework/settings/base_settings.h"

namespace Quoriel::Application::Settings {

// What a won level pays into the balance (the asset "Settings/settings.rewards"): coins for each
// good layer the candy carried home and for each topping stuck to it, and how long the win
// banner takes to count them into the counter.
class Rewards : public Quoriel::Settings::BaseSettings {
    FLOSS_OBJECT(Rewards, Quoriel::Settings::BaseSettings, "Quoriel.Application.Settings.Rewards")

public:
    static constexpr const char* menuPath = "Quoriel/Settings/Rewards";
    static constexpr int menuOrder = 310;

    int32_t coinsPerGoodLayer = 10;
    int32_t coinsPerTopping = 2;
    float countTime = 1.0f;

    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "coinsPerGoodLayer", coinsPerGoodLayer, {0, 1000});
        engine::Field(v, "coinsPerTopping", coinsPerTopping, {0, 1000});
        engine::Field(v, "countTime", countTime, {0, 10});
    }
};

}  // namespace Quoriel::Application::Settings
