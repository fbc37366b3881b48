/*
 * Hands out pooled nodes by class. Calls built on GetPool, such as CreateElement and
 * GetPoolElements, look a class up exactly, while GetPools and the calls built on it also take in
 * derived classes. With a pooled class Base and a pooled subclass Derived, GetPool for Base gives
 * one pool and GetPools for Base gives both. The state is static, and Initialize has to fill it
 * before the first lookup.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/generator.h"
#include "engine/core/random.h"
#include "engine/core/scratch.h"
#include "framework/pool.h"

namespace Quoriel::Managers {

// One pool per poolable template under "Prefabs", keyed by the template's concrete class.
class PoolsManager {
public:
    static void Initialize();  // runs once; later calls do nothing
    static bool IsInitialized() { return initialized_; }

    // A class without a pool of its own throws KeyNotFoundException, even when a subclass has one.
    // preCreate is handed on to the pool's Create.
    template <class T>
    static T& CreateElement(const std::function<void(T&)>& preCreate = nullptr) {
        return GetPool<T>().template Create<T>(preCreate);
    }
    static Entities::Node& CreateElement(
        const engine::Type& type, const std::function<void(Entities::Node&)>& preCreate = nullptr) {
        return GetPool(type).Create(preCreate);
    }
    static Entities::Node& CreateElementWithoutEvents(const engine::Type& type) {
        return GetPool(type).CreateWithoutEvents();
    }
    // The chosen pool's template is T or a subclass, so the cast holds; with no such pool
    // PickRandom throws.
    template <class T>
    static T& CreateRandomElement() {
        return static_cast<T&>(GetRandomPool<T>().Create());
    }
    static Entities::Node& CreateRandomElement(const engine::Type& type);

    // The pool registered for exactly this class.
    template <class T>
    static Pool& GetPool() {
        return GetPool(T::StaticType(), true);
    }
    static Pool& GetPool(const engine::Type& type) { return GetPool(type, false); }
    template <class T>
    static Pool& GetRandomPool() {
        return PickRandom(GetPools<T>());
    }
    // The pools whose template class is T or derives from it, in creation order (cached).
    template <class T>
    static const std::vector<Pool*>& GetPools() {
        return GetPools(T::StaticType());
    }
    static const std::vector<Pool*>& GetPools(const engine::Type& type);

    template <class T>
    static std::vector<T*> GetPoolElements() {
        return Typed<T>(GetPool<T>().GetElements());
    }
    template <class T>
    static std::vector<T*> GetPoolActiveElements() {
        return Typed<T>(GetPool<T>().GetActiveElements());
    }
    // Every element of every pool of GetPools<T>(), lazily; each pool's live list is walked.
    template <class T>
    static engine::Generator<T*> GetPoolsElements();
    // The active elements of those pools, each pool's list copied when the walk reaches it.
    template <class T>
    static engine::Generator<T*> GetPoolsActiveElements();
    template <class T>
    static T& GetPoolRandomActiveElement() {
        return *PickRandom(GetPoolActiveElements<T>());
    }
    template <class T>
    static T& GetPoolsRandomActiveElement();

    template <class T>
    static void ClearPool() {
        GetPool<T>().Clear();
    }
    template <class T>
    static void ClearPools() {
        // Clearing may change the list, so it walks a copy kept with its room for the next reset.
        const engine::Scratch<std::vector<Pool*>, PoolsManager> pools;
        // The local pools hides the static member of the same name in this function, so the loop
        // below goes over the copy.
        const std::vector<Pool*>& all = GetPools<T>();
        pools->assign(all.begin(), all.end());
        for (Pool* pool : *pools) {
            pool->Clear();
        }
    }

    // The templates under "Prefabs" whose class is poolable, lazily.
    static engine::Generator<Entities::Node*> GetPoolable();

    template <class T>
    static void CachePoolsCollection() {
        CachePoolsCollection(T::StaticType());
    }
    static void CachePoolsCollection(const engine::Type& type);
    template <class T>
    static bool IsPoolsCollectionCached() {
        return IsPoolsCollectionCached(T::StaticType());
    }
    static bool IsPoolsCollectionCached(const engine::Type& type) {
        return poolsCollectionsByTypes.contains(&type);
    }

    static const std::vector<std::unique_ptr<Pool>>& Pools() { return pools; }
    static void ResetForTests();

private:
    static Pool& GetPool(const engine::Type& type, bool generic);
    // The casts are unchecked, which is right only for nodes from the pool of T itself, whose
    // elements are copies of a template of that class.
    template <class T>
    static std::vector<T*> Typed(const std::vector<Entities::Node*>& nodes) {
        std::vector<T*> out;
        out.reserve(nodes.size());
        for (Entities::Node* n : nodes) {
            out.push_back(static_cast<T*>(n));
        }
        return out;
    }
    // Returns the pointed-to object, not the list's entry, so the reference does not depend on the
    // list staying alive. An empty list is an IndexOutOfRangeException.
    template <class V>
    static auto PickRandom(const V& list) -> decltype(*list.front()) {
        if (list.empty()) {
            throw IndexOutOfRangeException();
        }
        return *list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    }

    static inline bool initialized_ = false;
    // Owns the pools; the two maps below only point to them, so all three are cleared together.
    static inline std::vector<std::unique_ptr<Pool>> pools{};
    // Keyed by the address of the Type object, so a lookup has to pass the same object the
    // template's GetType() returned.
    static inline std::unordered_map<const engine::Type*, Pool*> poolsByTypes{};
    // Filled on demand, one entry per class asked for, including classes that match no pool.
    static inline std::unordered_map<const engine::Type*, std::vector<Pool*>>
        poolsCollectionsByTypes{};
};

// ElementCount is read again at each step, so elements added during the walk are reached as well,
// and null slots are skipped. A release swaps slots, so code that releases while walking is better
// served by GetPoolsActiveElements.
template <class T>
engine::Generator<T*> PoolsManager::GetPoolsElements() {
    const std::vector<Pool*> list = GetPools<T>();
    for (Pool* pool : list) {
        for (size_t i = 0; i < pool->ElementCount(); ++i) {
            if (Entities::Node* n = pool->FindElement(i)) {
                co_yield static_cast<T*>(n);
            }
        }
    }
}

template <class T>
engine::Generator<T*> PoolsManager::GetPoolsActiveElements() {
    const std::vector<Pool*> list = GetPools<T>();
    for (Pool* pool : list) {
        // Releasing the yielded element does not upset this walk; an element released by other
        // code meanwhile is still yielded.
        const std::vector<Entities::Node*> active = pool->GetActiveElements();
        for (Entities::Node* n : active) {
            co_yield static_cast<T*>(n);
        }
    }
}

template <class T>
T& PoolsManager::GetPoolsRandomActiveElement() {
    std::vector<T*> all;
    for (T* n : GetPoolsActiveElements<T>()) {
        all.push_back(n);
    }
    return *PickRandom(all);
}

}  // namespace Quoriel::Managers
