# The game's own levels, booted as flossrun boots them and played by the autopilot: the busiest
# level's frame drawn offscreen by llvmpipe (time by pass), and a whole level played headless.
find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(LEVEL_EPOXY REQUIRED IMPORTED_TARGET epoxy)
add_executable(bench_level ${CMAKE_CURRENT_LIST_DIR}/bench_level.cpp)
target_link_libraries(bench_level PRIVATE app_boot engine_app_sdl benchmark::benchmark
                                          PkgConfig::LEVEL_EPOXY)
add_executable(bench_level_headless ${CMAKE_CURRENT_LIST_DIR}/bench_level_headless.cpp)
target_link_libraries(bench_level_headless PRIVATE app_boot benchmark::benchmark)
