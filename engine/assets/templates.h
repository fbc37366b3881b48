#pragma once

#include <yaml-cpp/yaml.h>

#include <string_view>

#include "engine/assets/read_options.h"
#include "engine/core/scene_object.h"

namespace engine {

// The YAML form of object templates. A template file's top level is `template:` with the root
// object; each object is a map of
//
//   name: Player                 # the root defaults to the asset's name
//   active: true                 # optional, as are layer, tag, id, position, rotation, scale
//   layer: 0
//   tag: Untagged
//   id: 1                        # local id that {ref: 1} in component fields names
//   position: [0, 0, 0]
//   rotation: [0, 90, 0]         # Euler degrees
//   scale: [1, 1, 1]
//   components:
//     - type: Quoriel.Application.Entities.Player   # full or simple registered name
//       id: 2
//       enabled: true
//       fields: {target: {ref: 1}, material: Materials/red}
//   children: [...]
//
// Objects and components share one space of non-zero local ids per template.
class Templates {
public:
    // Builds the tree described by `node` (the value of `template:`) in the template space, where
    // no hook runs. Problems are logged naming the file, object and component, and the rest is
    // kept: an unknown component type leaves its object without it. nullptr when `node` does not
    // describe an object. With options.strict, the first problem throws and nothing is kept.
    static SceneObject* Build(const YAML::Node& node, const ReadOptions& options,
                              std::string_view defaultName = "New Object");

    // The file form, {template: {...}}, of a tree: references to objects and components inside
    // it become local ids, references leaving it are written as null (and logged).
    static YAML::Node Write(const SceneObject& root);
};

}  // namespace engine
