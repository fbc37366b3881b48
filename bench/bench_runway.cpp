// The headless frame of a runway run (game logic, physics, tweens, animation, particles) beside
// stepping the same physics world alone, in one process on one scene: a held roll-run through a
// row of gates. Every lap the runner starts over (outside the timing) so that both sides keep
// measuring the same stretch of track.
//
// Repetitions run interleaved unless the command line says otherwise (bench_support.h); the
// ratio printed at the end is taken between the medians.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "app/boot/types.h"
#include "appframe/base_global_state_machine.h"
#include "bench_support.h"
#include "engine/anim/animation_system.h"
#include "engine/app/player_loop.h"
#include "engine/assets/resources.h"
#include "engine/assets/template_asset.h"
#include "engine/core/instantiate.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "engine/tween/tween_system.h"
#include "framework/managers/pools_manager.h"
#include "framework/managers/settings_manager.h"
#include "framework/managers/tweens_manager.h"
#include "game/entities/candy.h"
#include "game/entities/control.h"
#include "game/entities/current_level.h"
#include "game/entities/player.h"
#include "game/managers/characters_manager.h"
#include "game/managers/elements_manager.h"

namespace {

using Quoriel::Application::Entities::Player;
using Quoriel::Application::Managers::CharactersManager;

class Flow : public Quoriel::BaseGlobalStateMachine {
    FLOSS_OBJECT(Flow, Quoriel::BaseGlobalStateMachine, "Bench.Runway.Flow")

public:
    class Menu : public BaseMenu {
        FLOSS_OBJECT(Menu, BaseMenu, "Bench.Runway.Flow.Menu")
    };
    class Game : public BaseGame {
        FLOSS_OBJECT(Game, BaseGame, "Bench.Runway.Flow.Game")
    };
    static std::span<const Quoriel::StateClass> NestedStates() {
        return Quoriel::StateClasses<Menu, Game>();
    }
};

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLap = 60.0f;  // metres of track before the runner starts over

struct Runway {
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<Flow> flow;
    engine::Weak<Player> player;

    Runway() {
        Quoriel::Application::Boot::RegisterAllTypes();
        engine::Random::InitState(3);
        engine::Scene::Load("Bench", 0);
        // The game's settings, as the boot loads them first (the runner's skin reads the shop's).
        Quoriel::Managers::SettingsManager::Initialize();
        Quoriel::Managers::TweensManager::Initialize();
        physics = std::make_unique<engine::PhysicsWorld>();
        engine::PlayerLoop::AddSystem(*physics);
        engine::PlayerLoop::AddSystem(engine::AnimationSystem::Instance());
        engine::PlayerLoop::AddSystem(engine::TweenSystem::Instance());
        flow = Quoriel::MakeStateMachine<Flow>();
        Quoriel::Managers::PoolsManager::Initialize();

        auto& track = engine::Scene::Active().CreateObject("Track");
        auto& root = track.AddComponent<Quoriel::Entities::Node>();
        const char* gates[] = {"gate.strawberry", "gate.mint", "gate.mud", "gate.lemon",
                               "gate.ash"};
        for (int i = 0; i < 12; ++i) {
            auto* asset = engine::Resources::Load<engine::TemplateAsset>(
                std::string("Prefabs/Elements/") + gates[i % 5]);
            auto& gate = engine::Instantiate(*asset->Root(), &track.GetTransform());
            gate.GetTransform().SetPosition(
                {CharactersManager::spawnPosition.x, 0.0f, 5.0f + 5.0f * static_cast<float>(i)});
        }
        Quoriel::Application::Entities::CurrentLevel::SetRoot(&root);
        Quoriel::Application::Entities::Control::isPointerDown = true;
        StartLap();
    }

    void StartLap() {
        // What a level reset does: element pools (the player, its layers, its flies) take
        // everything back.
        Quoriel::Application::Managers::ElementsManager::OnPreReset();
        player = CharactersManager::CreatePlayer();
        flow->Init(Flow::Menu::StaticType());
        flow->ChangeState<Flow::Game>();
        for (int i = 0; i < 40; ++i) {
            engine::PlayerLoop::Tick(kFrame);  // up to speed and down on the track
        }
    }

    bool LapDone() const { return player.Get()->GetPositionZ() > kLap; }
};

Runway& SharedRunway() {
    static Runway r;
    return r;
}

void BM_RunwayFrame(benchmark::State& state) {
    Runway& r = SharedRunway();
    for (auto _ : state) {
        engine::PlayerLoop::Tick(kFrame);
        if (r.LapDone()) {
            state.PauseTiming();
            r.StartLap();
            state.ResumeTiming();
        }
    }
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
}

void BM_PhysicsStepAlone(benchmark::State& state) {
    Runway& r = SharedRunway();
    // The same world as the frame leaves it: the runner mid-run among the gates.
    for (auto _ : state) {
        r.physics->PhysicsStep(kFrame);
        // The body keeps the velocity the game wrote last: back to the gates at the lap's end.
        if (r.LapDone()) {
            state.PauseTiming();
            Player& player = *r.player.Get();
            player.SetPositionZ(player.GetPositionZ() - kLap + 5.0f);
            state.ResumeTiming();
        }
    }
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrame, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RunwayFrame)->MinTime(0.5);
BENCHMARK(BM_PhysicsStepAlone)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    bench::FairArguments args(argc, argv);
    benchmark::Initialize(&args.ArgumentCount(), args.ArgumentValues());
    if (benchmark::ReportUnrecognizedArguments(args.ArgumentCount(), args.ArgumentValues())) {
        return 1;
    }
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto* frame = reporter.Find("BM_RunwayFrame");
    const auto* step = reporter.Find("BM_PhysicsStepAlone");
    if (frame != nullptr && step != nullptr && step->realTime > 0) {
        const auto found = frame->counters.find("realtime_x");
        std::printf(
            "\nrunway frame / bare physics step: %.2f (goal <= 3; medians of interleaved "
            "repetitions); the frame runs at %.0f x real time (goal >= 200 x)\n",
            frame->realTime / step->realTime, found == frame->counters.end() ? 0.0 : found->second);
    }
    return 0;
}
