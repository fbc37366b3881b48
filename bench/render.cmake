# Frame time and peak memory of the renderer, next to the same scene drawn with bare GL.
find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(BENCH_EPOXY REQUIRED IMPORTED_TARGET epoxy)
add_executable(bench_render bench_render.cpp)
target_link_libraries(bench_render PRIVATE engine_render engine_app_sdl benchmark::benchmark
                                           PkgConfig::BENCH_EPOXY)
if(NOT CMAKE_BUILD_TYPE)
  # Unoptimised timings say nothing about the render step's own cost.
  target_compile_options(bench_render PRIVATE -O2)
endif()
