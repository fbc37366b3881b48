/*
 * Recolours material slots below the player from the shop's current choices, once at creation and
 * again on each skin change. Each chosen colour goes to the slots whose shared material path is on
 * the matching list.
 */
#include "game/effects/runner_skin.h"

#include <algorithm>

#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/effects/material_property_holder.h"
#include "game/events.h"
#include "game/flow/shop.h"

namespace Quoriel::Application::Effects {

void RunnerSkin::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "stickMaterials", stickMaterials);
    engine::Field(v, "outfitMaterials", outfitMaterials);
}

void RunnerSkin::OnObjectCreated() {
    skinChanged_ = Events::SkinChanged.Connect({this, &RunnerSkin::Apply});
    Apply();
}

void RunnerSkin::Apply() {
    using Panels::SkinKind;
    using Panels::SkinShop;
    // With no stick chosen its slots are left alone, so a colour applied earlier stays; the outfit
    // is decided separately.
    if (const auto* stick = SkinShop::Chosen(SkinKind::Stick)) {
        ApplyTo(stickMaterials, stick->color);
    }
    if (const auto* outfit = SkinShop::Chosen(SkinKind::Outfit)) {
        ApplyTo(outfitMaterials, outfit->color);
    }
}

void RunnerSkin::ApplyTo(const std::vector<std::string>& materials, const engine::Color& color) {
    std::vector<engine::Renderer*> renderers;
    Owner().GetComponentsInChildren(renderers, true);
    for (engine::Renderer* renderer : renderers) {
        const auto& shared = renderer->SharedMaterials();
        for (size_t slot = 0; slot < shared.size(); ++slot) {
            const engine::Material* material = shared[slot];
            // An empty slot has no path to compare. Matching is per slot: if only slot 1 holds a
            // listed material, slot 0 keeps its look.
            if (material != nullptr && std::find(materials.begin(), materials.end(),
                                                 material->Path()) != materials.end()) {
                Renderer_MPB::SetColor(*renderer, colorProperty, color, static_cast<int>(slot));
            }
        }
    }
}

}  // namespace Quoriel::Application::Effects
