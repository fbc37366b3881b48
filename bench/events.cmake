find_package(Boost REQUIRED)
pkg_check_modules(SIGCXX REQUIRED IMPORTED_TARGET sigc++-2.0)

add_executable(bench_events bench_events.cpp)
target_link_libraries(bench_events PRIVATE appframe benchmark::benchmark Boost::headers PkgConfig::SIGCXX)
if(NOT CMAKE_BUILD_TYPE)
  # Unoptimised timings say nothing; the event bus is all header, so this covers its dispatch.
  target_compile_options(bench_events PRIVATE -O2)
endif()
