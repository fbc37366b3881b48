#pragma once

namespace engine {

// Registers the rendering component and asset types by name (for templates and data assets)
// and the file loaders of meshes (.obj) and images (.png). Safe to call more than once.
void RegisterRenderTypes();

}  // namespace engine
