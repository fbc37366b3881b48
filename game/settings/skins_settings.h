#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/fields.h"
#include "framework/settings/base_settings.h"

namespace Quoriel::Application::Settings {

// What the shop sells (the asset "Settings/settings.skins"): colours for the runner's candy stick
// and for its outfit, each with a price in coins. An item that costs nothing is owned from the
// start. Names are what the store keeps, so a renamed item is a new one.
class Skins : public Quoriel::Settings::BaseSettings {
    FLOSS_OBJECT(Skins, Quoriel::Settings::BaseSettings, "Quoriel.Application.Settings.Skins")

public:
    static constexpr const char* menuPath = "Quoriel/Settings/Skins";
    static constexpr int menuOrder = 320;

    struct Skin {
        std::string name;
        engine::Color color{1, 1, 1, 1};
        int32_t price = 0;

        void VisitFields(engine::FieldVisitor& v) {
            engine::Field(v, "name", name);
            engine::Field(v, "color", color);
            engine::Field(v, "price", price, {0, 100000});
        }
    };

    std::vector<Skin> sticks;
    std::vector<Skin> outfits;

    void VisitFields(engine::FieldVisitor& v) override {
        Super::VisitFields(v);
        engine::Field(v, "sticks", sticks);
        engine::Field(v, "outfits", outfits);
    }
};

}  // namespace Quoriel::Application::Settings
