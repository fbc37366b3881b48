/*
 * Stores shader properties as a flat list with one entry per id, and reads them back by kind. The
 * setters go through Slot, which finds or appends the entry, and then overwrite both value and
 * texture so that nothing of an earlier kind remains. The getters go through Find and check the
 * kind before they write to their output.
 */
#include "engine/render/property_sheet.h"

#include <algorithm>

#include "engine/render/texture.h"

namespace engine {

namespace {
bool IsFloatKind(ShaderPropertyType t) {
    return t == ShaderPropertyType::Float || t == ShaderPropertyType::Range;
}
}  // namespace

// Retypes an existing entry in place, which keeps ids unique, but leaves its old value for the
// caller to overwrite. The reference is good only until entries_ next grows or shrinks.
PropertySheet::Entry& PropertySheet::Slot(int id, ShaderPropertyType type) {
    for (Entry& e : entries_) {
        if (e.id == id) {
            e.type = type;
            return e;
        }
    }
    Entry& e = entries_.emplace_back();
    e.id = id;
    e.type = type;
    return e;
}

void PropertySheet::SetFloat(int id, float value) {
    Entry& e = Slot(id, ShaderPropertyType::Float);
    e.value = glm::vec4(value, 0.0f, 0.0f, 0.0f);
    e.texture.Reset();
}

void PropertySheet::SetColor(int id, const Color& value) {
    Entry& e = Slot(id, ShaderPropertyType::Color);
    e.value = value.ToVec4();
    e.texture.Reset();
}

void PropertySheet::SetVector(int id, const glm::vec4& value) {
    Entry& e = Slot(id, ShaderPropertyType::Vector);
    e.value = value;
    e.texture.Reset();
}

void PropertySheet::SetTexture(int id, Texture* texture) {
    Entry& e = Slot(id, ShaderPropertyType::Texture);
    e.value = glm::vec4(0.0f);
    e.texture = texture;
}

const PropertySheet::Entry* PropertySheet::Find(int id) const {
    for (const Entry& e : entries_) {
        if (e.id == id) {
            return &e;
        }
    }
    return nullptr;
}

bool PropertySheet::GetFloat(int id, float& out) const {
    const Entry* e = Find(id);
    if (e == nullptr || !IsFloatKind(e->type)) {
        return false;
    }
    out = e->value.x;
    return true;
}

bool PropertySheet::GetColor(int id, Color& out) const {
    // Colours and vectors are both four floats; either reads as the other, as shaders see them.
    const Entry* e = Find(id);
    if (e == nullptr ||
        (e->type != ShaderPropertyType::Color && e->type != ShaderPropertyType::Vector)) {
        return false;
    }
    out = Color(e->value);
    return true;
}

bool PropertySheet::GetVector(int id, glm::vec4& out) const {
    const Entry* e = Find(id);
    if (e == nullptr ||
        (e->type != ShaderPropertyType::Color && e->type != ShaderPropertyType::Vector)) {
        return false;
    }
    out = e->value;
    return true;
}

bool PropertySheet::GetTexture(int id, Texture*& out) const {
    const Entry* e = Find(id);
    if (e == nullptr || e->type != ShaderPropertyType::Texture) {
        return false;
    }
    // True means the entry exists and is a texture; the pointer can still be null, as after
    // SetTexture with null.
    out = e->texture.Get();
    return true;
}

void PropertySheet::RemoveType(ShaderPropertyType type) {
    // Asking for Float or Range drops both kinds; any other type has to match exactly.
    const bool floats = IsFloatKind(type);
    std::erase_if(entries_,
                  [&](const Entry& e) { return floats ? IsFloatKind(e.type) : e.type == type; });
}

void PropertySheet::Remove(int id) {
    std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
}

bool operator==(const PropertySheet& a, const PropertySheet& b) {
    if (a.entries_.size() != b.entries_.size()) {
        return false;
    }
    // Equal sizes and unique ids make this one-way search enough, and the order of entries does
    // not matter: ids {1, 2} can equal {2, 1}.
    for (const PropertySheet::Entry& e : a.entries_) {
        const PropertySheet::Entry* other = b.Find(e.id);
        if (other == nullptr || other->type != e.type || other->value != e.value ||
            other->texture != e.texture) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
