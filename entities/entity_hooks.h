#pragma once

#include <string_view>

#include "entities/hook.h"

namespace engine {
class Material;
class Mesh;
}  // namespace engine

namespace Quoriel {
class Pool;
}  // namespace Quoriel

namespace Quoriel::Entities {

class Node;

// What the entity base reaches in the layers above it, filled at start-up by those layers
// (Quoriel::InstallEntityHooks). An empty slot is an absent service: subscriptions and button
// events do nothing, a material or mesh asked for by name is not found, and a pooled node stays
// out of its pool, which is said.
struct EntityHooks {
    enum class ButtonEvent { Down, Up, Clicked };

    // The state-subscription binder of the application frame.
    static inline Hook<void(Node&)> subscribe{};
    static inline Hook<void(Node&)> unsubscribe{};
    // The frame's static button events.
    static inline Hook<void(ButtonEvent)> buttonEvent{};
    // The catalogues of materials and meshes, by name (they throw for an unknown name).
    static inline Hook<engine::Material*(std::string_view)> materialByName{};
    static inline Hook<engine::Mesh*(std::string_view)> meshByName{};
    // Takes back a pooled node at its index in the pool.
    static inline Hook<void(Pool&, int)> returnToPool{};

    // Empties every slot (tests that show an entity without the layers above).
    static void Clear() {
        subscribe.Clear();
        unsubscribe.Clear();
        buttonEvent.Clear();
        materialByName.Clear();
        meshByName.Clear();
        returnToPool.Clear();
    }
};

}  // namespace Quoriel::Entities
