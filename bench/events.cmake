find_package(Boost REQUIRED)
pkg_check_modules(SIGCXX REQUIRED IMPORTED_TARGET sigc++-2.0)

add_executable(bench_events bench_events.cpp)
target_link_libraries(bench_events PRIVATE appframe benchmark::benchmark Boost::headers PkgConfig::SIGCXX)
# The no-handler call is a loop of a cycle or so; where it fell on a 64-byte line doubled it for
# whichever side it happened to, so every side's loops start on one.
target_compile_options(bench_events PRIVATE -falign-loops=64)
if(NOT CMAKE_BUILD_TYPE)
  # Unoptimised timings say nothing; the event bus is all header, so this covers its dispatch.
  target_compile_options(bench_events PRIVATE -O2)
endif()
