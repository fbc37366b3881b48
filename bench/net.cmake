# Web requests in the frame loop, against a loopback HTTPS server (cpp-httplib over OpenSSL) with
# a certificate made at run time; the per-frame poll next to the same poll on a bare curl handle.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
pkg_check_modules(BENCH_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_executable(bench_net bench_net.cpp ${PROJECT_SOURCE_DIR}/tests/support/https_server.cpp)
target_include_directories(bench_net PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_net PRIVATE engine_net engine_app benchmark::benchmark CURL::libcurl
                                        PkgConfig::BENCH_HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
