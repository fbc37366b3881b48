/*
 * Finds object templates and makes the tracked single copies of them. InstantiateNode copies,
 * names, creates, subscribes and records; DestroyElement unwinds that and destroys the owner.
 * TemplateAt and TemplatesIn do the look-up for the header's function templates. Pooled elements
 * do not pass through here, since a pool makes its own copies.
 */
#include "framework/managers/prefabs_manager.h"

#include <algorithm>

#include "engine/assets/resources.h"
#include "engine/assets/template_asset.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"

namespace Quoriel::Managers {

using Entities::Node;

Node& PrefabsManager::InstantiateNode(Node& reference) {
    Node& copy = engine::Instantiate(reference);
    // Renamed through a kept buffer, so the name takes no fresh memory.
    const engine::Scratch<std::string, PrefabsManager> name;
    name->assign(copy.GetName());
    // Each pass removes one seven-character "(Clone)", so "level(Clone)(Clone)" ends as "level".
    for (size_t at; (at = name->find("(Clone)")) != std::string::npos;) {
        name->erase(at, 7);
    }
    copy.SetName(*name);
    copy.Create(true);
    copy.Subscribe();
    // Held weakly: a copy destroyed elsewhere leaves a null entry, which ClearPrefabs skips.
    instances.emplace_back(copy);
    return copy;
}

void PrefabsManager::DestroyElement(Node& element) {
    element.Unsubscribe();
    element.Dispose();
    const engine::Weak<Node> weak(element);
    instances.erase(std::remove(instances.begin(), instances.end(), weak), instances.end());
    engine::Destroy(element.Owner());
}

void PrefabsManager::LogNoTemplate(const engine::Type& type) {
    engine::Log::Error(
        "No template under {} has a {} at its root (a missing, empty or broken file?)", folder,
        type.FullName());
}

// Null both when there is no such asset and when its root has no component of the type;
// Instantiate turns the null into an exception.
Node* PrefabsManager::TemplateAt(std::string_view path, const engine::Type& type) {
    auto* asset = engine::Resources::Load<engine::TemplateAsset>(path);
    if (asset == nullptr || asset->Root() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<Node*>(asset->Root()->GetComponent(type));
}

// The whole folder is gathered before returning, so GetPrefabs is lazy from one path to the next,
// not within one.
std::vector<Node*> PrefabsManager::TemplatesIn(const std::string& where, const engine::Type& type,
                                               const TypeFilter& filter) {
    std::vector<Node*> found;
    // Only the templates that can answer are built: the canvas is found without building every
    // level first.
    for (engine::TemplateAsset* asset :
         engine::Resources::LoadTemplatesWithRoot(where, type, filter)) {
        if (auto* node = dynamic_cast<Node*>(asset->Root()->GetComponent(type))) {
            found.push_back(node);
        }
    }
    return found;
}

}  // namespace Quoriel::Managers
