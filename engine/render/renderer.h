#pragma once

#include <glm/mat4x4.hpp>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/bounds.h"
#include "engine/core/component.h"
#include "engine/core/pooled_memory.h"
#include "engine/render/dynamic_geometry.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/render_view.h"

namespace engine {

class Mesh;

enum class ShadowCastingMode : int32_t { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

// Base of everything that draws: materials per slot, property blocks, shadow flags, bounds.
// A disabled renderer (or one on an inactive object) draws nothing.
//
// Materials: each slot draws its shared material until someone asks for the renderer's own
// (GetMaterial / GetMaterials), which makes an instance: a copy owned by the renderer that lives
// until the slot is given another material or the renderer goes. From then on the slot draws the
// instance, and SharedMaterial(s) report it too. The field list stores the shared assets.
//
// Property blocks: values applied over the slot's material without changing it. A block given
// without a slot (or slot -1) applies to every slot; a slot's own block applies over that. A
// block for a slot the renderer does not have is an error (logged, nothing changes).
class Renderer : public Component {
    FLOSS_OBJECT(Renderer, Component, "Engine.Renderer")

public:
    Renderer() = default;
    ~Renderer() override;

    // Shared materials (what each slot draws).
    Material* SharedMaterial() const { return MaterialAt(0); }
    void SetSharedMaterial(Material* material);
    const std::vector<Material*>& SharedMaterials() const;
    void SetSharedMaterials(std::span<Material* const> materials);
    int MaterialCount() const { return static_cast<int>(slots_.size()); }
    // What slot `index` draws with: its instance if it has one, else its shared material.
    Material* MaterialAt(int index) const;

    // The renderer's own instances, made on first request (nullptr for a slot without material).
    Material* GetMaterial() { return GetMaterial(0); }
    Material* GetMaterial(int index);
    const std::vector<Material*>& GetMaterials();
    bool HasInstance(int index) const;

    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void SetPropertyBlock(const MaterialPropertyBlock& block, int materialIndex);
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    void GetPropertyBlock(MaterialPropertyBlock& out, int materialIndex) const;
    bool HasPropertyBlock() const;
    // The blocks drawing uses for a slot: renderer-wide, then the slot's own (either may be null).
    const MaterialPropertyBlock* RendererBlock() const;
    const MaterialPropertyBlock* SlotBlock(int materialIndex) const;

    ShadowCastingMode GetShadowCastingMode() const { return shadowCasting_; }
    void SetShadowCastingMode(ShadowCastingMode mode) { shadowCasting_ = mode; }
    bool ReceiveShadows() const { return receiveShadows_; }
    void SetReceiveShadows(bool receive) { receiveShadows_ = receive; }
    // Order among transparent renderers of one queue (higher draws later).
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // Mesh renderers: only `count` indices from `first` of each sub-mesh are drawn (counted from
    // the sub-mesh's start, clipped to it), for a shape part of which is known to be hidden; a
    // count below zero draws all of them (the default). Bounds, shadows and the drawing order stay
    // the whole mesh's; an empty range makes no draw but still casts.
    void SetIndexRange(int32_t first, int32_t count);
    void ClearIndexRange() { SetIndexRange(0, -1); }
    bool HasIndexRange() const { return rangeCount_ >= 0; }
    int32_t IndexRangeFirst() const { return rangeFirst_; }
    int32_t IndexRangeCount() const { return rangeCount_; }

    // World-space box around what it draws.
    virtual Bounds GetBounds() const;
    bool IsVisible() const { return IsActiveAndEnabled(); }

    // What the render system asks each frame. Mesh renderers give a mesh and its placement;
    // others write their triangles into the frame's geometry (in world space).
    enum class DrawKind { None, Mesh, Dynamic };
    virtual DrawKind GetDrawKind() const { return DrawKind::None; }
    virtual const Mesh* GetDrawMesh() const { return nullptr; }
    virtual glm::mat4 GetDrawMatrix() const;
    virtual void WriteGeometry(const RenderView& /*view*/, GeometryWriter& /*out*/) {}
    // Once per frame before any camera draws, with or without a GPU (trails sample here).
    virtual void PrepareFrame() {}
    // The material a slot draws with when it has none (null: the slot is skipped).
    virtual const Material* FallbackMaterial() const { return nullptr; }

    // Every enabled renderer on an active object, in the order they were enabled.
    static std::span<Renderer* const> Active();
    uint64_t EnableOrder() const { return enableOrder_; }

    void VisitFields(FieldVisitor& v) override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    struct Slot {
        Weak<Material> shared;
        std::unique_ptr<Material> instance;
        MaterialPropertyBlock block;
        bool hasBlock = false;
    };
    void Resize(size_t count);
    void RefreshViews() const;

    PooledVector<Slot> slots_;  // pooled: a level made again takes what the last one left
    MaterialPropertyBlock rendererBlock_;
    bool hasRendererBlock_ = false;
    ShadowCastingMode shadowCasting_ = ShadowCastingMode::On;
    bool receiveShadows_ = true;
    int32_t sortingOrder_ = 0;
    int32_t rangeFirst_ = 0;
    int32_t rangeCount_ = -1;
    uint64_t enableOrder_ = 0;
    bool registered_ = false;
    mutable std::vector<Material*> sharedView_;
    mutable std::vector<Material*> instanceView_;
};

}  // namespace engine
