/*
 * Writes colours and textures into a single property block and hands that block to renderers. The
 * overloads without a renderer walk the list in order and call the single-renderer overload for
 * each live entry, and that overload does the real work. Because one block serves them all, a
 * value set for one renderer also travels to the next renderer or slot the block is applied to.
 */
#include "game/effects/material_property_block_helper.h"

#include "engine/core/fields.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"

namespace Quoriel::Application::Entities {

namespace {
// The static local looks the id up on the first call and keeps it for the rest of the run.
int BaseMapId() {
    static const int id =
        engine::Shader::PropertyToID(MaterialPropertyBlockHelper::materialBaseMapName);
    return id;
}
}  // namespace

engine::MaterialPropertyBlock& MaterialPropertyBlockHelper::EnsureBlock() {
    if (!mpBlock) {
        mpBlock = std::make_unique<engine::MaterialPropertyBlock>();
    }
    return *mpBlock;
}

void MaterialPropertyBlockHelper::SetColor(engine::Color32 color, ColorTypes colorType,
                                           int materialIndex) {
    for (const auto& weak : renderers) {
        if (engine::Renderer* r = weak.Get()) {
            SetColor(*r, color, colorType, materialIndex);
        }
    }
}

void MaterialPropertyBlockHelper::SetColor(engine::Renderer& renderer, engine::Color32 color,
                                           ColorTypes colorType, int materialIndex) {
    engine::MaterialPropertyBlock& block = EnsureBlock();
    block.SetColor(GetColorPropertyName(colorType), engine::ToColor(color));
    // The block goes to the renderer after the write, so it already carries the new value.
    renderer.SetPropertyBlock(block, materialIndex);
}

void MaterialPropertyBlockHelper::SetTexture(engine::Texture* texture, int materialIndex) {
    for (const auto& weak : renderers) {
        if (engine::Renderer* r = weak.Get()) {
            SetTexture(*r, texture, materialIndex);
        }
    }
}

void MaterialPropertyBlockHelper::SetTexture(engine::Renderer& renderer, engine::Texture* texture,
                                             int materialIndex) {
    engine::MaterialPropertyBlock& block = EnsureBlock();
    block.SetTexture(BaseMapId(), texture);
    renderer.SetPropertyBlock(block, materialIndex);
}

std::string_view MaterialPropertyBlockHelper::GetColorPropertyName(ColorTypes colorType) {
    switch (colorType) {
        case ColorTypes::Base:
            return materialBaseColorName;
        case ColorTypes::Final:
            return materialFinalColorName;
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return {};
}

// The block is not visited: it is working state that later calls build up.
void MaterialPropertyBlockHelper::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    engine::Field(v, "renderers", renderers);
}

}  // namespace Quoriel::Application::Entities
