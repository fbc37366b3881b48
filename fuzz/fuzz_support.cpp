#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "app/boot/types.h"
#include "engine/core/log.h"

namespace fuzz {

void Init() {
    static const bool done = [] {
        // FUZZ_LOG=1 shows what the code under test reports, for looking into one input.
        engine::Log::SetLevel(std::getenv("FUZZ_LOG") ? engine::LogLevel::Trace
                                                      : engine::LogLevel::Off);
        Quoriel::Application::Boot::RegisterAllTypes();
        return true;
    }();
    (void)done;
}

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    // Abort ends the process abnormally, so the fuzzer or the regression run sees a failure.
    std::abort();
}

}  // namespace fuzz
