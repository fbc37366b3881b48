#include "game/entities/elements_window.h"

#include <algorithm>

#include "engine/core/bounds.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "game/entities/interactables.h"

namespace Quoriel::Application::Entities {

void ElementsWindow::Collect(engine::SceneObject& root, float z, float ahead, float behind) {
    Clear();
    collected_ = true;
    ahead_ = ahead;
    behind_ = behind;
    // Kept from one level to the next; holds nothing once the call is over.
    static std::vector<Interactable*> found;
    root.GetComponentsInChildren(found, true);
    for (Interactable* element : found) {
        engine::SceneObject& object = element->Owner();
        engine::Transform* parent = object.GetTransform().Parent();
        // An element inside another sleeps with it.
        if (parent == nullptr ||
            (parent->Object().GetComponentInParent<Interactable>(true) != nullptr)) {
            continue;
        }
        Entry entry;
        entry.object = &object;
        entry.parent = &parent->Object();
        entry.from = entry.to = object.GetTransform().Position().z;
        if (engine::Collider* collider = element->GetCollider()) {
            const engine::Bounds bounds = collider->WorldBounds();
            entry.from = std::min(entry.from, bounds.Min().z);
            entry.to = std::max(entry.to, bounds.Max().z);
        }
        entry.awake = object.ActiveSelf();
        awake_ += entry.awake ? 1 : 0;
        entries_.push_back(entry);
    }
    found.clear();
    // Ties keep hierarchy order: a sort on (extent, position) is stable without the buffer a
    // stable sort would take.
    for (size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].order = static_cast<uint32_t>(i);
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.from != b.from ? a.from < b.from : a.order < b.order;
    });
    byEnd_.resize(entries_.size());
    for (uint32_t i = 0; i < byEnd_.size(); ++i) {
        byEnd_[i] = i;
    }
    std::sort(byEnd_.begin(), byEnd_.end(), [this](uint32_t a, uint32_t b) {
        const float ta = entries_[a].to;
        const float tb = entries_[b].to;
        return ta != tb ? ta < tb : a < b;
    });
    // Those outside the first window sleep now; those inside stay as they are.
    for (Entry& entry : entries_) {
        if (entry.from > z + ahead_ || entry.to < z - behind_) {
            SetAwake(entry, false);
        }
    }
    Advance(z);
}

void ElementsWindow::Advance(float z) {
    while (nextSleep_ < byEnd_.size() && entries_[byEnd_[nextSleep_]].to < z - behind_) {
        SetAwake(entries_[byEnd_[nextSleep_]], false);
        ++nextSleep_;
    }
    while (nextWake_ < entries_.size() && entries_[nextWake_].from <= z + ahead_) {
        Entry& entry = entries_[nextWake_];
        // One passed while asleep stays asleep.
        if (entry.to >= z - behind_) {
            SetAwake(entry, true);
        }
        ++nextWake_;
    }
}

void ElementsWindow::SetAwake(Entry& entry, bool awake) {
    if (entry.awake == awake) {
        return;
    }
    engine::SceneObject* object = entry.object.Get();
    engine::Transform* parent = object != nullptr ? object->GetTransform().Parent() : nullptr;
    // Gone, or taken elsewhere (a topping now on the candy): no longer the window's.
    if (object == nullptr || parent == nullptr || &parent->Object() != entry.parent.Get()) {
        entry.object.Reset();
        awake_ -= entry.awake ? 1 : 0;
        entry.awake = awake;
        return;
    }
    entry.awake = awake;
    awake_ = awake ? awake_ + 1 : awake_ - 1;
    object->SetActive(awake);
}

void ElementsWindow::Clear() {
    entries_.clear();
    byEnd_.clear();
    nextWake_ = nextSleep_ = awake_ = 0;
    collected_ = false;
}

}  // namespace Quoriel::Application::Entities
