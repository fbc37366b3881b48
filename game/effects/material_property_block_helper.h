#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/material_property_block.h"

namespace engine {
class Renderer;
class Texture;
}  // namespace engine

namespace Quoriel::Application::Entities {

// Overrides the base colour, the final colour or the base texture on a list of renderers through
// one property block, so objects sharing a material still show their own look. The block is made
// on first use and never cleared: every call re-applies what earlier calls set.
class MaterialPropertyBlockHelper : public engine::Component {
    FLOSS_OBJECT(MaterialPropertyBlockHelper, engine::Component,
                 "Quoriel.Application.Entities.MaterialPropertyBlockHelper")

public:
    enum class ColorTypes : int32_t { Final = 0, Base = 1 };

    static constexpr const char* materialFinalColorName = "_FinalColor";
    static constexpr const char* materialBaseColorName = "_BaseColor";
    static constexpr const char* materialBaseMapName = "_BaseMap";

    // Renderers the operations without an explicit renderer apply to, in this order. A renderer
    // that is gone reads as null and is skipped.
    std::vector<engine::Weak<engine::Renderer>> renderers;

    void SetColor(engine::Color32 color, ColorTypes colorType, int materialIndex);
    void SetColor(engine::Renderer& renderer, engine::Color32 color, ColorTypes colorType,
                  int materialIndex);
    void SetTexture(engine::Texture* texture, int materialIndex);
    void SetTexture(engine::Renderer& renderer, engine::Texture* texture, int materialIndex);

    // "_BaseColor" for Base, "_FinalColor" for Final, empty for anything else.
    static std::string_view GetColorPropertyName(ColorTypes colorType);

    // The shared block, or null before the first call.
    const engine::MaterialPropertyBlock* Block() const { return mpBlock.get(); }

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    // The shared block, made on first use; derived helpers write into the same one.
    engine::MaterialPropertyBlock& EnsureBlock();

    std::unique_ptr<engine::MaterialPropertyBlock> mpBlock;
};

}  // namespace Quoriel::Application::Entities
