# The physics layer against the same world written directly on Bullet.
find_package(Bullet REQUIRED)
add_executable(bench_physics ${CMAKE_CURRENT_LIST_DIR}/bench_physics.cpp)
target_include_directories(bench_physics SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_link_libraries(bench_physics PRIVATE engine_physics ${BULLET_LIBRARIES} benchmark::benchmark)
