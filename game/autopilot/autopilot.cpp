#include "game/autopilot/autopilot.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/screen.h"
#include "game/entities/candy.h"
#include "game/entities/current_level.h"
#include "game/entities/interactables.h"
#include "game/entities/player.h"
#include "game/events.h"
#include "game/flow/state_machines.h"
#include "game/managers/characters_manager.h"
#include "game/managers/currency_manager.h"
#include "game/managers/levels_manager.h"
#include "game/settings/character_settings.h"

namespace Quoriel::Application::Autopilot {

namespace {

using Controllers::GlobalStateMachine;

// The finger needs about a third of a second to bring the candy down or up (the height eases
// in at ten per second): the pilot looks that far ahead of the runner, and a little more.
constexpr float kLeadTime = 0.35f;
constexpr float kLeadDistance = 0.5f;
// An element still counts this far behind the runner's back: the candy swings as it turns.
constexpr float kBehind = 0.3f;
// Room kept between the runner and what it must miss: the candy grows while it is in a gate
// and the body leans.
constexpr float kClearance = 0.3f;
// Frames to wait on the menu and the finish screen before the tap (their show phases).
constexpr long kMenuWait = 40;
constexpr long kFinishWait = 90;

// The runner as it is now: its body's and its candy's boxes, taken relative to its height.
Pilot::Runner Measure(Entities::Player& player) {
    Pilot::Runner r;
    const float y = player.GetPositionY();
    const float z = player.GetPositionZ();
    r.back = z;
    r.front = z;
    const auto take = [&r, y](const engine::Bounds& b, float& low, float& high) {
        low = b.Min().y - y;
        high = b.Max().y - y;
        r.back = std::min(r.back, b.Min().z);
        r.front = std::max(r.front, b.Max().z);
    };
    if (engine::Collider* body = player.Owner().GetComponent<engine::Collider>()) {
        take(body->WorldBounds(), r.bodyLow, r.bodyHigh);
    }
    if (Entities::CandyPart* candy = player.GetCandy()) {
        if (engine::Collider* shape = candy->GetCapsuleCollider()) {
            take(shape->WorldBounds(), r.candyLow, r.candyHigh);
        }
    }
    const Settings::CharacterSettings& settings = player.GetCurrentSettings();
    r.runHeight = settings.baseHeight;
    r.rollHeight = settings.controlledHeight;
    r.speed = player.GetCurrentVelocity().z;
    return r;
}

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
    // Asleep elements too: the window keeps those far ahead inactive.
    root.Owner().GetComponentsInChildren(found, true);
    for (Entities::Interactable* e : found) {
        engine::Collider* collider = e->GetCollider();
        if (collider == nullptr) {
            continue;
        }
        const engine::Bounds b = collider->WorldBounds();
        Mark mark{b.Min().z, b.Max().z, b.Min().y, b.Max().y, Kind::Hazard};
        if (auto* gate = dynamic_cast<Entities::ResourceTrigger*>(e)) {
            mark.kind =
                gate->impactType == Entities::Impact::Positive ? Kind::GoodGate : Kind::BadGate;
        } else if (dynamic_cast<Entities::Obstacle*>(e) == nullptr &&
                   dynamic_cast<Entities::LoseTrigger*>(e) == nullptr) {
            continue;
        }
        marks.push_back(mark);
    }
    found.clear();  // no scene pointers kept past the read; the capacity stays
    std::sort(marks.begin(), marks.end(),
              [](const Mark& a, const Mark& b) { return a.zMin < b.zMin; });
    level = &root;
}

float Pilot::Overlap(const Mark& m, const Runner& runner, float height) {
    const auto reach = [&m, height](float low, float high) {
        const float from = std::max(m.yMin, height + low - kClearance);
        const float to = std::min(m.yMax, height + high + kClearance);
        return std::max(0.0f, to - from);
    };
    return reach(runner.bodyLow, runner.bodyHigh) + reach(runner.candyLow, runner.candyHigh);
}

bool Pilot::WantsHold(const Runner& runner, bool current) const {
    const float lead = std::max(runner.speed, 0.0f) * kLeadTime + kLeadDistance;
    Want hazard = Want::Nothing;  // what the nearest obstacle or lose gate asks for
    Want gate = Want::Nothing;    // what the nearest gate asks for
    for (const Mark& m : marks) {
        if (m.zMax < runner.back - kBehind) {
            continue;
        }
        if (m.zMin > runner.front + lead) {
            break;
        }
        if (m.kind != Kind::Hazard) {
            if (gate == Want::Nothing) {
                gate = m.kind == Kind::GoodGate ? Want::Hold : Want::LetGo;
            }
            continue;
        }
        if (hazard != Want::Nothing) {
            continue;
        }
        const float held = Overlap(m, runner, runner.rollHeight);
        const float released = Overlap(m, runner, runner.runHeight);
        if (held > 0.0f || released > 0.0f) {
            // The height that reaches into it less: the one that misses it when one does.
            hazard = held < released ? Want::Hold : Want::LetGo;
        }
    }
    if (hazard != Want::Nothing) {
        return hazard == Want::Hold;
    }
    if (gate != Want::Nothing) {
        return gate == Want::Hold;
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
    const Flow state = GlobalStateMachine::IsMenuState()     ? Flow::Menu
                       : GlobalStateMachine::IsGameState()   ? Flow::Game
                       : GlobalStateMachine::IsFinishState() ? Flow::Finish
                                                             : Flow::None;
    if (state != lastState) {
        lastState = state;
        stateFrames = 0;
    }
    ++stateFrames;

    // A tap is a press now and a release in the next poll.
    if (state != Flow::Game && holding) {
        Release(out);
        return;
    }
    if (state == Flow::Menu && stateFrames % kMenuWait == 0) {
        Press(out);
        return;
    }
    if (state == Flow::Finish && stateFrames % kFinishWait == 0) {
        Press(out);
        return;
    }
    if (state != Flow::Game) {
        return;
    }
    Entities::Player* player = Managers::CharactersManager::GetPlayer();
    if (player == nullptr || player->IsFinishLineReached()) {
        return;
    }
    const bool want = policy == Policy::Holding ||
                      (policy == Policy::Careful && WantsHold(Measure(*player), holding));
    if (want && !holding) {
        Press(out);
    } else if (!want && holding) {
        Release(out);
    }
}

Recorder::Recorder()
    : levelStarted(Events::LevelStarted.Connect({this, &Recorder::OnLevelStarted})),
      levelFinished(Events::LevelFinished.Connect({this, &Recorder::OnLevelFinished})) {
    records.reserve(1024);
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
