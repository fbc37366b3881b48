#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/material_property_block.h"
#include "engine/render/property_sheet.h"

namespace engine {
class Material;
class Renderer;
class Texture;
}  // namespace engine

namespace Quoriel {

// Records every override made to the renderer on its object, per material slot, so the whole set
// can be cleared and rebuilt (ResetMPB). The lists only grow; later entries win over earlier ones
// for the same property and slot.
class MaterialPropertyHolder : public engine::Component {
    FLOSS_OBJECT(MaterialPropertyHolder, engine::Component, "Quoriel.MaterialPropertyHolder")

public:
    // One recorded override. Stored with the property's name, since numeric ids hold for one run
    // only.
    struct MPB_Property {
        engine::ShaderPropertyType propType = engine::ShaderPropertyType::Color;
        int32_t id = 0;
        int32_t materialIndex = -1;  // -1: every slot
        glm::vec4 vVal{0.0f};
        engine::Weak<engine::Texture> tVal;
        engine::Color cVal{0, 0, 0, 0};
        float fVal = 0.0f;

        MPB_Property() = default;
        MPB_Property(int propertyId, const engine::Color& value, int slot);
        MPB_Property(int propertyId, const glm::vec4& value, int slot);
        MPB_Property(int propertyId, engine::Texture* value, int slot);
        MPB_Property(int propertyId, float value, int slot);

        void Apply(engine::MaterialPropertyBlock& block) const;
        void Apply(std::vector<engine::MaterialPropertyBlock>& blocks) const;

        void VisitFields(engine::FieldVisitor& v);
    };

    std::vector<MPB_Property> codeSet;    // recorded while running
    std::vector<MPB_Property> editorSet;  // authored, stored with the scene
    std::vector<engine::MaterialPropertyBlock> mpb_perMaterial;
    engine::Weak<engine::Renderer> r;

    // Finds the renderer when needed and gives it one empty block per shared material (reusing the
    // blocks when their number still matches). Throws when the object has no renderer.
    void Init();
    void AppendCode(const MPB_Property& prop);
    void AppendEditor(const MPB_Property& prop);
    // Gives the renderer block i for material slot i.
    void Apply();
    // Clears the blocks and replays editorSet, then codeSet, in list order.
    void ResetMPB();

    void OnObjectCreated() override { Init(); }
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Renderer& RequireRenderer();
    void Append(std::vector<MPB_Property>& list, const MPB_Property& prop);
    void ApplyToBlocks(const MPB_Property& prop);
};

// Operations on any renderer that record an override through its object's holder (added when
// missing).
class Renderer_MPB {
public:
    static int colorPropID();
    static int finalColorPropID();
    static int texturePropID();

    static MaterialPropertyHolder& GetDataHolder(engine::Renderer& renderer);

    static void SetColor(engine::Renderer& renderer, const engine::Color& color, int materialIndex);
    static void SetFinalColor(engine::Renderer& renderer, const engine::Color& color,
                              int materialIndex);
    static void SetTexture(engine::Renderer& renderer, engine::Texture* texture, int materialIndex);

    static void SetColor(engine::Renderer& renderer, std::string_view property,
                         const engine::Color& color, int materialIndex);
    static void SetColor(engine::Renderer& renderer, int propertyId, const engine::Color& color,
                         int materialIndex);
    static void SetVector(engine::Renderer& renderer, std::string_view property,
                          const glm::vec4& value, int materialIndex);
    static void SetVector(engine::Renderer& renderer, int propertyId, const glm::vec4& value,
                          int materialIndex);
    static void SetTexture(engine::Renderer& renderer, std::string_view property,
                           engine::Texture* texture, int materialIndex);
    static void SetTexture(engine::Renderer& renderer, int propertyId, engine::Texture* texture,
                           int materialIndex);
    static void SetFloat(engine::Renderer& renderer, std::string_view property, float value,
                         int materialIndex);
    static void SetFloat(engine::Renderer& renderer, int propertyId, float value,
                         int materialIndex);
};

// Switches a shader keyword on a material.
class Material_Keywords {
public:
    static void UpdateKeyword(engine::Material& material, std::string_view keyword, bool state);
};

}  // namespace Quoriel
