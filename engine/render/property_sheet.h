#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <span>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"

namespace engine {

class Texture;

// Kinds of shader properties, numbered as the game's data stores them.
enum class ShaderPropertyType : int32_t {
    Color = 0,
    Vector = 1,
    Float = 2,
    Range = 3,
    Texture = 4
};

// Named shader values by property id (Shader::PropertyToID): what a material, a property block
// and the global shader state hold. Small and searched linearly; setting a property that is
// already present allocates nothing.
class PropertySheet {
public:
    struct Entry {
        int id = 0;
        ShaderPropertyType type = ShaderPropertyType::Float;
        glm::vec4 value{0.0f};  // colour, vector, or the float in x
        Weak<Texture> texture;  // for Texture
    };

    void SetFloat(int id, float value);
    void SetColor(int id, const Color& value);
    void SetVector(int id, const glm::vec4& value);
    void SetTexture(int id, Texture* texture);

    const Entry* Find(int id) const;
    bool Has(int id) const { return Find(id) != nullptr; }
    // Each returns false (and leaves `out` alone) when the property is absent or of another kind.
    bool GetFloat(int id, float& out) const;
    bool GetColor(int id, Color& out) const;
    bool GetVector(int id, glm::vec4& out) const;
    bool GetTexture(int id, Texture*& out) const;

    // Removes every entry of one kind (Range counts as Float).
    void RemoveType(ShaderPropertyType type);
    void Remove(int id);
    void Clear() { entries_.clear(); }
    bool Empty() const { return entries_.empty(); }
    std::span<const Entry> Entries() const { return entries_; }

    friend bool operator==(const PropertySheet& a, const PropertySheet& b);

private:
    Entry& Slot(int id, ShaderPropertyType type);
    std::vector<Entry> entries_;
};

}  // namespace engine
