# Tween updates side by side with tweeny (header-only) and claw's tweeners.
find_path(TWEENY_INCLUDE_DIR tweeny.h PATH_SUFFIXES tweeny REQUIRED)
find_path(CLAW_TWEEN_INCLUDE_DIR claw/tween/single_tweener.hpp REQUIRED)
find_library(CLAW_TWEEN_LIBRARY claw_tween REQUIRED)
find_package(Boost REQUIRED)

add_executable(bench_tween bench_tween.cpp)
target_include_directories(bench_tween PRIVATE ${TWEENY_INCLUDE_DIR} ${CLAW_TWEEN_INCLUDE_DIR})
target_link_libraries(bench_tween PRIVATE engine_tween ${CLAW_TWEEN_LIBRARY} Boost::headers
                      benchmark::benchmark)
