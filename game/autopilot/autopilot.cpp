#include "game/autopilot/autopilot.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/render/screen.h"
#include "game/entities/candy.h"
#include "game/entities/current_level.h"
#include "game/entities/interactables.h"
#include "game/entities/player.h"
#include "game/events.h"
#include "game/flow/state_machines.h"
#include "game/managers/characters_manager.h"
#include "game/managers/levels_manager.h"

namespace Quoriel::Application::Autopilot {

namespace {

using Controllers::GlobalStateMachine;

// How far ahead of the runner the pilot looks (metres); the finger needs about a quarter of a
// second to bring the candy down or up, a couple of metres at full speed.
constexpr float kLookAhead = 5.0f;
// How far behind the runner an element still counts: the candy is held out in front, the gate
// is passed once the runner's middle has cleared it.
constexpr float kBehind = 1.2f;
// Frames to wait on the menu and the finish screen before the tap (their show phases).
constexpr long kMenuWait = 40;
constexpr long kFinishWait = 90;
// A bar at least this high is ducked under; lower walls are floated over.
constexpr float kHighBarY = 3.0f;

glm::vec2 Centre() {
    return {engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f};
}

}  // namespace

Pilot::Pilot(Policy policy, engine::InputSource* inner) : policy(policy), inner(inner) {
    marks.reserve(256);
    found.reserve(256);
}

void Pilot::ReadLevel(Quoriel::Entities::Node& root) {
    marks.clear();
    found.clear();  // keeps its capacity from the levels before
    root.Owner().GetComponentsInChildren(found, false);
    for (Entities::Interactable* e : found) {
        const glm::vec3 p = e->GetPosition();
        if (auto* gate = dynamic_cast<Entities::ResourceTrigger*>(e)) {
            marks.push_back({p.z, gate->impactType == Entities::Impact::Positive ? Kind::GoodGate
                                                                                 : Kind::BadGate});
        } else if (dynamic_cast<Entities::Obstacle*>(e) != nullptr) {
            marks.push_back({p.z, p.y >= kHighBarY ? Kind::HighBar : Kind::LowWall});
        } else if (dynamic_cast<Entities::LoseTrigger*>(e) != nullptr) {
            marks.push_back({p.z, Kind::LoseGate});
        }
    }
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.z < b.z; });
    level = &root;
}

bool Pilot::WantsHold(float z, bool current) const {
    for (const Mark& m : marks) {
        if (m.z < z - kBehind) {
            continue;
        }
        if (m.z > z + kLookAhead) {
            break;
        }
        return m.kind == Kind::GoodGate || m.kind == Kind::HighBar;
    }
    return current;
}

void Pilot::Press(std::vector<engine::InputEvent>& out) {
    engine::InputEvent e;
    e.kind = engine::InputEvent::Kind::PointerDown;
    e.position = Centre();
    out.push_back(e);
    holding = true;
}

void Pilot::Release(std::vector<engine::InputEvent>& out) {
    engine::InputEvent e;
    e.kind = engine::InputEvent::Kind::PointerUp;
    e.position = Centre();
    out.push_back(e);
    holding = false;
}

void Pilot::Poll(long frame, std::vector<engine::InputEvent>& out) {
    if (inner != nullptr) {
        inner->Poll(frame, out);
    }
    Quoriel::Entities::Node* root = Entities::CurrentLevel::GetRoot();
    if (root != nullptr && root != level.Get()) {
        ReadLevel(*root);
    }
    const int state = GlobalStateMachine::IsMenuState()     ? 0
                      : GlobalStateMachine::IsGameState()   ? 1
                      : GlobalStateMachine::IsFinishState() ? 2
                                                            : -1;
    if (state != lastState) {
        lastState = state;
        stateFrames = 0;
    }
    ++stateFrames;

    // A tap is a press now and a release in the next poll.
    if (state != 1 && holding) {
        Release(out);
        return;
    }
    if (state == 0 && stateFrames % kMenuWait == 0) {
        Press(out);
        return;
    }
    if (state == 2 && stateFrames % kFinishWait == 0) {
        Press(out);
        return;
    }
    if (state != 1) {
        return;
    }
    Entities::Player* player = Managers::CharactersManager::GetPlayer();
    if (player == nullptr || player->IsFinishLineReached()) {
        return;
    }
    const bool want = policy == Policy::Careful && WantsHold(player->GetPositionZ(), holding);
    if (want && !holding) {
        Press(out);
    } else if (!want && holding) {
        Release(out);
    }
}

Recorder::Recorder() {
    records.reserve(1024);
    Events::LevelStarted += {this, &Recorder::OnLevelStarted};
    Events::LevelFinished += {this, &Recorder::OnLevelFinished};
}

Recorder::~Recorder() {
    Events::LevelStarted -= {this, &Recorder::OnLevelStarted};
    Events::LevelFinished -= {this, &Recorder::OnLevelFinished};
}

void Recorder::OnLevelStarted(int /*level*/) {
    startFrame = static_cast<long>(engine::Time::FrameCount());
}

void Recorder::OnLevelFinished(int level) {
    LevelRecord r;
    r.level = level;
    r.won = Managers::LevelsManager::IsCurrentLevelSucceed();
    if (Entities::Player* player = Managers::CharactersManager::GetPlayer()) {
        if (Entities::CandyPart* candy = player->GetCandy()) {
            r.layers = candy->GetRollsCount();
        }
        r.outermostPositive = player->IsLastRollPositive();
    }
    r.frames = static_cast<long>(engine::Time::FrameCount()) - startFrame;
    r.currency = Managers::CurrencyManager::Get();
    if (records.size() < records.capacity()) {
        records.push_back(r);
    }
    if (onRecord != nullptr) {
        onRecord(r);
    }
}

}  // namespace Quoriel::Application::Autopilot
