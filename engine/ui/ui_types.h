#pragma once

namespace engine {

// Registers the UI component types, so templates can name them.
void RegisterUITypes();

}  // namespace engine
