#pragma once

#include <memory>
#include <string>

#include "engine/render/render_backend.h"

namespace engine {

// The OpenGL 3.3 core or OpenGL ES 3.0 backend (one shader source, in either dialect). Needs a
// current context (the window makes one); returns null and says why in `error` when the context
// will not do. The GL headers stay inside its source file. The backend frees its GL objects when it
// is destroyed, so destroy it (RenderSystem::SetBackend) while its context is still current.
std::unique_ptr<RenderBackend> CreateGlBackend(std::string* error = nullptr);

// The current context's version text ("4.5 (Core Profile) Mesa ...", "OpenGL ES 3.2 Mesa ...").
std::string GlContextVersion();

}  // namespace engine
