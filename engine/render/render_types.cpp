/*
 * Enters the rendering assets and components into the type registry one by one, then sets up the
 * mesh and image file loaders through two separate calls. Texture and Renderer are registered in
 * their own right, ahead of more specific types such as RenderTexture and MeshRenderer.
 */
#include "engine/render/render_types.h"

#include "engine/core/type.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/render/texture.h"
#include "engine/render/trail_renderer.h"

namespace engine {

// A rendering type that templates or data assets are to find by name needs its own line here.
void RegisterRenderTypes() {
    TypeRegistry::Register<Material>();
    TypeRegistry::Register<Mesh>();
    TypeRegistry::Register<Texture>();
    TypeRegistry::Register<Texture2D>();
    TypeRegistry::Register<RenderTexture>();
    TypeRegistry::Register<Sprite>();
    TypeRegistry::Register<Renderer>();
    TypeRegistry::Register<MeshFilter>();
    TypeRegistry::Register<MeshRenderer>();
    TypeRegistry::Register<SkinnedMeshRenderer>();
    TypeRegistry::Register<SpriteRenderer>();
    TypeRegistry::Register<LineRenderer>();
    TypeRegistry::Register<TrailRenderer>();
    TypeRegistry::Register<TextMesh>();
    TypeRegistry::Register<Camera>();
    TypeRegistry::Register<Light>();
    RegisterObjLoader();
    RegisterPngLoader();
}

}  // namespace engine
