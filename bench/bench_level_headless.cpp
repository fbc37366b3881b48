// A whole level played headless by the careful autopilot, as `make run` plays without a display
// (the game booted as flossrun boots it, no GL, frames of a 60th of a second): how many times
// faster than real time at 60 fps. `Track` times the level from its start to its end; `Loop`
// also times what comes between two levels (the finish sequence and banner, the tap, the level
// switch and the menu). A first level, untimed, lets the pools make what they need.
//
//   bench_level_headless [--level N] --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "bench_support.h"
#include "game_session.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kBusiestLevel = 5;

std::unique_ptr<bench::GameSession> game;

void Play(benchmark::State& state, bool withScreens) {
    long frames = 0;
    for (auto _ : state) {
        if (!withScreens) {
            state.PauseTiming();
        }
        const long before = game->PlayToLevelStart();
        if (!withScreens) {
            state.ResumeTiming();
        }
        const long played = game->PlayLevel();
        if (before < 0 || played < 0) {
            state.SkipWithError("the level did not start or did not end");
            return;
        }
        frames += played + (withScreens ? before : 0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames) / n;
    // Seconds of play at 60 fps per second of wall time.
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(frames) * kFrame, benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
    bench::FairArguments args(argc, argv, 5);
    benchmark::Initialize(&args.ArgumentCount(), args.ArgumentValues());
    int level = kBusiestLevel;
    for (int i = 1; i < args.ArgumentCount(); ++i) {
        const std::string_view a = args.ArgumentValues()[i];
        if (a == "--level" && i + 1 < args.ArgumentCount()) {
            level = std::atoi(args.ArgumentValues()[++i]);
        } else {
            std::fprintf(stderr,
                         "bench_level_headless: unknown argument '%s' (there is --level N)\n",
                         args.ArgumentValues()[i]);
            return 2;
        }
    }
    if (level < 1) {
        std::fprintf(stderr, "bench_level_headless: --level wants a level number of 1 or more\n");
        return 2;
    }
    game = std::make_unique<bench::GameSession>(
        "/tmp/flossrun-bench-headless-" + std::to_string(getpid()), level);
    if (!game->Start() || game->PlayToLevelStart() < 0 || game->PlayLevel() < 0) {
        std::fprintf(stderr, "bench_level_headless: the game did not play level %d\n", level);
        return 1;
    }
    if (!game->LastLevelWon()) {
        std::fprintf(stderr, "bench_level_headless: the autopilot lost level %d\n", level);
        return 1;
    }
    benchmark::RegisterBenchmark("HeadlessLevel/Track", Play, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("HeadlessLevel/Loop", Play, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    for (const char* name : {"HeadlessLevel/Track", "HeadlessLevel/Loop"}) {
        const auto* m = reporter.Find(name);
        if (m == nullptr) {
            continue;
        }
        const double frames = m->counters.count("frames") ? m->counters.at("frames") : 0.0;
        const double ms = m->realTime;
        std::printf(
            "%s, level %d: %.0f frames in %.1f ms, %.0f frames per second, %.0f x real time at "
            "60 fps (goal >= 200 x; median of repetitions)\n",
            name, level, frames, ms, frames / (ms / 1000.0), frames * kFrame / (ms / 1000.0));
    }
    game.reset();
    return 0;
}
