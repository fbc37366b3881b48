# Start to first frame of the game, against a minimal SDL program with the same window.
find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(STARTUP_EPOXY REQUIRED IMPORTED_TARGET epoxy)
# Not named bench_*: it is the measured peer, not a benchmark of its own.
add_executable(startup_minimal startup_minimal.cpp)
target_link_libraries(startup_minimal PRIVATE SDL2::SDL2 PkgConfig::STARTUP_EPOXY)
add_executable(bench_startup bench_startup.cpp)
target_link_libraries(bench_startup PRIVATE benchmark::benchmark)
target_compile_definitions(bench_startup PRIVATE FLOSS_FLOSSRUN="$<TARGET_FILE:flossrun>"
                                                 FLOSS_STARTUP_MINIMAL="$<TARGET_FILE:startup_minimal>"
                                                 FLOSS_ASSETS_DIR="${FLOSS_ASSETS_DIR}")
add_dependencies(bench_startup flossrun startup_minimal)
