# engine_render: the rendering data model, the render step, the GL and null backends, text.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(tinyobjloader CONFIG REQUIRED)
# The static library built for the browser or Android has only the -static name.
if(NOT TARGET SDL2_ttf::SDL2_ttf AND TARGET SDL2_ttf::SDL2_ttf-static)
  add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
endif()
# The browser's and Android's builds supply GL and stb themselves (app/web/web.cmake,
# android/android.cmake).
if(NOT EMSCRIPTEN AND NOT ANDROID)
  pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
endif()

floss_library(engine_render FOLDER engine/render
  SOURCES
        render/builtin_resources.cpp
    render/camera.cpp
    render/debug_lines.cpp
    render/gl_backend.cpp
    render/light.cpp
    render/line_renderer.cpp
    render/material.cpp
    render/mesh.cpp
    render/mesh_filter.cpp
    render/mesh_obj.cpp
    render/mesh_renderer.cpp
    render/mesh_shapes.cpp
    render/property_sheet.cpp
    render/render_scale.cpp
    render/render_settings.cpp
    render/render_system.cpp
    render/render_types.cpp
    render/renderer.cpp
    render/shadows.cpp
    render/shader.cpp
    render/skinned_mesh_renderer.cpp
    render/sprite.cpp
    render/sprite_renderer.cpp
    render/strip.cpp
    render/text_mesh.cpp
    render/text_rasterizer.cpp
    render/texture.cpp
    render/trail_renderer.cpp
    render/ui_draw_list.cpp
  DEPS engine_core engine_assets engine_app
  PRIVATE_DEPS PkgConfig::EPOXY PkgConfig::STB tinyobjloader::tinyobjloader SDL2_ttf::SDL2_ttf
               SDL2::SDL2)
