#pragma once

#include <string>

#include "engine/assets/resources.h"
#include "engine/core/fields.h"

namespace engine {

// A field that names an asset of type T by its resource path and loads it on the first Get():
// for assets that are large and not always needed (a level's template), so that loading the
// holder does not load them. Reading the holder checks that the file is there and says so,
// naming both files, when it is not; what the file holds is read, and said when it is broken, on
// first use.
template <class T>
class AssetRef final : public AssetRefBase {
public:
    AssetRef() = default;
    explicit AssetRef(std::string path) : AssetRefBase(std::move(path)) {}

    static const Type& AssetType() { return T::StaticType(); }

    // The asset, loaded by the first call; later calls read no files and take no memory. Null
    // when it names none or cannot be loaded (said once, naming the file).
    T* Get() const { return static_cast<T*>(Resources::Resolve(*this, T::StaticType())); }
    // Holds `asset` as if loaded (one made in code as well, which has no path).
    void Set(T* asset) { Resources::SetReference(*this, asset); }
    // Starts parsing its file on a worker thread, so that the first Get mostly builds objects;
    // nothing when it is loaded already.
    void Prefetch() const { Resources::PrefetchReference(*this); }
};

}  // namespace engine
