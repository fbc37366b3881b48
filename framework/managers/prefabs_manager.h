#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "appframe/exception.h"
#include "engine/core/generator.h"
#include "engine/core/scratch.h"
#include "entities/node.h"

namespace Quoriel::Managers {

// Object templates under "Prefabs" and the single copies made of them (the level, the cameras,
// the canvas, the screens, the input control).
class PrefabsManager {
public:
    static constexpr std::string_view folder = "Prefabs";
    using TypeFilter = std::function<bool(const engine::Type&)>;

    static void Initialize() {}

    // A single copy of the template, named as the template, created and subscribed.
    template <class T>
    static T& Instantiate(T& reference) {
        return static_cast<T&>(InstantiateNode(reference));
    }
    // The first template of class T under "Prefabs"; an index error when there is none.
    template <class T>
    static T& Instantiate();
    // The template at "Prefabs/" + path.
    template <class T>
    static T& Instantiate(std::string_view path);

    // Templates of class T (their root's entity) under "Prefabs/" + each entry, lazily; with a
    // filter, only those whose class passes it (only those are built).
    template <class T = Entities::Node>
    static engine::Generator<T*> GetPrefabs(std::vector<std::string> paths = {""},
                                            TypeFilter filter = nullptr);

    // Destroys every single copy of class T or a subclass.
    template <class T>
    static void ClearPrefabs();
    static void DestroyElement(Entities::Node& element);

    static const std::vector<engine::Weak<Entities::Node>>& Instances() { return instances; }
    static void ResetForTests() { instances.clear(); }

private:
    static Entities::Node& InstantiateNode(Entities::Node& reference);
    // Says which template was looked for, beside the index error of a class without one.
    static void LogNoTemplate(const engine::Type& type);
    static Entities::Node* TemplateAt(std::string_view path, const engine::Type& type);
    static std::vector<Entities::Node*> TemplatesIn(const std::string& folder,
                                                    const engine::Type& type,
                                                    const TypeFilter& filter);

    static inline std::vector<engine::Weak<Entities::Node>> instances{};
};

template <class T>
engine::Generator<T*> PrefabsManager::GetPrefabs(std::vector<std::string> paths,
                                                 TypeFilter filter) {
    for (const std::string& path : paths) {
        const std::string where =
            path.empty() ? std::string(folder) : std::string(folder) + "/" + path;
        for (Entities::Node* node : TemplatesIn(where, T::StaticType(), filter)) {
            co_yield static_cast<T*>(node);
        }
    }
}

template <class T>
T& PrefabsManager::Instantiate() {
    auto prefabs = GetPrefabs<T>();
    T* first = nullptr;
    if (!prefabs.Next(first)) {
        LogNoTemplate(T::StaticType());
        throw IndexOutOfRangeException();
    }
    return Instantiate(*first);
}

template <class T>
T& PrefabsManager::Instantiate(std::string_view path) {
    Entities::Node* node =
        TemplateAt(std::string(folder) + "/" + std::string(path), T::StaticType());
    if (node == nullptr) {
        throw Exception("The template <b>" + std::string(folder) + "/" + std::string(path) +
                        "</b> does not exist");
    }
    return Instantiate(*static_cast<T*>(node));
}

template <class T>
void PrefabsManager::ClearPrefabs() {
    // Destroying changes the list, so it walks a copy, kept with its room for the next reset.
    const engine::Scratch<std::vector<engine::Weak<Entities::Node>>, PrefabsManager> copies;
    copies->assign(instances.begin(), instances.end());
    for (const auto& weak : *copies) {
        if (auto* node = weak.Get(); node != nullptr && dynamic_cast<T*>(node) != nullptr) {
            DestroyElement(*node);
        }
    }
}

}  // namespace Quoriel::Managers
