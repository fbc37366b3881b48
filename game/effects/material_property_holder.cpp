/*
 * Gives a renderer its own material values by recording them as typed properties and writing them
 * into one property block per material slot. A call on Renderer_MPB finds or adds the holder on
 * the renderer's object and appends to codeSet, while AppendEditor fills editorSet. Append writes
 * the new property into the blocks, records it and hands the blocks to the renderer; ResetMPB
 * rebuilds the blocks from both lists. Blocks must match the renderer's slot count before a
 * property is written, and changes to them are passed on by Apply.
 */
#include "game/effects/material_property_holder.h"

#include <fmt/format.h>

#include "appframe/exception.h"
#include "engine/core/fields.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace Quoriel {

using engine::ShaderPropertyType;

// The constructors differ by value type: each sets the matching propType and fills just that value
// member, and Apply later reads only the member propType names.
MaterialPropertyHolder::MPB_Property::MPB_Property(int propertyId, const engine::Color& value,
                                                   int slot)
    : propType(ShaderPropertyType::Color), id(propertyId), materialIndex(slot), cVal(value) {}

MaterialPropertyHolder::MPB_Property::MPB_Property(int propertyId, const glm::vec4& value, int slot)
    : propType(ShaderPropertyType::Vector), id(propertyId), materialIndex(slot), vVal(value) {}

MaterialPropertyHolder::MPB_Property::MPB_Property(int propertyId, engine::Texture* value, int slot)
    : propType(ShaderPropertyType::Texture), id(propertyId), materialIndex(slot), tVal(value) {}

MaterialPropertyHolder::MPB_Property::MPB_Property(int propertyId, float value, int slot)
    : propType(ShaderPropertyType::Float), id(propertyId), materialIndex(slot), fVal(value) {}

void MaterialPropertyHolder::MPB_Property::Apply(engine::MaterialPropertyBlock& block) const {
    switch (propType) {
        case ShaderPropertyType::Color:
            block.SetColor(id, cVal);
            break;
        case ShaderPropertyType::Vector:
            block.SetVector(id, vVal);
            break;
        case ShaderPropertyType::Float:
            block.SetFloat(id, fVal);
            break;
        case ShaderPropertyType::Texture:
            // The texture is looked up through its handle at each replay, not once when the
            // property is recorded.
            block.SetTexture(id, tVal.Get());
            break;
        // Other property types write nothing to the block.
        default:
            break;
    }
}

void MaterialPropertyHolder::MPB_Property::Apply(
    std::vector<engine::MaterialPropertyBlock>& blocks) const {
    for (auto& block : blocks) {
        Apply(block);
    }
}

// Fields may be read or replaced by the visitor, so values held in another form go through a local
// and are stored back afterwards. The four value members are visited whatever propType is.
void MaterialPropertyHolder::MPB_Property::VisitFields(engine::FieldVisitor& v) {
    engine::Field(v, "propType", propType);
    // The name, not the id: ids are handed out per run.
    std::string property = engine::Shader::PropertyName(id);
    engine::Field(v, "property", property);
    // Turns the name, which the visitor may have replaced, back into this run's id; an empty name
    // becomes id 0.
    id = property.empty() ? 0 : engine::Shader::PropertyToID(property);
    engine::Field(v, "materialIndex", materialIndex);
    engine::Field(v, "vVal", vVal);
    engine::Texture* texture = tVal.Get();
    engine::Field(v, "tVal", texture);
    tVal = texture;
    engine::Field(v, "cVal", cVal);
    engine::Field(v, "fVal", fVal);
}

// Finds the renderer on the owner and keeps it in r, searching again whenever r is empty. Callers
// can use the result without a check, since a missing renderer throws.
engine::Renderer& MaterialPropertyHolder::RequireRenderer() {
    if (!r) {
        r = Owner().GetComponent<engine::Renderer>();
    }
    if (!r) {
        throw Exception("The object <b>" + Name() +
                        "</b> has no renderer for its material property holder");
    }
    return *r;
}

// Leaves one empty block per material slot. When the count is unchanged the existing blocks are
// cleared in place, otherwise the list is replaced. The renderer is not told here; that takes a
// call to Apply.
void MaterialPropertyHolder::Init() {
    engine::Renderer& renderer = RequireRenderer();
    const auto count = static_cast<size_t>(renderer.MaterialCount());
    if (mpb_perMaterial.size() == count) {
        for (auto& block : mpb_perMaterial) {
            block.Clear();
        }
    } else {
        mpb_perMaterial.assign(count, engine::MaterialPropertyBlock());
    }
}

// Slot -1 means every slot. With 3 slots, 0 to 2 write to one block, -1 writes to all three, and 3
// or -2 throws.
void MaterialPropertyHolder::ApplyToBlocks(const MPB_Property& prop) {
    if (prop.materialIndex == -1) {
        prop.Apply(mpb_perMaterial);
        return;
    }
    if (prop.materialIndex < 0 ||
        static_cast<size_t>(prop.materialIndex) >= mpb_perMaterial.size()) {
        throw Exception(
            fmt::format("The material slot <b>{}</b> does not exist on <b>{}</b> (it has {} slots)",
                        prop.materialIndex, Name(), mpb_perMaterial.size()));
    }
    prop.Apply(mpb_perMaterial[static_cast<size_t>(prop.materialIndex)]);
}

// Shared path for both lists. A slot that does not exist throws out of ApplyToBlocks, so the list
// keeps its old content and Apply is not reached.
void MaterialPropertyHolder::Append(std::vector<MPB_Property>& list, const MPB_Property& prop) {
    engine::Renderer& renderer = RequireRenderer();
    if (mpb_perMaterial.size() != static_cast<size_t>(renderer.MaterialCount())) {
        Init();  // the holder was added while inactive, or the renderer's slots changed
    }
    ApplyToBlocks(prop);  // checks the slot before anything is recorded
    list.push_back(prop);
    Apply();
}

void MaterialPropertyHolder::AppendCode(const MPB_Property& prop) {
    Append(codeSet, prop);
}

void MaterialPropertyHolder::AppendEditor(const MPB_Property& prop) {
    Append(editorSet, prop);
}

// Hands over each block under its own index, so position i in mpb_perMaterial must stay material
// slot i.
void MaterialPropertyHolder::Apply() {
    engine::Renderer& renderer = RequireRenderer();
    for (size_t i = 0; i < mpb_perMaterial.size(); ++i) {
        renderer.SetPropertyBlock(mpb_perMaterial[i], static_cast<int>(i));
    }
}

// Starts from empty blocks and replays the records in order, so a later entry replaces an earlier
// one for the same property and slot. If editorSet makes slot 0 red and codeSet makes it blue,
// blue remains. An entry for slot -1 likewise overrides earlier entries for single slots.
void MaterialPropertyHolder::ResetMPB() {
    Init();
    for (const auto& prop : editorSet) {
        ApplyToBlocks(prop);
    }
    for (const auto& prop : codeSet) {
        ApplyToBlocks(prop);
    }
    Apply();
}

void MaterialPropertyHolder::VisitFields(engine::FieldVisitor& v) {
    Super::VisitFields(v);
    // Only editorSet is visited; entries added through AppendCode live in codeSet and are not
    // passed on.
    engine::Field(v, "editorSet", editorSet);
}

// Looked up by name on each call, because ids differ between runs and cannot be written as
// constants.
int Renderer_MPB::colorPropID() {
    return engine::Shader::PropertyToID("_Color");
}

int Renderer_MPB::finalColorPropID() {
    return engine::Shader::PropertyToID("_FinalColor");
}

int Renderer_MPB::texturePropID() {
    return engine::Shader::PropertyToID("_MainTex");
}

// Reuses the holder already on the object, so successive calls add to the same lists and blocks.
// Append sizes the blocks when needed, so callers need not call Init on a new holder.
MaterialPropertyHolder& Renderer_MPB::GetDataHolder(engine::Renderer& renderer) {
    if (auto* holder = renderer.Owner().GetComponent<MaterialPropertyHolder>()) {
        return *holder;
    }
    return renderer.Owner().AddComponent<MaterialPropertyHolder>();
}

void Renderer_MPB::SetColor(engine::Renderer& renderer, const engine::Color& color,
                            int materialIndex) {
    SetColor(renderer, colorPropID(), color, materialIndex);
}

void Renderer_MPB::SetFinalColor(engine::Renderer& renderer, const engine::Color& color,
                                 int materialIndex) {
    SetColor(renderer, finalColorPropID(), color, materialIndex);
}

void Renderer_MPB::SetTexture(engine::Renderer& renderer, engine::Texture* texture,
                              int materialIndex) {
    SetTexture(renderer, texturePropID(), texture, materialIndex);
}

void Renderer_MPB::SetColor(engine::Renderer& renderer, std::string_view property,
                            const engine::Color& color, int materialIndex) {
    SetColor(renderer, engine::Shader::PropertyToID(property), color, materialIndex);
}

void Renderer_MPB::SetColor(engine::Renderer& renderer, int propertyId, const engine::Color& color,
                            int materialIndex) {
    // The type of the middle value picks the MPB_Property constructor: engine::Color is recorded
    // as Color here, while the glm::vec4 in SetVector is recorded as Vector.
    GetDataHolder(renderer).AppendCode({propertyId, color, materialIndex});
}

void Renderer_MPB::SetVector(engine::Renderer& renderer, std::string_view property,
                             const glm::vec4& value, int materialIndex) {
    SetVector(renderer, engine::Shader::PropertyToID(property), value, materialIndex);
}

void Renderer_MPB::SetVector(engine::Renderer& renderer, int propertyId, const glm::vec4& value,
                             int materialIndex) {
    GetDataHolder(renderer).AppendCode({propertyId, value, materialIndex});
}

void Renderer_MPB::SetTexture(engine::Renderer& renderer, std::string_view property,
                              engine::Texture* texture, int materialIndex) {
    SetTexture(renderer, engine::Shader::PropertyToID(property), texture, materialIndex);
}

void Renderer_MPB::SetTexture(engine::Renderer& renderer, int propertyId, engine::Texture* texture,
                              int materialIndex) {
    GetDataHolder(renderer).AppendCode({propertyId, texture, materialIndex});
}

void Renderer_MPB::SetFloat(engine::Renderer& renderer, std::string_view property, float value,
                            int materialIndex) {
    SetFloat(renderer, engine::Shader::PropertyToID(property), value, materialIndex);
}

// The slot is passed on unchecked and tested in ApplyToBlocks, so -1 reaches every slot and a slot
// that does not exist throws.
void Renderer_MPB::SetFloat(engine::Renderer& renderer, int propertyId, float value,
                            int materialIndex) {
    GetDataHolder(renderer).AppendCode({propertyId, value, materialIndex});
}

// Changes the material itself instead of a property block. Nothing is recorded in a holder, so
// ResetMPB neither undoes nor replays it.
void Material_Keywords::UpdateKeyword(engine::Material& material, std::string_view keyword,
                                      bool state) {
    material.SetKeyword(keyword, state);
}

}  // namespace Quoriel
