// Start to first frame: the game against the least program that shows one (startup_minimal: the
// same SDL window and GL context, one clear and one swap). Each run starts the program as a new
// process and times it until the program says its first frame is shown; the process then ends
// untimed. The game opens its window only on a display: without one, the benchmark runs itself
// again under a virtual X server (xvfb-run, from the setup's packages).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"

extern char** environ;

namespace {

constexpr const char* kMarker = "first frame shown";

// Seconds from the start of `argv` until it prints the marker; negative when it never does.
double TimeToFirstFrame(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0) {
        return -1.0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    double seconds = -1.0;
    if (spawned == 0) {
        std::string seen;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
            seen.append(buffer, static_cast<size_t>(n));
            if (seconds < 0.0 && seen.find(kMarker) != std::string::npos) {
                seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    return seconds;
}

void Startup(benchmark::State& state, std::vector<std::string> argv) {
    for (auto _ : state) {
        const double seconds = TimeToFirstFrame(argv);
        if (seconds < 0.0) {
            state.SkipWithError((argv[0] + " showed no first frame").c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        std::vector<char*> again = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
        for (int i = 0; i < argc; ++i) {
            again.push_back(argv[i]);
        }
        again.push_back(nullptr);
        execvp("xvfb-run", again.data());
        std::fprintf(stderr, "bench_startup: no display, and xvfb-run cannot start\n");
        return 1;
    }
    const std::string data = "/tmp/flossrun-bench-startup-" + std::to_string(getpid());
    benchmark::RegisterBenchmark("Startup/Minimal", Startup,
                                 std::vector<std::string>{FLOSS_STARTUP_MINIMAL})
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        "Startup/Floss", Startup,
        std::vector<std::string>{FLOSS_FLOSSRUN, "--frames", "1", "--data-dir", data})
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    bench::FairArguments args(argc, argv);
    benchmark::Initialize(&args.ArgumentCount(), args.ArgumentValues());
    if (benchmark::ReportUnrecognizedArguments(args.ArgumentCount(), args.ArgumentValues())) {
        return 1;
    }
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ratio = reporter.Ratio("Startup/Floss", "Startup/Minimal");
    if (ratio > 0.0) {
        std::printf(
            "\nstart to first frame, game / minimal SDL program: %.2f (goal <= 1.50; medians of "
            "interleaved repetitions; display %s)\n",
            ratio, std::getenv("DISPLAY"));
    }
    std::system(("rm -rf " + data).c_str());
    return 0;
}
