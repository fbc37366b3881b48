#pragma once

#include <utility>
#include <variant>
#include <vector>

#include "engine/core/fields.h"

namespace engine {

// Maps references inside a copied tree to their counterparts in the copy. Filled while the copy
// is built, then sealed (sorted) once and looked up; cleared, it keeps its room for the next copy.
class ReferenceMap {
public:
    void Clear() {
        entries_.clear();
        sorted_ = true;
    }
    void Add(ObjectId from, ObjectId to);
    void Seal();
    // The counterpart of `from`, null when it is not part of the copied tree.
    const ObjectId* Find(ObjectId from) const;

private:
    std::vector<std::pair<uint64_t, ObjectId>> entries_;
    bool sorted_ = true;
};
inline uint64_t ReferenceKey(ObjectId id) {
    return (static_cast<uint64_t>(id.slot) << 32) | id.generation;
}

// The field values of one object in visit order. Capturing from one object and applying to
// another of the same type copies every stored field; references found in `remap` are
// redirected (a template's internal references then point into the copy), others are kept.
class FieldSnapshot {
public:
    void Capture(Object& source);
    void Apply(Object& target, const ReferenceMap* remap = nullptr) const;
    void Clear() { values_.clear(); }

    using Value = std::variant<bool, int32_t, int64_t, float, double, std::string, glm::vec2,
                               glm::vec3, glm::vec4, glm::quat, Color, ObjectId, Asset*, size_t>;

private:
    std::vector<Value> values_;
};

// Copies every stored field of `source` onto `target` (the same type), through a snapshot each
// thread keeps with its room, so copying a template's many objects does not grow a list for each.
void CopyFields(Object& source, Object& target, const ReferenceMap* remap = nullptr);

}  // namespace engine
