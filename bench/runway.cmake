# The game's headless frame on a runway against stepping the same physics world alone.
add_executable(bench_runway ${CMAKE_CURRENT_LIST_DIR}/bench_runway.cpp)
target_link_libraries(bench_runway PRIVATE app_boot benchmark::benchmark)
floss_include_root(bench_runway PRIVATE bench)
