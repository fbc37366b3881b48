/*
 * Plays a fixed test track in a loop in place of the generated levels, with scripted finger holds.
 * Install registers the event handlers, which share one State. Each reset destroys the old track
 * and builds a new one; OnUpdate then moves the flow from Menu to Game, gives a verdict if the
 * finish is slow to, and asks for the next reset two seconds after the end. ScriptInput adds the
 * holds, counted from the start of each run. When no game flow exists, RunwayFlow can supply the
 * three states this needs.
 */
#include "app/boot/runway.h"

#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <string_view>

#include "appframe/base_global_state_machine.h"
#include "appframe/events.h"
#include "engine/app/startup.h"
#include "engine/assets/resources.h"
#include "engine/assets/template_asset.h"
#include "engine/core/instantiate.h"
#include "engine/core/line_reader.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "entities/text.h"
#include "framework/managers/camera_manager.h"
#include "framework/managers/pools_manager.h"
#include "game/effects/particles.h"
#include "game/entities/camera_main.h"
#include "game/entities/candy.h"
#include "game/entities/current_level.h"
#include "game/entities/player.h"
#include "game/events.h"
#include "game/managers/characters_manager.h"
#include "game/managers/generation_manager.h"

namespace Quoriel::Application::Boot::Runway {

namespace {

using Quoriel::Application::Entities::CurrentLevel;
using Quoriel::Application::Entities::Player;
using Quoriel::Application::Managers::CharactersManager;

// The stand-in game flow when the game's own is not there: menu, game and finish.
class RunwayFlow : public Quoriel::BaseGlobalStateMachine {
    FLOSS_OBJECT(RunwayFlow, Quoriel::BaseGlobalStateMachine,
                 "Quoriel.Application.Boot.Runway.RunwayFlow")

public:
    class Menu : public BaseMenu {
        FLOSS_OBJECT(Menu, BaseMenu, "Quoriel.Application.Boot.Runway.RunwayFlow.Menu")
    };
    class Game : public BaseGame {
        FLOSS_OBJECT(Game, BaseGame, "Quoriel.Application.Boot.Runway.RunwayFlow.Game")
    };
    class Finish : public BaseFinish {
        FLOSS_OBJECT(Finish, BaseFinish, "Quoriel.Application.Boot.Runway.RunwayFlow.Finish")
    };
    static std::span<const Quoriel::StateClass> NestedStates() {
        return Quoriel::StateClasses<Menu, Game, Finish>();
    }

protected:
    void Subscribe() override {
        BaseGlobalStateMachine::Subscribe();
        Quoriel::Events::PostReset += {this, &RunwayFlow::OnPostReset};
    }
    // Closes the loop: every reset leads back to Menu, and OnUpdate starts the next run when it
    // finds the flow there.
    void OnPostReset() { Init(Menu::StaticType()); }
};

// One element of the track: its template, where along the track (z) and at what height.
struct Placement {
    // The fields stand in the order of the kTrack rows: name, z, y, x. The row
    // {"Elements/topping", 35, 2.75f, 0.25f} lands at x -4.5, y 2.75, z 35.
    const char* element;
    float z;
    float y;
    // An offset from kTrackX, so 0 is the runner's own line. The decor's -4.2 gives x -8.95, to
    // the left of the left edge strip at -7.85.
    float x;
};

constexpr float kTrackX = -4.75f;  // the runner's spawn line
// The strips are centred at 150 / 2 - 5 = 70. With a block mesh one unit long they reach from z -5
// to 145, just past the last element at 144, so a longer kTrack needs a larger value here.
constexpr float kTrackLength = 150.0f;

// Gates alternate so that a player has to choose: hold through the good ones, float over the
// bad ones. The high bar wants a release, the low wall a hold (a leap over it).
constexpr Placement kTrack[] = {
    {"Elements/gate.strawberry", 14, 0, 0},
    {"Elements/gate.mint", 22, 0, 0},
    {"Elements/gate.mud", 30, 0, 0},
    {"Elements/topping", 35, 2.75f, 0.25f},
    {"Elements/gate.lemon", 40, 0, 0},
    {"Elements/gate.ash", 48, 0, 0},
    {"Elements/obstacle.high", 56, 7.3f, 0},
    {"Elements/gate.strawberry", 64, 0, 0},
    {"Elements/dirt", 69, 0, 0},
    {"Elements/gate.mud", 74, 0, 0},
    {"Elements/topping", 79, 2.75f, 0.6f},
    {"Elements/gate.mint", 84, 0, 0},
    {"Elements/obstacle.low", 92, 0.7f, 0},
    {"Elements/gate.lemon", 100, 0, 0},
    {"Elements/gate.ash", 108, 0, 0},
    {"Elements/topping", 113, 2.75f, -0.1f},
    {"Elements/gate.strawberry", 118, 0, 0},
    {"Elements/gate.mint", 126, 0, 0},
    {"Elements/finish.line", 136, 3, 0},
    {"Elements/finish", 144, 3, 0},
    {"Elements/decor", 18, 0, -4.2f},
    {"Elements/decor", 44, 0, -4.2f},
    {"Elements/decor", 70, 0, -4.2f},
    {"Elements/decor", 96, 0, -4.2f},
    {"Elements/decor", 122, 0, -4.2f},
};

struct State {
    Options options;
    // Weak because the scene owns the track: if something else destroys it, OnPreReset finds null
    // and not a dangling pointer.
    engine::Weak<engine::SceneObject> root;
    // In this and the next two fields -1 means that it has not happened in this run; OnUpdate and
    // ScriptInput test for that before they count from them.
    long finishLineFrame = -1;
    long startFrame = -1;  // the frame the current run started in
    long endFrame = -1;
    bool started = false;
    bool finished = false;
    bool succeeded = false;
    // The last verdict. OnPreReset leaves it alone, so it outlives the run it describes.
    std::string summary;
};

// Built on first use, so Install can fill in the options before the start-up phases run.
State& RunState() {
    static State s;
    return s;
}

void Print(const char* what) {
    std::printf("frame %4lld  runway %s\n", static_cast<long long>(engine::Time::FrameCount()),
                what);
}

// A flat, textured strip for the runner to cross, with edges.
void AddTrackPiece(engine::SceneObject& parent, const char* name, const glm::vec3& position,
                   const glm::vec3& scale, const char* material) {
    engine::SceneObject& piece = engine::Scene::Active().CreateObject(name);
    // Parented first, so that the position and scale set next are local to the parent.
    piece.GetTransform().SetParent(&parent.GetTransform(), false);
    piece.GetTransform().SetLocalPosition(position);
    piece.GetTransform().SetLocalScale(scale);
    auto& filter = piece.AddComponent<engine::MeshFilter>();
    filter.SetSharedMesh(engine::Resources::Load<engine::Mesh>("Models/Track/block"));
    auto& renderer = piece.AddComponent<engine::MeshRenderer>();
    renderer.SetSharedMaterial(engine::Resources::Load<engine::Material>(material));
}

void Build() {
    engine::SceneObject& root = engine::Scene::Active().CreateObject("Runway");
    auto& node = root.AddComponent<Quoriel::Entities::Node>();
    AddTrackPiece(root, "Track", {kTrackX, -0.25f, kTrackLength / 2 - 5}, {6, 0.5f, kTrackLength},
                  "Materials/Track/track");
    AddTrackPiece(root, "EdgeL", {kTrackX - 3.1f, -0.1f, kTrackLength / 2 - 5},
                  {0.2f, 0.6f, kTrackLength}, "Materials/Track/edge");
    AddTrackPiece(root, "EdgeR", {kTrackX + 3.1f, -0.1f, kTrackLength / 2 - 5},
                  {0.2f, 0.6f, kTrackLength}, "Materials/Track/edge");
    for (const Placement& p : kTrack) {
        auto* asset =
            engine::Resources::Load<engine::TemplateAsset>(std::string("Prefabs/") + p.element);
        // A missing template stops the build with its path; skipping it would silently change the
        // track and with it the result of a scripted run.
        if (asset == nullptr || asset->Root() == nullptr) {
            throw Quoriel::Exception(std::string("The runway element <b>Prefabs/") + p.element +
                                     "</b> does not exist");
        }
        engine::SceneObject& copy = engine::Instantiate(*asset->Root(), &root.GetTransform());
        // Set in world space after the copy is parented, which replaces any position the template
        // itself had.
        copy.GetTransform().SetPosition({kTrackX + p.x, p.y, p.z});
    }
    RunState().root = root;
    // The level's root is the new node in every run, as the one before was destroyed with its
    // track.
    CurrentLevel::SetRoot(&node);
}

void OnPreReset() {
    State& s = RunState();
    if (engine::SceneObject* root = s.root.Get()) {
        // Destroyed at once and not at the end of the frame, so the old gates are gone before
        // OnReset builds new ones in the same places.
        engine::DestroyImmediate(*root);
    }
    s.started = s.finished = s.succeeded = false;
    // Without a start frame the scripted holds pause until the next run begins, and without an end
    // frame OnUpdate does not ask for another reset.
    s.finishLineFrame = s.endFrame = s.startFrame = -1;
}

void OnReset() {
    Build();
}

void OnPlayerEnd(bool won) {
    State& s = RunState();
    // The first verdict stands. A later event in the same run changes neither the result nor
    // endFrame, from which the next reset is timed.
    if (s.finished) {
        return;
    }
    s.finished = true;
    s.succeeded = won;
    s.endFrame = static_cast<long>(engine::Time::FrameCount());
    // The player or its candy may be gone by now; the line then shows 0 layers, and z 0.0 without
    // a player. A usual line reads "PlayerFinished with 3 candy layer(s), z 136.4".
    Player* player = CharactersManager::GetPlayer();
    // fmt's numbers are the same under every locale, as the tests reading this line expect.
    const std::string line =
        fmt::format("{} with {} candy layer(s), z {:.1f}", won ? "PlayerFinished" : "PlayerLosed",
                    player && player->GetCandy() ? player->GetCandy()->GetRollsCount() : 0,
                    player ? player->GetPositionZ() : 0.0f);
    Print(line.c_str());
    s.summary = line;
}

// Runs in LateUpdate, so that it sees where the player ended up after the frame's updates. It
// moves only a camera that is not a CameraMain.
void FollowWithCamera() {
    Player* player = CharactersManager::GetPlayer();
    Quoriel::Entities::Camera* camera = Quoriel::Managers::CameraManager::camera.Get();
    if (player == nullptr || camera == nullptr ||
        dynamic_cast<Quoriel::Application::Entities::CameraMain*>(camera) != nullptr) {
        return;  // the camera rig follows on its own
    }
    const float size = player->GetCandy() ? player->GetCandy()->GetRollSize() : 0.0f;
    const glm::vec3 p = player->GetPosition();
    // The camera backs away as the roll grows. With size 0.5 and the player at y 0, z 50 it stands
    // at x 0.85, y 5.15, z 43.75. x comes from kTrackX and not from p.x, so steps to the side do
    // not sway the view.
    const glm::vec3 target{kTrackX + 4.6f + size * 2.0f, 4.4f + p.y * 0.6f + size * 1.5f,
                           p.z - 5.0f - size * 2.5f};
    camera->SetPosition(target);
    camera->SetRotation(18.0f, -38.0f, 0.0f);
}

void OnUpdate() {
    State& s = RunState();
    const long frame = static_cast<long>(engine::Time::FrameCount());
    Quoriel::BaseGlobalStateMachine& flow = Quoriel::BaseGlobalStateMachine::GetInstance();
    // The flow's states are known by their names.
    const bool inMenu = flow.GetCurrentState() != nullptr && flow.GetCurrentStateName() == "Menu";
    // No tap is needed: the game starts in the first update that finds the menu and a player. That
    // frame becomes frame 0 for the holds.
    if (inMenu && CharactersManager::HasPlayer() && flow.ContainsState("Game")) {
        s.started = true;
        s.startFrame = frame;
        flow.SwitchToState("Game");
        Print("game started");
    }
    // Until the girl waits at the finish, the verdict comes a second after the finish line.
    Player* player = CharactersManager::GetPlayer();
    // Equality makes this a single try: with the line crossed in frame 900 it happens in frame 960
    // or not at all. If the player has left FinishRun by then, the verdict was reached elsewhere
    // or is under way. The type check is also what makes the cast below valid.
    if (s.finishLineFrame >= 0 && frame == s.finishLineFrame + 60 && player != nullptr &&
        player->GetCurrentState() != nullptr &&
        player->GetCurrentState()->GetType().IsDerivedFrom(Player::FinishRun::StaticType())) {
        static_cast<Player::FinishRun*>(player->GetCurrentState())
            ->FinishLevel(player->IsLastRollPositive());
    }
    // Two seconds after the end, the next run.
    if (s.endFrame >= 0 && frame == s.endFrame + 120 && flow.ContainsState("Finish")) {
        flow.SwitchToState("Finish");
        Quoriel::Events::RequestReset();
    }
}

class ScriptInput final : public engine::InputSource {
public:
    // Not owned; whoever passes it to Input keeps it alive while frames are polled.
    engine::InputSource* inner = nullptr;
    void Poll(long frame, std::vector<engine::InputEvent>& out) override {
        if (inner != nullptr) {
            inner->Poll(frame, out);
        }
        const glm::vec2 centre{engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f};
        // Holds count from the start of the current run, so every run replays them.
        const long start = RunState().startFrame;
        if (start < 0) {
            return;
        }
        const long runFrame = frame - start;
        // `last` is the last frame with the finger down, so the release comes one frame later: for
        // the hold 40 41 in a run started in frame 200 the press is in 240 and the release in 242.
        // In a replay file the release falls in the last frame itself, so the same numbers hold
        // one frame longer here. Back-to-back holds such as 10 20 and 21 30 give the release
        // before the press in frame 21 only when listed in that order.
        for (const auto& [first, last] : RunState().options.holds) {
            engine::InputEvent e;
            e.position = centre;
            if (runFrame == first) {
                e.kind = engine::InputEvent::Kind::PointerDown;
                out.push_back(e);
            } else if (runFrame == last + 1) {
                e.kind = engine::InputEvent::Kind::PointerUp;
                out.push_back(e);
            }
        }
    }
};

ScriptInput& Script() {
    static ScriptInput input;
    return input;
}

void CreateFlowWhenMissing() {
    try {
        Quoriel::BaseGlobalStateMachine::GetInstance();
    } catch (const Quoriel::Exception&) {
        // GetInstance throws when there is no flow, which is how the absence is found. The static
        // pointer keeps the new flow alive until the process ends.
        static std::unique_ptr<RunwayFlow> flow = Quoriel::MakeStateMachine<RunwayFlow>();
    }
}

}  // namespace

// Reads "40-41" as the pair 40, 41, split at the first dash. Text without a dash, a first frame
// below 1 or a last before the first gives false and leaves `range` as it was.
bool ParseHold(const std::string& text, std::pair<long, long>& range) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        return false;
    }
    long first = 0, last = 0;
    if (!engine::ReadInteger(std::string_view(text).substr(0, dash), first) ||
        !engine::ReadInteger(std::string_view(text).substr(dash + 1), last) || first < 1 ||
        last < first) {
        return false;
    }
    range = {first, last};
    return true;
}

bool ReadInputScript(const std::string& path, Options& options, std::string& error) {
    std::string text;
    if (!engine::ReadTextFile(path, "the input script '" + path + "'", text, error)) {
        return false;
    }
    engine::LineReader lines(text, "the input script '" + path + "'");
    while (lines.Next()) {
        const auto& w = lines.Words();
        long first = 0, last = 0;
        if (w.size() != 3 || w[0] != "hold" || !engine::ReadInteger(w[1], first) ||
            !engine::ReadInteger(w[2], last) || first < 1 || last < first) {
            error = lines.Error("is not \"hold FIRST LAST\" with 1 <= FIRST <= LAST");
            return false;
        }
        // Added to the holds already in `options`, so a script can extend those given another way.
        // Lines before a bad one have been added by the time it is reported.
        options.holds.emplace_back(first, last);
    }
    return true;
}

void Install(const Options& options) {
    RunState().options = options;
    // The test track stands in for the generated levels.
    Quoriel::Application::Managers::GenerationManager::enabled = false;
    using engine::Startup;
    using engine::StartupPhase;
    // Only registered here; the handlers connect when the phase runs. The options and the
    // generator's switch, in contrast, take effect at once.
    Startup::Add(StartupPhase::AfterCodeLoad, "runway", [] {
        Quoriel::Events::PreReset += &OnPreReset;
        Quoriel::Events::Reset += &OnReset;
        Quoriel::Events::Update += &OnUpdate;
        Quoriel::Events::LateUpdate += &FollowWithCamera;
        Quoriel::Application::Events::PlayerReachedFinishLine += [] {
            RunState().finishLineFrame = static_cast<long>(engine::Time::FrameCount());
            Print("PlayerReachedFinishLine");
            // Until the finish block does it: confetti over the line.
            if (Player* player = CharactersManager::GetPlayer()) {
                auto& confetti = Quoriel::Managers::PoolsManager::CreateElement<
                    Quoriel::Application::Entities::ConfettyParticles>();
                confetti.SetPosition(player->GetPosition() + glm::vec3(0.0f, 1.0f, 4.0f));
                confetti.Play(-1);
            }
        };
        // Both outcomes go through OnPlayerEnd, so whichever is raised first decides the run.
        Quoriel::Application::Events::PlayerFinished += [] { OnPlayerEnd(true); };
        Quoriel::Application::Events::PlayerLosed += [] { OnPlayerEnd(false); };
        // The three are set together or not at all, judged by the first, so that answers from
        // another source are not mixed with the runway's.
        if (CurrentLevel::isStarted == nullptr) {
            CurrentLevel::isStarted = [] { return RunState().started; };
            CurrentLevel::isFinished = [] { return RunState().finished; };
            CurrentLevel::isSucceed = [] { return RunState().succeeded; };
        }
    });
}

// The check is made when the phase runs and not in this call, so a flow created before then is
// kept.
void InstallFallbackFlow() {
    engine::Startup::Add(engine::StartupPhase::AfterCodeLoad, "fallback flow",
                         CreateFlowWhenMissing);
}

// There is one script for the process, so a second call replaces the inner source of the first.
// With null only the scripted holds are delivered.
engine::InputSource& Input(engine::InputSource* inner) {
    Script().inner = inner;
    return Script();
}

// Empty until a run has ended; during the next run it still describes the one before.
std::string Summary() {
    return RunState().summary;
}

}  // namespace Quoriel::Application::Boot::Runway
