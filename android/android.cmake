# The Android build (the NDK's toolchain file, from Gradle or scripts/android-deps.sh): what
# differs from the desktop one. The libraries come from the prefix scripts/android-deps.sh builds
# for each ABI (FLOSS_ANDROID_DEPS/<abi>); header-only ones are the building machine's own, seen
# through a folder of links so that no other system header is on the include path.
set(FLOSS_TESTS OFF CACHE BOOL "" FORCE)
set(FLOSS_BENCH OFF CACHE BOOL "" FORCE)

if(FLOSS_ANDROID_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH "${FLOSS_ANDROID_DEPS}/${ANDROID_ABI}")
  list(APPEND CMAKE_PREFIX_PATH "${FLOSS_ANDROID_DEPS}/${ANDROID_ABI}")
endif()

set(FLOSS_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${FLOSS_HOST_HEADERS}")
foreach(dir glm nlohmann stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${FLOSS_HOST_HEADERS}/${dir}" SYMBOLIC)
endforeach()

add_library(floss_android_glm INTERFACE)
target_include_directories(floss_android_glm SYSTEM INTERFACE "${FLOSS_HOST_HEADERS}")
add_library(glm::glm ALIAS floss_android_glm)
add_library(floss_android_json INTERFACE)
target_include_directories(floss_android_json SYSTEM INTERFACE "${FLOSS_HOST_HEADERS}")
add_library(nlohmann_json::nlohmann_json ALIAS floss_android_json)
# The stb decoders compiled from the machine's headers, as for the browser.
add_library(floss_android_stb STATIC "${CMAKE_SOURCE_DIR}/app/web/stb.cpp")
target_include_directories(floss_android_stb SYSTEM PUBLIC "${FLOSS_HOST_HEADERS}/stb")
add_library(PkgConfig::STB ALIAS floss_android_stb)
# The NDK's GLES 3; the GL backend includes GLES3/gl3.h there instead of epoxy.
add_library(floss_android_gl INTERFACE)
target_link_libraries(floss_android_gl INTERFACE GLESv3)
add_library(PkgConfig::EPOXY ALIAS floss_android_gl)
