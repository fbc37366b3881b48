#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What every fuzz target shares. Each target defines LLVMFuzzerTestOneInput; the libFuzzer build
// links it with the fuzzer's main, the regression build with regression_driver.cpp, which feeds it
// the kept inputs one by one.
//
// A target returns normally for every input the code under test refuses in its own words (the
// framework's error or a logged problem); any other exception, a crash or a sanitizer report is a
// finding.

namespace fuzz {

// Registers the types the assets name and silences the log; idempotent.
void Init();

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Aborts with a message: a property the target checks does not hold.
[[noreturn]] void Fail(const char* what);

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
