/*
 * Builds the pools from the poolable templates and answers lookups by class. Initialize fills the
 * owning list and the exact-class map; GetPools adds a list of matching pools the first time a
 * class is asked for, and CreateRandomElement draws from that list.
 */
#include "framework/managers/pools_manager.h"

#include "framework/managers/prefabs_manager.h"

namespace Quoriel::Managers {

using Entities::Node;

void PoolsManager::Initialize() {
    if (initialized_) {
        return;
    }
    pools.clear();
    poolsByTypes.clear();
    // Drops lists cached before the pools existed, which would otherwise stay empty.
    poolsCollectionsByTypes.clear();
    for (Node* reference : GetPoolable()) {
        const engine::Type* type = &reference->GetType();
        if (poolsByTypes.contains(type)) {
            throw Exception("An item with the same key has already been added. Key: " +
                            type->FullName());
        }
        // The maps hold raw pointers: each pool lives in its own allocation, so they stay valid
        // while the vector grows.
        pools.push_back(std::make_unique<Pool>(*reference));
        poolsByTypes.emplace(type, pools.back().get());
    }
    // Set last: if building a pool throws, the next call starts over from cleared containers.
    initialized_ = true;
}

engine::Generator<Node*> PoolsManager::GetPoolable() {
    // Asked of the class before a template is built, so the many templates that are not pooled
    // (the levels) are not built for it.
    auto poolable = [](const engine::Type& type) { return type.Implements<Entities::IPoolable>(); };
    for (Node* reference : PrefabsManager::GetPrefabs({""}, poolable)) {
        if (dynamic_cast<Entities::IPoolable*>(reference) != nullptr) {
            co_yield reference;
        }
    }
}

Pool& PoolsManager::GetPool(const engine::Type& type, bool generic) {
    if (auto it = poolsByTypes.find(&type); it != poolsByTypes.end()) {
        return *it->second;
    }
    // The flag only picks the message; both cases throw KeyNotFoundException.
    if (generic) {
        throw KeyNotFoundException("The given key '" + type.FullName() +
                                   "' was not present in the dictionary.");
    }
    throw KeyNotFoundException("Pool of type <b>" + type.SimpleName() + "</b> is not found.");
}

void PoolsManager::CachePoolsCollection(const engine::Type& type) {
    std::vector<Pool*> list;
    for (const auto& pool : pools) {
        if (pool->GetReference().GetType().IsDerivedFrom(type)) {
            list.push_back(pool.get());
        }
    }
    // An empty list is cached too, so a class without pools is searched for once.
    poolsCollectionsByTypes.emplace(&type, std::move(list));
}

const std::vector<Pool*>& PoolsManager::GetPools(const engine::Type& type) {
    if (!IsPoolsCollectionCached(type)) {
        CachePoolsCollection(type);
    }
    return poolsCollectionsByTypes.at(&type);
}

Node& PoolsManager::CreateRandomElement(const engine::Type& type) {
    return PickRandom(GetPools(type)).Create();
}

void PoolsManager::ResetForTests() {
    initialized_ = false;
    pools.clear();
    poolsByTypes.clear();
    poolsCollectionsByTypes.clear();
}

}  // namespace Quoriel::Managers
