#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "appframe/exception.h"
#include "engine/assets/resources.h"

namespace Quoriel::Managers {

// Every asset of one kind in one resource folder, loaded once and looked up by asset name. The
// material, mesh and sprite catalogues share it; `kind` names the asset in messages.
template <class T>
class Catalogue {
public:
    Catalogue(std::string_view folder, std::string_view kind) : folder_(folder), kind_(kind) {}

    void Load() {
        if (loaded_) {
            return;
        }
        assets_.clear();
        byName_.clear();
        for (T* asset : engine::Resources::LoadAll<T>(folder_)) {
            if (!byName_.emplace(asset->Name(), asset).second) {
                throw Exception(kind_ + " with name <b>" + asset->Name() +
                                "</b> already added to the dictionary");
            }
            assets_.push_back(asset);
        }
        loaded_ = true;
    }

    const std::vector<T*>& All() const { return assets_; }

    T* ByName(std::string_view name) const {
        if (auto it = byName_.find(std::string(name)); it != byName_.end()) {
            return it->second;
        }
        throw KeyNotFoundException(kind_ + " with name <b>" + std::string(name) +
                                   "</b> did not found");
    }

    void Reset() {
        loaded_ = false;
        assets_.clear();
        byName_.clear();
    }

private:
    std::string folder_;
    std::string kind_;
    bool loaded_ = false;
    std::vector<T*> assets_;
    std::unordered_map<std::string, T*> byName_;
};

}  // namespace Quoriel::Managers
