// Tween updates side by side with two peer libraries from the package archive: tweeny (header
// only, tweens stepped by the caller) and claw's tweeners (single tweeners and sequences). Each
// scenario builds its tweens untimed, runs a few warm-up frames, then times the frames and counts
// heap allocations made during them. The libraries' repetitions are interleaved in one process;
// the table printed at the end gives the median cost per active tween (per chain in the chain
// scenario) per update and the peer/ours ratios of those medians.

#include <benchmark/benchmark.h>
#include <tweeny.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <claw/tween/easing/easing_sine.hpp>
#include <claw/tween/single_tweener.hpp>
#include <claw/tween/tweener.hpp>
#include <claw/tween/tweener_sequence.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/core/inline_function.h"
#include "engine/tween/tweens.h"

namespace {
// True just while the frames or callables under test run, so that set-up, warm-up and reporting
// add nothing to `allocations`. Both are atomic because the operators below serve the whole
// process, whichever thread calls them.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Replaces the global allocator for the whole program, so allocations made inside the tween
// libraries and the standard containers pass through here too.
void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Forwards to the single-object form, which counts the allocation once and takes it from malloc,
// matching the `free` that delete[] reaches.
void* operator new[](std::size_t size) {
    return operator new(size);
}
// Not inlined, so the compiler never pairs a `new` at a call site with the `free` in here.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
// The sized forms must be replaced as well, since the compiler may call them; the size is dropped
// because `free` does not need it.
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// tweeny steps in whole milliseconds, so its frame is 16 ms against 16.67 for the other two. It
// must stay an int: a float argument to step() means a share of the progress, not a time.
constexpr int kFrameMs = 16;
// These frames advance the tweens too, so they count towards how long a tween has to last.
constexpr int kWarmUpFrames = 5;

// The chain scenario: chains of kChainSteps eased tweens, a callback after each.
constexpr int kChains = 100;
constexpr int kChainSteps = 8;
// A chain lasts 8 x 0.25 = 2 s, while 5 warm-up and 100 timed frames cover 1.75 s (1.68 s for
// tweeny), so no chain runs out while it is being timed.
constexpr float kChainStepSeconds = 0.25f;
constexpr int kChainFrames = 100;

enum class Library { Ours, Tweeny, Claw };
// Rows are ours, tweeny, claw; column 0 is the tweens, column 1 the chains. PrintTable looks the
// medians up by these strings, so they must equal the function names given to BENCHMARK below.
const char* const kFunctions[3][2] = {
    {"OursTweens", "OursChains"}, {"TweenyTweens", "TweenyChains"}, {"ClawTweens", "ClawChains"}};

// One row of the final table. `title` is also the key that keeps the row single, and `args` must
// be spelled as in the benchmark's name.
struct Scenario {
    std::string title;
    std::string args;  // the benchmark arguments, "" for the chains
    bool chains;
    double units;  // active tweens (or chains) times frames, per iteration
};

// Filled by the benchmarks as they run and read by PrintTable afterwards. Rows stand in the order
// in which the scenarios first ran, so a filtered run lists just its own.
std::vector<Scenario>& ScenarioOrder() {
    static std::vector<Scenario> order;
    return order;
}

std::string ScenarioName(int tweens, int frames) {
    return std::to_string(tweens) + " tweens x " + std::to_string(frames) + " frames";
}

// Times `frames` calls of `frame` after kWarmUpFrames untimed ones; allocations per frame go
// into the run's counters.
template <class Frame>
void Measure(benchmark::State& state, int frames, Frame&& frame) {
    for (int i = 0; i < kWarmUpFrames; ++i) {
        frame();
    }
    // Reset after the warm-up, so that first-use allocations are forgotten before counting starts.
    allocations = 0;
    counting = true;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        frame();
    }
    // The clock is read before anything else, and counting is off before the counters below are
    // touched, because adding a counter to the map can itself allocate.
    const auto end = std::chrono::steady_clock::now();
    counting = false;
    // Hands over the time of the frames alone; this is what UseManualTime reports, so building and
    // dropping the tweens stays out of it.
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    // Summed over the iterations, then divided by their number through kAvgIterations: three
    // iterations of 50 allocations in 100 frames add up to 1.5 and report 0.5.
    state.counters["allocs/frame"] += static_cast<double>(allocations.load()) / frames;
    state.counters["allocs/frame"].flags = benchmark::Counter::kAvgIterations;
}

// Called on each entry of a benchmark function, which the library enters repeatedly, and by all
// three peers. The first call adds the row and later ones with the same title change nothing.
void Register(const std::string& title, const std::string& args, bool chains, double units) {
    auto& order = ScenarioOrder();
    for (const Scenario& s : order) {
        if (s.title == title) {
            return;
        }
    }
    order.push_back({title, args, chains, units});
}

void RegisterTweens(int count, int frames) {
    // For 200 tweens and 100 frames the args are "200/100", the form the reporter keeps after the
    // function name, and the units are 20000.
    Register(ScenarioName(count, frames), std::to_string(count) + "/" + std::to_string(frames),
             false, static_cast<double>(count) * frames);
}

// Slightly different lengths, from 20 s to 20.999 s for 1000 tweens. The longest run is 505
// frames, about 8.4 s, so no tween ends early and `units` stays the true number of updates.
float Duration(int i) {
    return 20.0f + 0.001f * static_cast<float>(i);
}

void OursTweens(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1));
    RegisterTweens(count, frames);
    engine::Tweens::SetCapacity(count, 100);
    // Sized once and not resized afterwards, since each setter keeps a pointer to its element.
    std::vector<float> values(count);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            engine::Tweens::Value([v = &values[i]](float x) { *v = x; }, 0.0f, 1.0f, Duration(i))
                .SetEase(engine::Ease::InOutSine);
        }
        Measure(state, frames, [] { engine::Tweens::Update(kFrame, kFrame); });
        // The tweens live in static state, so those left over would be updated along with the next
        // iteration's. The zero-length update follows the kill outside Measure, where its cost is
        // not timed.
        engine::Tweens::KillAll();
        engine::Tweens::Update(0.0f, 0.0f);
    }
    benchmark::DoNotOptimize(values.data());
}

void TweenyTweens(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1));
    RegisterTweens(count, frames);
    std::vector<float> values(count);
    for (auto _ : state) {
        std::vector<tweeny::tween<float>> tweens;
        tweens.reserve(count);
        for (int i = 0; i < count; ++i) {
            // tweeny takes whole milliseconds: tween 0 lasts 20000.
            tweens.push_back(tweeny::from(0.0f)
                                 .to(1.0f)
                                 .during(static_cast<int>(Duration(i) * 1000.0f))
                                 .via(tweeny::easing::sinusoidalInOut));
        }
        Measure(state, frames, [&] {
            for (int i = 0; i < count; ++i) {
                // The caller steps each tween and stores the returned value itself, which stands
                // in for the setter callback of the other two.
                values[i] = tweens[i].step(kFrameMs);
            }
        });
    }
    benchmark::DoNotOptimize(values.data());
}

void ClawTweens(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1));
    RegisterTweens(count, frames);
    std::vector<float> values(count);
    for (auto _ : state) {
        std::vector<claw::tween::single_tweener> tweens;
        tweens.reserve(count);
        for (int i = 0; i < count; ++i) {
            // This tweener works in doubles and the setter narrows to float, so the three peers
            // write the same kind of value.
            tweens.emplace_back(
                0.0, 1.0, Duration(i), [v = &values[i]](double x) { *v = static_cast<float>(x); },
                claw::tween::easing_sine::ease_in_out);
        }
        Measure(state, frames, [&] {
            for (auto& t : tweens) {
                t.update(kFrame);
            }
        });
    }
    benchmark::DoNotOptimize(values.data());
}

// The three chain benchmarks share this title, so they fall into one row: "100 chains of 8 steps x
// 100 frames".
const std::string kChainScenario = std::to_string(kChains) + " chains of " +
                                   std::to_string(kChainSteps) + " steps x " +
                                   std::to_string(kChainFrames) + " frames";

void OursChains(benchmark::State& state) {
    // Counts a chain once per frame however many steps it has, since its steps run one after
    // another: 100 x 100 = 10000 units.
    Register(kChainScenario, "", true, static_cast<double>(kChains) * kChainFrames);
    std::vector<float> values(kChains);
    long calls = 0;
    for (auto _ : state) {
        for (int c = 0; c < kChains; ++c) {
            engine::Sequence s = engine::Tweens::NewSequence();
            for (int k = 0; k < kChainSteps; ++k) {
                // Even steps run from 0 to 1 and odd ones from 1 to 0, so each step begins where
                // the one before it ended.
                const float from = static_cast<float>(k % 2);
                s.Append(engine::Tweens::Value([v = &values[c]](float x) { *v = x; }, from,
                                               1.0f - from, kChainStepSeconds)
                             .SetEase(engine::Ease::InOutSine))
                    .AppendCallback([&calls] { ++calls; });
            }
        }
        Measure(state, kChainFrames, [] { engine::Tweens::Update(kFrame, kFrame); });
        // The setters and callbacks hold addresses of `values` and `calls`, so they must be gone
        // before this function returns.
        engine::Tweens::KillAll();
        engine::Tweens::Update(0.0f, 0.0f);
    }
    benchmark::DoNotOptimize(calls);
}

// tweeny chains points inside one tween; it has no callbacks between points, so this peer does
// a little less work per chain than the other two.
void TweenyChains(benchmark::State& state) {
    Register(kChainScenario, "", true, static_cast<double>(kChains) * kChainFrames);
    std::vector<float> values(kChains);
    const int stepMs = static_cast<int>(kChainStepSeconds * 1000.0f);
    for (auto _ : state) {
        std::vector<tweeny::tween<float>> chains;
        chains.reserve(kChains);
        for (int c = 0; c < kChains; ++c) {
            auto t = tweeny::from(0.0f);
            for (int k = 0; k < kChainSteps; ++k) {
                // Adds a point to the same tween; during() and via() then apply to the point just
                // added. The targets alternate 1, 0, 1, 0, as in the other chains.
                t.to(static_cast<float>((k + 1) % 2))
                    .during(stepMs)
                    .via(tweeny::easing::sinusoidalInOut);
            }
            chains.push_back(t);
        }
        Measure(state, kChainFrames, [&] {
            for (int c = 0; c < kChains; ++c) {
                values[c] = chains[c].step(kFrameMs);
            }
        });
    }
    benchmark::DoNotOptimize(values.data());
}

void ClawChains(benchmark::State& state) {
    Register(kChainScenario, "", true, static_cast<double>(kChains) * kChainFrames);
    std::vector<float> values(kChains);
    long calls = 0;
    for (auto _ : state) {
        std::vector<claw::tween::tweener_sequence> chains(kChains);
        for (int c = 0; c < kChains; ++c) {
            for (int k = 0; k < kChainSteps; ++k) {
                const double from = k % 2;
                claw::tween::single_tweener step(
                    from, 1.0 - from, kChainStepSeconds,
                    [v = &values[c]](double x) { *v = static_cast<float>(x); },
                    claw::tween::easing_sine::ease_in_out);
                // Attached before the step goes into the sequence, as `step` is a local that ends
                // with this pass of the loop.
                step.on_finished([&calls] { ++calls; });
                chains[c].insert(step);
            }
        }
        Measure(state, kChainFrames, [&] {
            for (auto& chain : chains) {
                chain.update(kFrame);
            }
        });
    }
    benchmark::DoNotOptimize(calls);
}

// Each pair is tweens, then frames, read back as range(0) and range(1). PrintTable converts from
// microseconds, so the unit here and on the chains must change together with it.
void TweenArgs(benchmark::internal::Benchmark* b) {
    b->Args({200, 100})->Args({1000, 500})->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(OursTweens)->Apply(TweenArgs);
BENCHMARK(TweenyTweens)->Apply(TweenArgs);
BENCHMARK(ClawTweens)->Apply(TweenArgs);
BENCHMARK(OursChains)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TweenyChains)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ClawChains)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The callables a tween keeps, made as game code makes them (a lambda holding a this, a weak
// handle and a start value), moved into their slot, called and dropped: std::function against
// the InlineFunction the tweens hold them in.
constexpr int kCallables = 256;
// With the reference to `sink` beside it, the lambda takes about 40 bytes on a 64-bit platform,
// more than the 16 that libstdc++'s std::function keeps in place.
struct Captures {
    void* self;
    uint64_t weak;
    float from[3];
};

// One body for both callable types, so they differ in nothing but `Function`. An iteration handles
// kCallables of them, and PrintTable divides by that number.
template <class Function>
void MakeCallables(benchmark::State& state) {
    std::vector<Function> slots(kCallables);
    float sink = 0.0f;
    long made = 0;
    allocations = 0;
    for (auto _ : state) {
        counting = true;
        for (int i = 0; i < kCallables; ++i) {
            const Captures c{&sink, static_cast<uint64_t>(i), {1.0f, 2.0f, static_cast<float>(i)}};
            // Uses the captures so they cannot be optimised away: with v = 0.5, callable 3 adds
            // 0.5 x 3 + 1 = 2.5.
            Function fn = [c, &sink](float v) { sink += v * c.from[2] + (c.self ? 1.0f : 0.0f); };
            slots[static_cast<size_t>(i)] = std::move(fn);
        }
        for (Function& f : slots) {
            f(0.5f);
            // Destroys the callable inside the timed loop, so releasing its storage is part of the
            // cost and the slot is empty for the next iteration.
            f = nullptr;
        }
        counting = false;
        made += kCallables;
    }
    benchmark::DoNotOptimize(sink);
    // `allocations` was reset once before the loop, so it and `made` both cover all iterations and
    // their quotient needs no averaging flag.
    state.counters["allocs/callable"] =
        benchmark::Counter(static_cast<double>(allocations.load()) / static_cast<double>(made));
}
void StdFunctionCallables(benchmark::State& state) {
    MakeCallables<std::function<void(float)>>(state);
}
void InlineFunctionCallables(benchmark::State& state) {
    MakeCallables<engine::InlineFunction<void(float)>>(state);
}
BENCHMARK(StdFunctionCallables);
BENCHMARK(InlineFunctionCallables);

void PrintTable(const bench::MedianReporter& reporter) {
    std::printf(
        "\nCost per active tween (chains: per chain) per update, nanoseconds, median of the "
        "interleaved repetitions\n");
    std::printf("%-36s %9s %9s %9s %12s %10s   %s\n", "scenario", "ours", "tweeny", "claw",
                "tweeny/ours", "claw/ours", "allocations per frame (ours, tweeny, claw)");
    for (const Scenario& scenario : ScenarioOrder()) {
        double ns[3] = {0, 0, 0};
        double perFrame[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            std::string name = kFunctions[i][scenario.chains ? 1 : 0];
            if (!scenario.args.empty()) {
                name += "/" + scenario.args;
            }
            // A benchmark left out by a filter is not found, and its zeros stay in the row.
            if (const auto* m = reporter.Find(name)) {
                // A median of 400 microseconds over 20000 units gives 400 x 1000 / 20000 = 20 ns.
                ns[i] = m->realTime * 1e3 / scenario.units;  // the time unit is microseconds
                const auto found = m->counters.find("allocs/frame");
                perFrame[i] = found == m->counters.end() ? 0.0 : found->second;
            }
        }
        // Ratios are peer over ours, so above 1 ours is faster: 30 ns against 20 gives 1.50.
        // Without a time for ours they print as 0.00.
        std::printf("%-36s %9.1f %9.1f %9.1f %12.2f %10.2f   %.2f, %.2f, %.2f\n",
                    scenario.title.c_str(), ns[0], ns[1], ns[2], ns[0] > 0 ? ns[1] / ns[0] : 0.0,
                    ns[0] > 0 ? ns[2] / ns[0] : 0.0, perFrame[0], perFrame[1], perFrame[2]);
    }
    std::printf("goal: tweeny/ours >= 1.00 in every scenario; ours allocates nothing per frame\n");

    const auto* standard = reporter.Find("StdFunctionCallables");
    const auto* inlined = reporter.Find("InlineFunctionCallables");
    // These two set no unit, so their times are already nanoseconds per iteration of kCallables.
    if (standard != nullptr && inlined != nullptr && inlined->realTime > 0) {
        const auto allocs = [](const bench::MedianReporter::Median* m) {
            const auto found = m->counters.find("allocs/callable");
            return found == m->counters.end() ? 0.0 : found->second;
        };
        std::printf(
            "\nCallables (%d made, kept, called, dropped), ns each: std::function %.1f, "
            "InlineFunction %.1f, std/inline %.2f; allocations each %.2f, %.2f\n",
            kCallables, standard->realTime / kCallables, inlined->realTime / kCallables,
            standard->realTime / inlined->realTime, allocs(standard), allocs(inlined));
        std::printf("goal: std/inline >= 1.00; InlineFunction allocates nothing\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    engine::TweensSettings settings;
    // Room for the largest scenario, 1000 tweens.
    settings.tweenCapacity = 1000;
    engine::Tweens::Init(settings);
    // Must outlive the run, since the argument pointers given to the library lead into its
    // strings.
    bench::FairArguments args(argc, argv);
    benchmark::Initialize(&args.ArgumentCount(), args.ArgumentValues());
    // Initialize has removed the flags it knows, so whatever is left is a mistyped one and ends
    // the program before anything runs.
    if (benchmark::ReportUnrecognizedArguments(args.ArgumentCount(), args.ArgumentValues())) {
        return 1;
    }
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintTable(reporter);
    return 0;
}
