/*
 * Keeps the process-wide list of enabled renderers and each renderer's material slots, property
 * blocks and saved fields. OnEnabled and OnDisabled maintain the list that Active hands out. A
 * slot pairs a weak reference to a shared material with an optional owned instance, and MaterialAt
 * decides between them, so SharedMaterials reports what GetMaterial has created. The slot count
 * changes only through Resize, reached from the material setters and from field loading.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/asset_fields.h"

namespace engine {

namespace {

struct Registry {
    std::vector<Renderer*> active;
    uint64_t nextOrder = 1;
};

// Allocated once and never freed, so a renderer destroyed during program exit can still remove
// itself from the list.
Registry& GetRegistry() {
    static Registry* registry = new Registry();
    return *registry;
}

}  // namespace

// Covers a renderer destroyed while still registered, which would otherwise leave a dangling
// pointer in the list.
Renderer::~Renderer() {
    if (registered_) {
        std::erase(GetRegistry().active, this);
    }
}

// The span looks straight into the live vector: enabling or disabling a renderer while walking it
// can invalidate the walk.
std::span<Renderer* const> Renderer::Active() {
    return GetRegistry().active;
}

void Renderer::OnEnabled() {
    if (!registered_) {
        Registry& r = GetRegistry();
        r.active.push_back(this);
        // Numbers only grow and the renderer joins at the back, so the list stays sorted by them;
        // enabling again gives a new number and the last place.
        enableOrder_ = r.nextOrder++;
        registered_ = true;
    }
}

void Renderer::OnDisabled() {
    if (registered_) {
        std::erase(GetRegistry().active, this);
        registered_ = false;
    }
}

void Renderer::Resize(size_t count) {
    slots_.resize(count);
}

// A negative first becomes 0 without shortening the count: (-3, 10) gives 0 and 10. Any negative
// count is stored as -1, while 0 stays a real, empty range.
void Renderer::SetIndexRange(int32_t first, int32_t count) {
    rangeFirst_ = std::max(first, 0);
    rangeCount_ = count < 0 ? -1 : count;
}

void Renderer::SetSharedMaterial(Material* material) {
    if (slots_.empty()) {
        Resize(1);
    }
    Slot& s = slots_[0];
    // SharedMaterial may have returned this very instance; resetting it here would destroy the
    // material being assigned.
    if (s.instance && s.instance.get() == material) {
        return;
    }
    s.instance.reset();
    s.shared = material;
}

void Renderer::SetSharedMaterials(std::span<Material* const> materials) {
    // Shrinking also drops the instances and property blocks of the removed slots.
    Resize(materials.size());
    for (size_t i = 0; i < materials.size(); ++i) {
        Slot& s = slots_[i];
        if (s.instance && s.instance.get() == materials[i]) {
            continue;
        }
        s.instance.reset();
        s.shared = materials[i];
    }
}

Material* Renderer::MaterialAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= slots_.size()) {
        return nullptr;
    }
    const Slot& s = slots_[static_cast<size_t>(index)];
    return s.instance ? s.instance.get() : s.shared.Get();
}

// Refills a member vector, so the returned reference shows new contents after the next call.
const std::vector<Material*>& Renderer::SharedMaterials() const {
    sharedView_.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        sharedView_[i] = MaterialAt(static_cast<int>(i));
    }
    return sharedView_;
}

Material* Renderer::GetMaterial(int index) {
    if (index < 0 || static_cast<size_t>(index) >= slots_.size()) {
        return nullptr;
    }
    Slot& s = slots_[static_cast<size_t>(index)];
    if (!s.instance) {
        const Material* shared = s.shared.Get();
        if (shared == nullptr) {
            return nullptr;
        }
        // The shared reference stays beside the instance, which lets VisitFields still store the
        // asset.
        s.instance = shared->CreateInstance();
    }
    return s.instance.get();
}

const std::vector<Material*>& Renderer::GetMaterials() {
    instanceView_.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        instanceView_[i] = GetMaterial(static_cast<int>(i));
    }
    return instanceView_;
}

bool Renderer::HasInstance(int index) const {
    return index >= 0 && static_cast<size_t>(index) < slots_.size() &&
           slots_[static_cast<size_t>(index)].instance != nullptr;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
    rendererBlock_ = block;
    // Setting an empty block therefore removes the override.
    hasRendererBlock_ = !block.IsEmpty();
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block, int materialIndex) {
    if (materialIndex < 0) {
        SetPropertyBlock(block);
        return;
    }
    if (static_cast<size_t>(materialIndex) >= slots_.size()) {
        Log::Error("Renderer on '{}': material slot {} does not exist (it has {})", Name(),
                   materialIndex, slots_.size());
        return;
    }
    Slot& s = slots_[static_cast<size_t>(materialIndex)];
    s.block = block;
    s.hasBlock = !block.IsEmpty();
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
    out = rendererBlock_;
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out, int materialIndex) const {
    if (materialIndex < 0) {
        GetPropertyBlock(out);
    } else if (static_cast<size_t>(materialIndex) < slots_.size()) {
        out = slots_[static_cast<size_t>(materialIndex)].block;
    } else {
        // Unlike the setter, a missing slot is not logged; the caller just gets an empty block.
        out.Clear();
    }
}

bool Renderer::HasPropertyBlock() const {
    if (hasRendererBlock_) {
        return true;
    }
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.hasBlock; });
}

const MaterialPropertyBlock* Renderer::RendererBlock() const {
    return hasRendererBlock_ ? &rendererBlock_ : nullptr;
}

const MaterialPropertyBlock* Renderer::SlotBlock(int materialIndex) const {
    if (materialIndex < 0 || static_cast<size_t>(materialIndex) >= slots_.size()) {
        return nullptr;
    }
    const Slot& s = slots_[static_cast<size_t>(materialIndex)];
    return s.hasBlock ? &s.block : nullptr;
}

// Default for renderers without a shape of their own: a box of zero size at the object's position.
Bounds Renderer::GetBounds() const {
    return Bounds(GetTransform().Position(), glm::vec3(0.0f));
}

glm::mat4 Renderer::GetDrawMatrix() const {
    return GetTransform().LocalToWorldMatrix();
}

void Renderer::VisitFields(FieldVisitor& v) {
    Super::VisitFields(v);
    // Kept per thread with its room: copying a template's renderers makes no list for each.
    thread_local std::vector<Weak<Material>> shared;
    shared.clear();
    for (const Slot& s : slots_) {
        shared.push_back(s.shared);
    }
    const size_t before = shared.size();
    AssetListField(v, "materials", shared);
    // A visitor that loads may change the list's length; slots must match it before the loop below
    // indexes them.
    if (shared.size() != before) {
        Resize(shared.size());
    }
    for (size_t i = 0; i < shared.size(); ++i) {
        // Only changed slots lose their instance: going from {A, B} to {A, C} keeps slot 0's and
        // drops slot 1's. A visitor that merely reads changes nothing.
        if (slots_[i].shared != shared[i]) {
            slots_[i].shared = shared[i];
            slots_[i].instance.reset();
        }
    }
    Field(v, "shadowCastingMode", shadowCasting_);
    Field(v, "receiveShadows", receiveShadows_);
    Field(v, "sortingOrder", sortingOrder_);
}

}  // namespace engine
