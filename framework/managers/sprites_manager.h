/*
 * Gives static access to one shared sprite catalogue, which Initialize fills and the getters read.
 */
#pragma once

#include "engine/render/sprite.h"
#include "framework/managers/catalogue.h"

namespace Quoriel::Managers {

// Every sprite under "Sprites", by name.
class SpritesManager {
public:
    static constexpr std::string_view spritesFolderName = "Sprites";

    static void Initialize() { Sprites().Load(); }
    static const std::vector<engine::Sprite*>& GetSprites() { return Sprites().All(); }
    static engine::Sprite* GetSpritesByName(std::string_view name) {
        return Sprites().ByName(name);
    }
    static void ResetForTests() { Sprites().Reset(); }

private:
    // The catalogue is built on the first call, whichever method makes it, so it does not depend
    // on the order in which static objects are initialised.
    static Catalogue<engine::Sprite>& Sprites() {
        static Catalogue<engine::Sprite> catalogue(spritesFolderName, "Sprite");
        return catalogue;
    }
};

}  // namespace Quoriel::Managers
