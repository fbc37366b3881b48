#pragma once

#include <array>
#include <string>
#include <string_view>

namespace engine {

// The 32 layers of scene objects (rendering masks, physics matrix). The first ones are built in;
// the rest are named by the game.
class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int Default = 0;
    static constexpr int TransparentFX = 1;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int Water = 4;
    static constexpr int UI = 5;

    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name) {
        for (int i = 0; i < kCount; ++i) {
            if (!names_[i].empty() && names_[i] == name) {
                return i;
            }
        }
        return -1;
    }
    static const std::string& LayerToName(int layer) {
        static const std::string none;
        return layer >= 0 && layer < kCount ? names_[layer] : none;
    }
    // Names a user layer (8 and up).
    static void SetName(int layer, std::string name) {
        if (layer >= 8 && layer < kCount) {
            names_[layer] = std::move(name);
        }
    }

private:
    static inline std::array<std::string, kCount> names_{
        "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
};

}  // namespace engine
