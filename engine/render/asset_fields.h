#pragma once

#include <string_view>
#include <vector>

#include "engine/core/fields.h"

namespace engine {

// Asset references kept as weak handles (so a destroyed asset reads as null instead of
// dangling) but stored in the field list as asset references (resource paths on disk).
template <class T>
void AssetField(FieldVisitor& v, std::string_view name, Weak<T>& ref) {
    T* asset = ref.Get();
    Field(v, name, asset);
    ref = asset;
}

// Visits each reference in place, as a list of asset pointers would be visited, without making
// that list.
template <class T>
void AssetListField(FieldVisitor& v, std::string_view name, std::vector<Weak<T>>& refs) {
    size_t count = refs.size();
    if (v.BeginList(name, count)) {
        refs.resize(count);
        for (Weak<T>& ref : refs) {
            AssetField(v, "", ref);
        }
        v.EndList();
    }
}

}  // namespace engine
