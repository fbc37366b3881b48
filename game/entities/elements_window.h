#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/pooled_memory.h"
#include "engine/core/scene_object.h"

namespace Quoriel::Application::Entities {

// The elements of a level awake near the runner only: each element (the outermost Interactable
// of its subtree) is kept with its extent along the track, and it is active from when the runner
// comes within `ahead` of it until the runner is `behind` past it. Asleep, nothing of it runs,
// draws or touches (its hooks, particles and colliders follow its activation). The runner only
// goes forward, so an element wakes at most once and sleeps at most once after that; each
// advance looks at the elements that change and no others.
class ElementsWindow {
public:
    // Takes the elements below `root` and puts those outside the window around `z` to sleep.
    void Collect(engine::SceneObject& root, float z, float ahead, float behind);
    // Moves the window to `z`.
    void Advance(float z);
    void Clear();

    bool IsCollected() const { return collected_; }
    // Elements awake now.
    size_t AwakeCount() const { return awake_; }
    size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        engine::Weak<engine::SceneObject> object;
        engine::Weak<engine::SceneObject> parent;  // where it was placed
        float from = 0.0f;
        float to = 0.0f;
        bool awake = true;
        uint32_t order = 0;  // position in hierarchy order, which breaks ties of `from`
    };

    void SetAwake(Entry& entry, bool awake);

    // Pooled: the next level's window takes the room the last one left.
    engine::PooledVector<Entry> entries_;   // by `from`
    engine::PooledVector<uint32_t> byEnd_;  // entry indices by `to`
    size_t nextWake_ = 0;                   // first entry by `from` not yet reached
    size_t nextSleep_ = 0;                  // first entry by `to` not yet passed
    size_t awake_ = 0;
    float ahead_ = 0.0f;
    float behind_ = 0.0f;
    bool collected_ = false;
};

}  // namespace Quoriel::Application::Entities
