// A whole level played headless by the careful autopilot, as `make run` plays without a display
// (the game booted as flossrun boots it, no GL, frames of a 60th of a second): how many times
// faster than real time at 60 fps. `Track` times the level from its start to its end; `Loop`
// also times what comes between two levels (the finish sequence and banner, the tap, the level
// switch and the menu). A first level, untimed, lets the pools make what they need.
//
// `Long` plays the same level made four times as long (its middle blocks repeated, chained as
// the level tool chains blocks, built here from the authored template) beside `Track`, and
// `First` times the same first frames of both: a frame should cost what is near the runner, not
// the length of the level.
//
//   bench_level_headless [--level N] --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/boot/game_session.h"
#include "bench_support.h"
#include "engine/assets/template_asset.h"
#include "engine/core/instantiate.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/entities/generation.h"
#include "game/managers/levels_manager.h"
#include "game/settings/level_data.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kBusiestLevel = 5;
constexpr int kLongTimes = 4;
constexpr long kFirstFrames = 1500;

namespace Generation = Quoriel::Application::Generation;

std::unique_ptr<Quoriel::Application::Boot::GameSession> game;
Quoriel::Application::Settings::LevelData* levelData = nullptr;
engine::TemplateAsset* authored = nullptr;
std::unique_ptr<engine::TemplateAsset> longLevel;
bool longWon = false;

// The authored level `times` as long: a copy in the template space whose middle blocks follow
// each other `times` over before the finish block, chained with the level's own AddBlock and
// UpdateAllBlocksTransform as the level tool chains them.
std::unique_ptr<engine::TemplateAsset> Repeated(const engine::TemplateAsset& level, int times) {
    engine::SceneObject& holder = engine::Scene::TemplateSpace().CreateObject("holder");
    engine::SceneObject& root = engine::Instantiate(*level.Root(), &holder.GetTransform());
    root.GetTransform().SetParent(nullptr, false);
    engine::DestroyImmediate(holder);
    root.SetName(level.Root()->Name() + ".x" + std::to_string(times));
    auto* made = root.GetComponent<Generation::Level>();
    engine::SceneObject* container = made != nullptr ? made->GetBlocksContainer() : nullptr;
    if (made == nullptr || container == nullptr || made->GetStartBlock() == nullptr ||
        made->GetFinishBlock() == nullptr) {
        return nullptr;
    }
    Generation::StartBlock& start = *made->GetStartBlock();
    Generation::FinishBlock& finish = *made->GetFinishBlock();
    std::vector<Generation::GenerationBlock*> middle;
    for (const auto& weak : made->GetAllBlocks()) {
        Generation::GenerationBlock* block = weak.Get();
        if (block != nullptr && block != &start && block != &finish) {
            middle.push_back(block);
        }
    }
    made->allBlocks.clear();
    made->AddBlock(start);
    for (int round = 0; round < times; ++round) {
        for (Generation::GenerationBlock* block : middle) {
            if (round == 0) {
                made->AddBlock(*block);
                continue;
            }
            auto& copy = engine::Instantiate(*block, &container->GetTransform());
            copy.Owner().SetName(block->Owner().Name() + "." + std::to_string(round));
            made->AddBlock(copy);
        }
    }
    made->AddBlock(finish);  // last, and last in the container
    made->UpdateAllBlocksTransform();
    auto asset = std::make_unique<engine::TemplateAsset>();
    asset->SetRoot(&root);
    return asset;
}

// Which template the next level is built from; the level is made at the reset before it starts.
void UseLevel(bool repeated) {
    levelData->prefab.Set(repeated ? longLevel.get() : authored);
}

void Play(benchmark::State& state, bool withScreens, bool repeated) {
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        UseLevel(repeated);
        state.ResumeTiming();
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

// The first kFirstFrames frames of the level, timed, then the rest of it untimed.
void PlayFirst(benchmark::State& state, bool repeated) {
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        UseLevel(repeated);
        const long before = game->PlayToLevelStart();
        state.ResumeTiming();
        const long played = game->PlayFrames(kFirstFrames);
        state.PauseTiming();
        const long rest = game->PlayLevel();
        state.ResumeTiming();
        if (before < 0 || played != kFirstFrames || rest < 0) {
            state.SkipWithError("the level did not start, ended too soon or did not end");
            return;
        }
        frames += played;
    }
    state.counters["frames"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
}

// Microseconds a frame, from a median's time and its frames.
double PerFrame(const bench::MedianReporter::Median& m) {
    const double frames = m.counters.count("frames") ? m.counters.at("frames") : 0.0;
    return frames > 0.0 ? m.realTime * 1000.0 / frames : 0.0;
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
    game = std::make_unique<Quoriel::Application::Boot::GameSession>(
        "/tmp/flossrun-bench-headless-" + std::to_string(getpid()), level);
    // The authored level first (the boot loads the level data), then the long one made from it.
    if (!game->Start() || game->PlayToLevelStart() < 0 || game->PlayLevel() < 0) {
        std::fprintf(stderr, "bench_level_headless: the game did not play level %d\n", level);
        return 1;
    }
    if (!game->LastLevelWon()) {
        std::fprintf(stderr, "bench_level_headless: the autopilot lost level %d\n", level);
        return 1;
    }
    levelData = Quoriel::Application::Managers::LevelsManager::GetCurrentLevelData();
    authored = levelData != nullptr ? levelData->prefab.Get() : nullptr;
    longLevel = authored != nullptr && authored->Root() != nullptr ? Repeated(*authored, kLongTimes)
                                                                   : nullptr;
    if (longLevel == nullptr) {
        std::fprintf(stderr, "bench_level_headless: level %d has no level template to repeat\n",
                     level);
        return 1;
    }
    UseLevel(true);
    // The autopilot loses the long level in its second round (its candy, grown by the first,
    // meets a bar it cannot clear), so `Long` is played to its end, won or not.
    if (game->PlayToLevelStart() < 0 || game->PlayLevel() < 0) {
        std::fprintf(stderr,
                     "bench_level_headless: the game did not play level %d made %d x long\n", level,
                     kLongTimes);
        return 1;
    }
    longWon = game->LastLevelWon();
    const auto add = [](const char* name, auto&&... how) {
        benchmark::RegisterBenchmark(name, how...)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("HeadlessLevel/Track", Play, false, false);
    add("HeadlessLevel/Loop", Play, true, false);
    add("HeadlessLevel/Long", Play, false, true);
    add("HeadlessLevel/First/Authored", PlayFirst, false);
    add("HeadlessLevel/First/Long", PlayFirst, true);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    for (const char* name : {"HeadlessLevel/Track", "HeadlessLevel/Loop", "HeadlessLevel/Long"}) {
        const auto* m = reporter.Find(name);
        if (m == nullptr) {
            continue;
        }
        const double frames = m->counters.count("frames") ? m->counters.at("frames") : 0.0;
        const double ms = m->realTime;
        std::printf(
            "%s, level %d: %.0f frames in %.1f ms, %.2f us a frame, %.0f x real time at 60 fps "
            "(goal >= 200 x; median of repetitions)%s\n",
            name, level, frames, ms, PerFrame(*m), frames * kFrame / (ms / 1000.0),
            std::string_view(name) == "HeadlessLevel/Long" ? (longWon ? ", won" : ", lost") : "");
    }
    const auto ratio = [&](const char* what, const char* longer, const char* base) {
        const auto* a = reporter.Find(longer);
        const auto* b = reporter.Find(base);
        if (a != nullptr && b != nullptr && PerFrame(*b) > 0.0) {
            std::printf("%s: %.2f / %.2f us a frame = %.3f x (goal <= 1.10 x)\n", what,
                        PerFrame(*a), PerFrame(*b), PerFrame(*a) / PerFrame(*b));
        }
    };
    ratio("level made 4 x long / authored, whole track", "HeadlessLevel/Long",
          "HeadlessLevel/Track");
    ratio("the same first 1500 frames, 4 x long / authored", "HeadlessLevel/First/Long",
          "HeadlessLevel/First/Authored");
    UseLevel(false);
    longLevel.reset();
    game.reset();
    return 0;
}
