# The browser build (emcmake): what differs from the native one. The libraries come from the
# prefix scripts/web-deps.sh builds (CMAKE_PREFIX_PATH and CMAKE_FIND_ROOT_PATH point there);
# header-only ones are the machine's own, seen through a folder of links so that no other system
# header is on the include path.
set(FLOSS_TESTS OFF CACHE BOOL "" FORCE)
set(FLOSS_BENCH OFF CACHE BOOL "" FORCE)
# The assets are preloaded into the page's file system at /assets: the source tree's, and over
# them those the build makes (staged in the build folder, never in the sources or at /assets of
# the building machine).
set(FLOSS_WEB_ASSETS_DIR "${FLOSS_ASSETS_DIR}")
set(FLOSS_ASSETS_DIR "/assets")
set(FLOSS_STAGED_ASSETS_DIR "${CMAKE_BINARY_DIR}/staged-assets")

# Exceptions at every compile and link, or a throw aborts.
add_compile_options(-fexceptions)
# Its C++ library has coroutines only in the experimental header, which clang flags.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

set(FLOSS_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${FLOSS_HOST_HEADERS}")
foreach(dir glm nlohmann stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${FLOSS_HOST_HEADERS}/${dir}" SYMBOLIC)
endforeach()

add_library(floss_web_glm INTERFACE)
target_include_directories(floss_web_glm SYSTEM INTERFACE "${FLOSS_HOST_HEADERS}")
add_library(glm::glm ALIAS floss_web_glm)
add_library(floss_web_json INTERFACE)
target_include_directories(floss_web_json SYSTEM INTERFACE "${FLOSS_HOST_HEADERS}")
add_library(nlohmann_json::nlohmann_json ALIAS floss_web_json)
# No compiled stb library either: its image and Vorbis decoders are compiled from the machine's
# headers.
add_library(floss_web_stb STATIC "${CMAKE_SOURCE_DIR}/app/web/stb.cpp")
target_include_directories(floss_web_stb SYSTEM PUBLIC "${FLOSS_HOST_HEADERS}/stb")
add_library(PkgConfig::STB ALIAS floss_web_stb)
# WebGL comes with the browser; the GL backend includes GLES3/gl3.h there instead of epoxy.
add_library(floss_web_gl INTERFACE)
add_library(PkgConfig::EPOXY ALIAS floss_web_gl)
