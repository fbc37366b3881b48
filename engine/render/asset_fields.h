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

template <class T>
void AssetListField(FieldVisitor& v, std::string_view name, std::vector<Weak<T>>& refs) {
    std::vector<T*> assets;
    assets.reserve(refs.size());
    for (const Weak<T>& r : refs) {
        assets.push_back(r.Get());
    }
    Field(v, name, assets);
    refs.assign(assets.begin(), assets.end());
}

}  // namespace engine
