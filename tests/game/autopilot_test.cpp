// The authored levels played whole, headless, by the autopilot: every level is won by the careful
// policy and lost by the careless one, the played level allocates nothing from its start to the
// finish banner, and many levels in a row leave the pools as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/boot/types.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/sphere_collider.h"
#include "engine/prefs/preferences.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "framework/managers/camera_manager.h"
#include "framework/managers/pools_manager.h"
#include "framework/pool.h"
#include "game/autopilot/autopilot.h"
#include "game/entities/candy.h"
#include "game/entities/current_level.h"
#include "game/entities/girl.h"
#include "game/entities/interactables.h"
#include "game/entities/player.h"
#include "game/flow/first_level_hint.h"
#include "game/flow/panels.h"
#include "game/game_fixture.h"
#include "game/managers/characters_manager.h"
#include "support/allocation_counter.h"

namespace Quoriel::Application::testing {
namespace {

using Autopilot::Policy;

// The level as the game plays it: the particles, the animation controllers and the sounds of the
// prefabs are there and run.
class AutopilotTest : public GameTest {
protected:
    static void SetUpTestSuite() {
        engine::UsePooledBulletMemory();  // as the game does
        // Every type the game registers; the fixture's own list again on top is harmless.
        Quoriel::Application::Boot::RegisterAllTypes();
        GameTest::SetUpTestSuite();
    }
    void SetUp() override {
        GameTest::SetUp();
        physics = std::make_unique<engine::PhysicsWorld>();
        engine::PlayerLoop::AddSystem(*physics);
        engine::PlayerLoop::AddSystem(engine::AnimationSystem::Instance());
        engine::PlayerLoop::AddSystem(engine::AudioSystem::Instance());
    }
    void TearDown() override {
        GameTest::TearDown();
        engine::PlayerLoop::RemoveSystem(engine::AudioSystem::Instance());
        engine::PlayerLoop::RemoveSystem(engine::AnimationSystem::Instance());
        engine::PlayerLoop::RemoveSystem(*physics);
        physics.reset();
    }

    // Boots at level `level` with the pilot on the pointer.
    void BootAt(int level, Policy policy) {
        engine::Preferences::SetInt(Managers::LevelsManager::levelStorageKey, level);
        pilot = std::make_unique<Autopilot::Pilot>(policy);
        engine::PlayerLoop::SetInputSource(pilot.get());
        recorder = std::make_unique<Autopilot::Recorder>();
        Boot();
    }
    // Frames until `count` levels have ended, at most `limit`.
    void PlayLevels(size_t count, int limit = 6000) {
        for (int i = 0; i < limit && recorder->Records().size() < count; ++i) {
            Frame();
        }
    }

    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<Autopilot::Pilot> pilot;
    std::unique_ptr<Autopilot::Recorder> recorder;
};

// What the runner touches as it loses: the obstacles and lose gates whose colliders meet its body
// or its candy ("obstacle", "lose gate"), or "" when it touches neither.
std::string WhatEndedTheRun() {
    Entities::Player* player = Managers::CharactersManager::GetPlayer();
    Quoriel::Entities::Node* level = Entities::CurrentLevel::GetRoot();
    if (player == nullptr || level == nullptr || player->GetCandy() == nullptr) {
        return "";
    }
    const engine::Bounds parts[] = {player->Owner().GetComponent<engine::Collider>()->WorldBounds(),
                                    player->GetCandy()->GetCapsuleCollider()->WorldBounds()};
    std::vector<Entities::Interactable*> found;
    level->Owner().GetComponentsInChildren(found, false);
    for (Entities::Interactable* e : found) {
        const bool lose = dynamic_cast<Entities::LoseTrigger*>(e) != nullptr;
        if ((!lose && dynamic_cast<Entities::Obstacle*>(e) == nullptr) ||
            e->GetCollider() == nullptr) {
            continue;
        }
        engine::Bounds b = e->GetCollider()->WorldBounds();
        b.extents += glm::vec3(0.1f);  // contacts begin a little before the boxes meet
        for (const engine::Bounds& part : parts) {
            if (b.Intersects(part)) {
                return lose ? "lose gate" : "obstacle";
            }
        }
    }
    return "";
}

// Every authored level under each policy: the careful pilot wins without touching anything that
// ends the run. The careless one never holds: the first wall or low lose gate in its way ends its
// run (the bars and high lose gates it runs under), with the loss's event and the lose banner.
// Holding all the way loses from level 2 on (a bar or a high lose gate, or the bad gate that
// comes last), and level 1 stays winnable by holding. Each row is printed as it is played.
struct Expected {
    int level;
    Policy policy;
    bool won;
    const char* ended;  // what ended a lost run, "" when it reached the girl
};
constexpr Expected kExpected[] = {
    {1, Policy::Careful, true, ""},
    {1, Policy::Careless, false, "obstacle"},
    {1, Policy::Holding, true, ""},
    {2, Policy::Careful, true, ""},
    {2, Policy::Careless, false, "lose gate"},
    {2, Policy::Holding, false, "obstacle"},
    {3, Policy::Careful, true, ""},
    {3, Policy::Careless, false, "obstacle"},
    {3, Policy::Holding, false, "lose gate"},
    {4, Policy::Careful, true, ""},
    {4, Policy::Careless, false, "obstacle"},
    {4, Policy::Holding, false, "lose gate"},
    {5, Policy::Careful, true, ""},
    {5, Policy::Careless, false, "obstacle"},
    {5, Policy::Holding, false, "lose gate"},
    {6, Policy::Careful, true, ""},
    {6, Policy::Careless, false, "obstacle"},
    {6, Policy::Holding, false, "lose gate"},
    {7, Policy::Careful, true, ""},
    {7, Policy::Careless, false, "lose gate"},
    {7, Policy::Holding, false, "obstacle"},
    {8, Policy::Careful, true, ""},
    {8, Policy::Careless, false, "obstacle"},
    {8, Policy::Holding, false, "lose gate"},
    {9, Policy::Careful, true, ""},
    {9, Policy::Careless, false, "lose gate"},
    {9, Policy::Holding, false, "obstacle"},
    {10, Policy::Careful, true, ""},
    {10, Policy::Careless, false, "obstacle"},
    {10, Policy::Holding, false, "lose gate"},
    {11, Policy::Careful, true, ""},
    {11, Policy::Careless, false, "lose gate"},
    {11, Policy::Holding, false, "obstacle"},
    {12, Policy::Careful, true, ""},
    {12, Policy::Careless, false, "obstacle"},
    {12, Policy::Holding, false, "lose gate"},
    {13, Policy::Careful, true, ""},
    {13, Policy::Careless, false, "lose gate"},
    {13, Policy::Holding, false, "lose gate"},
    {14, Policy::Careful, true, ""},
    {14, Policy::Careless, false, "obstacle"},
    {14, Policy::Holding, false, "lose gate"},
    {15, Policy::Careful, true, ""},
    {15, Policy::Careless, false, "lose gate"},
    {15, Policy::Holding, false, "lose gate"},
    {16, Policy::Careful, true, ""},
    {16, Policy::Careless, false, "obstacle"},
    {16, Policy::Holding, false, "obstacle"},
    {17, Policy::Careful, true, ""},
    {17, Policy::Careless, false, "lose gate"},
    {17, Policy::Holding, false, "lose gate"},
    {18, Policy::Careful, true, ""},
    {18, Policy::Careless, false, "obstacle"},
    {18, Policy::Holding, false, "lose gate"},
    {19, Policy::Careful, true, ""},
    {19, Policy::Careless, false, "lose gate"},
    {19, Policy::Holding, false, "lose gate"},
    {20, Policy::Careful, true, ""},
    {20, Policy::Careless, false, "lose gate"},
    {20, Policy::Holding, false, "lose gate"},
};

const char* NameOf(Policy policy) {
    return policy == Policy::Careful    ? "Careful"
           : policy == Policy::Careless ? "Careless"
                                        : "Holding";
}

class EveryLevel : public AutopilotTest, public ::testing::WithParamInterface<Expected> {};

TEST_P(EveryLevel, EndsAsTheTableSays) {
    const Expected e = GetParam();
    BootAt(e.level, e.policy);
    std::vector<std::string> losses;
    Event<>::Subscriber onLosed{[&losses] { losses.push_back(WhatEndedTheRun()); }};
    Events::PlayerLosed += onLosed;
    PlayLevels(1);
    Events::PlayerLosed -= onLosed;
    ASSERT_EQ(recorder->Records().size(), 1u) << "the level ended";
    const Autopilot::LevelRecord& r = recorder->Records().front();
    std::printf("level %d  %-8s  %-4s  layers %2d  frames %4ld\n", r.level, NameOf(e.policy),
                r.won ? "won" : "lost", r.layers, r.frames);
    EXPECT_EQ(r.level, e.level);
    EXPECT_EQ(r.won, e.won) << "frames " << r.frames << ", layers " << r.layers;
    const std::string ended = e.ended;
    EXPECT_EQ(losses, ended.empty() ? std::vector<std::string>{} : std::vector<std::string>{ended});
    if (e.policy == Policy::Careful) {
        EXPECT_TRUE(r.outermostPositive);
        EXPECT_GT(r.layers, 3) << "it took the good gates";
        EXPECT_TRUE(losses.empty());
    }
    if (!e.won) {
        Run(1.0f);
        EXPECT_TRUE(Find<Panels::FinishLose>()->IsCreated());
        EXPECT_FALSE(Find<Panels::FinishWin>()->IsCreated());
    }
}

INSTANTIATE_TEST_SUITE_P(AuthoredLevels, EveryLevel, ::testing::ValuesIn(kExpected),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) +
                                    NameOf(info.param.policy);
                         });

// A picked topping sits on the candy, not beside it: from the pick, through the run and the
// flight into the girl's hand, its centre stays within the candy's drawn radius (plus its own)
// of the candy's centre. Holding all the way takes the toppings of level 1 and wins it.
TEST_F(AutopilotTest, APickedToppingStaysOnTheCandyUntilTheGirlsHand) {
    BootAt(1, Policy::Holding);
    size_t checked = 0;
    float worst = -1.0f;  // the largest distance past the allowed one
    std::vector<Entities::ToppingTrigger*> stuck;
    const auto check = [&] {
        Entities::Player* player = Managers::CharactersManager::GetPlayer();
        Entities::CandyPart* candy = player != nullptr ? player->GetCandy() : nullptr;
        if (candy == nullptr) {
            return;
        }
        candy->Owner().GetComponentsInChildren(stuck, false);
        for (Entities::ToppingTrigger* topping : stuck) {
            const auto* sphere = topping->Owner().GetComponent<engine::SphereCollider>();
            ASSERT_NE(sphere, nullptr);
            const glm::vec3 scale = glm::abs(topping->GetTransform().LossyScale());
            const float own = sphere->Radius() * std::max({scale.x, scale.y, scale.z});
            const float allowed = candy->GetDrawnRadius() + own;
            const float distance =
                glm::distance(topping->GetTransform().Position(), candy->GetDrawnCenter());
            worst = std::max(worst, distance - allowed);
            EXPECT_LE(distance, allowed) << "frame " << engine::Time::FrameCount();
            ++checked;
        }
        stuck.clear();
    };
    for (int i = 0; i < 6000 && recorder->Records().empty() && !HasFatalFailure(); ++i) {
        Frame();
        check();
    }
    ASSERT_EQ(recorder->Records().size(), 1u);
    ASSERT_TRUE(recorder->Records().front().won);
    // The candy is on her palm by the verdict; a little longer for it to settle.
    for (int i = 0; i < 60; ++i) {
        Frame();
        check();
    }
    EXPECT_GT(checked, 0u) << "no topping was picked up";
    std::printf("toppings checked %zu times, worst margin %.3f\n", checked, worst);
}

// From the tap that leaves the menu, through the track, the finish line, the girl's catch and the
// confetti, until the finish banner is up, nothing is allocated on the heap: everything runs from
// what the pools and the earlier levels made. A round of every level won and one lost one warm
// up what a pool makes on first use (the busiest level sets how many bodies the physics keeps);
// the next won and lost levels are counted. FLOSS_TRACE_ALLOCATIONS=N prints
// the call stacks of the first N allocations of each menu frame (the last one is the tap's) and of
// the level after it, each frame marked.
TEST_F(AutopilotTest, APlayedLevelAllocatesNothingFromItsStartToTheFinishBanner) {
    BootAt(1, Policy::Careful);
    auto* win = Find<Panels::FinishWin>();
    auto* lose = Find<Panels::FinishLose>();
    ASSERT_NE(win, nullptr);
    ASSERT_NE(lose, nullptr);
    const size_t round = Managers::LevelsManager::GetLevelDatas().size();
    ASSERT_GT(round, 0u);
    PlayLevels(round, static_cast<int>(round) * 2500);
    ASSERT_EQ(recorder->Records().size(), round);
    ASSERT_GT(engine::BulletBlocksFromSystem(), 0) << "Bullet's blocks are counted";
    const char* trace = std::getenv("FLOSS_TRACE_ALLOCATIONS");
    // Goes on from the banner to the next level's menu, then counts from the frame whose tap
    // enters Game until the frame that shows `banner`.
    const auto countedLevel = [&](Panels::FinishWin* banner, Panels::FinishLose* loseBanner) {
        for (int i = 0; i < 600 && !Controllers::GlobalStateMachine::IsMenuState(); ++i) {
            Frame();
        }
        EXPECT_TRUE(Controllers::GlobalStateMachine::IsMenuState());
        long allocations = 0;
        long bulletBefore = 0;
        for (int i = 0; i < 1000 && !Controllers::GlobalStateMachine::IsGameState(); ++i) {
            bulletBefore = engine::BulletBlocksFromSystem();
            if (trace != nullptr) {
                std::fprintf(stderr, "== menu frame %d\n", i);
                engine::testing::TraceNextAllocations(std::atoi(trace));
            }
            allocations = engine::testing::AllocationsDuring([&] { Frame(); });
        }
        EXPECT_TRUE(Controllers::GlobalStateMachine::IsGameState());
        const auto shown = [&] {
            return banner != nullptr ? banner->IsCreated() : loseBanner->IsCreated();
        };
        allocations += engine::testing::AllocationsDuring([&] {
            for (int i = 0; i < 4000 && !shown(); ++i) {
                if (trace != nullptr) {
                    std::fprintf(stderr, "== level frame %d\n", i);
                }
                Frame();
            }
        });
        EXPECT_TRUE(shown());
        engine::testing::TraceNextAllocations(0);
        // Bullet allocates outside operator new: its fresh blocks count too.
        return allocations + engine::BulletBlocksFromSystem() - bulletBefore;
    };
    EXPECT_EQ(countedLevel(win, nullptr), 0) << "won";
    ASSERT_EQ(recorder->Records().size(), round + 1);
    EXPECT_TRUE(recorder->Records().back().won);

    auto careless = std::make_unique<Autopilot::Pilot>(Policy::Careless);
    engine::PlayerLoop::SetInputSource(careless.get());
    pilot = std::move(careless);
    countedLevel(nullptr, lose);
    EXPECT_EQ(countedLevel(nullptr, lose), 0) << "lost";
    ASSERT_EQ(recorder->Records().size(), round + 3);
    EXPECT_FALSE(recorder->Records().back().won);
}

// The win as the player sees it, on the first and the busiest level: once the camera has
// settled in its win placement, the runner, the girl and the candy in her hands are on screen
// and below the win banner (which covers the band above 57 % of the height from the bottom),
// on a portrait phone and on a landscape window.
class WinFraming : public AutopilotTest, public ::testing::WithParamInterface<int> {};

TEST_P(WinFraming, TheRunnerTheGirlAndHerCandyStandBelowTheBanner) {
    const int screenWidth = engine::Screen::Width(), screenHeight = engine::Screen::Height();
    {
        BootAt(GetParam(), Policy::Careful);
        PlayLevels(1);
        ASSERT_EQ(recorder->Records().size(), 1u);
        ASSERT_TRUE(recorder->Records().front().won);
        engine::PlayerLoop::SetInputSource(&input);  // nobody taps the banner away
        Run(2.0f);
        ASSERT_TRUE(Controllers::GlobalStateMachine::IsFinishState());
        Entities::Player* player = Managers::CharactersManager::GetPlayer();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(player->GetCandy(), nullptr);
        auto* girl =
            Entities::CurrentLevel::GetRoot()->Owner().GetComponentInChildren<Entities::Girl>(true);
        ASSERT_NE(girl, nullptr);
        const glm::vec3 candy = player->GetCandy()->GetDrawnCenter();
        const float radius = player->GetCandy()->GetDrawnRadius();
        struct Point {
            const char* what;
            glm::vec3 at;
        };
        const Point points[] = {
            {"the runner's feet", player->GetPosition()},
            {"the runner's head", player->GetPosition() + glm::vec3(0, 1.8f, 0)},
            {"the girl's feet", girl->GetPosition()},
            {"the candy's top", candy + glm::vec3(0, radius, 0)},
            {"the candy's near side", candy - glm::vec3(0, 0, radius)},
            {"the candy's far side", candy + glm::vec3(0, 0, radius)},
        };
        engine::Camera* camera = Quoriel::Managers::CameraManager::camera->GetCamera();
        for (const glm::ivec2 size : {glm::ivec2(720, 1280), glm::ivec2(1280, 720)}) {
            engine::Screen::SetSize(size.x, size.y);
            for (const Point& p : points) {
                const glm::vec3 v = camera->WorldToViewportPoint(p.at);
                EXPECT_GT(v.z, 0.0f) << p.what << " at " << size.x << "x" << size.y;
                EXPECT_TRUE(v.x > 0.02f && v.x < 0.98f && v.y > 0.08f && v.y < 0.57f)
                    << p.what << " at " << size.x << "x" << size.y << ": " << v.x << ", " << v.y;
            }
        }
        engine::Screen::SetSize(screenWidth, screenHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(FirstAndBusiestLevel, WinFraming, ::testing::Values(1, 5),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// The runner stands on the track: the lowest point it draws (its shoes, vertex by vertex) is on
// the top of the track under it in the menu, while it runs and once it has stopped at the finish,
// and well above it while it leaps, held at the roll-run height.
TEST_F(AutopilotTest, TheRunnersFeetAreOnTheTrackUnlessItLeaps) {
    BootAt(1, Policy::Careful);
    std::vector<engine::MeshRenderer*> renderers;
    // The lowest point of what the runner's model draws.
    const auto lowestPoint = [&renderers](Entities::Player& player) {
        engine::Transform* model = player.GetTransform().Find("Model");
        EXPECT_NE(model, nullptr);
        float lowest = 1e9f;
        if (model == nullptr) {
            return lowest;
        }
        model->Object().GetComponentsInChildren(renderers, false);
        for (engine::MeshRenderer* r : renderers) {
            const auto* filter = r->Owner().GetComponent<engine::MeshFilter>();
            const engine::Mesh* mesh = filter != nullptr ? filter->SharedMesh() : nullptr;
            if (mesh == nullptr) {
                continue;
            }
            const glm::mat4 toWorld = r->GetDrawMatrix();
            for (const glm::vec3& v : mesh->Vertices()) {
                lowest = std::min(lowest, (toWorld * glm::vec4(v, 1.0f)).y);
            }
        }
        renderers.clear();
        return lowest;
    };
    // The top of the highest track piece under the runner.
    const auto trackTop = [&renderers](const Entities::Player& player) {
        const glm::vec3 at = player.GetPosition();
        float top = -1e9f;
        Entities::CurrentLevel::GetRoot()->Owner().GetComponentsInChildren(renderers, false);
        for (engine::MeshRenderer* r : renderers) {
            const engine::Bounds b = r->GetBounds();
            if (r->Owner().Name() == "Track" && at.x >= b.Min().x && at.x <= b.Max().x &&
                at.z >= b.Min().z && at.z <= b.Max().z) {
                top = std::max(top, b.Max().y);
            }
        }
        renderers.clear();
        return top;
    };
    struct Phase {
        const char* name;
        float lowestAbove = 1e9f;  // the feet against the track, the extremes seen
        float highestAbove = -1e9f;
        int frames = 0;
    };
    Phase menu{"menu"}, running{"running"}, held{"held"}, finished{"finished"};
    const auto see = [&](Phase& phase, Entities::Player& player) {
        const float top = trackTop(player);
        ASSERT_GT(top, -1e8f) << "no track under the runner in the " << phase.name;
        const float above = lowestPoint(player) - top;
        phase.lowestAbove = std::min(phase.lowestAbove, above);
        phase.highestAbove = std::max(phase.highestAbove, above);
        ++phase.frames;
    };
    const int limit = 6000;
    for (int i = 0; i < limit && !HasFatalFailure(); ++i) {
        Frame();
        Entities::Player* player = Managers::CharactersManager::GetPlayer();
        if (player == nullptr || Entities::CurrentLevel::GetRoot() == nullptr) {
            continue;
        }
        if (Controllers::GlobalStateMachine::IsMenuState()) {
            see(menu, *player);
        } else if (player->IsRunState() && player->GetRise() < 0.005f &&
                   player->GetCurrentSpeedFactor() > 0.9f) {
            see(running, *player);
        } else if (player->IsRollState() && player->GetRise() > 0.95f) {
            see(held, *player);
        } else if (player->IsFinishedState() && player->GetRise() < 0.005f) {  // landed
            see(finished, *player);
            if (finished.frames == 120) {
                break;
            }
        }
    }
    // The soles may sink this little into the track, and lift this far off it in the run's stride.
    constexpr float kSinks = 0.03f;
    constexpr float kLifts = 0.1f;
    for (const Phase* phase : {&menu, &running, &finished}) {
        std::printf("%-8s feet %.3f to %.3f above the track over %d frames\n", phase->name,
                    phase->lowestAbove, phase->highestAbove, phase->frames);
        EXPECT_GT(phase->frames, 30) << phase->name;
        EXPECT_GT(phase->lowestAbove, -kSinks) << phase->name << ": the feet sink into the track";
        EXPECT_LT(phase->highestAbove, kLifts) << phase->name << ": the feet float above it";
    }
    std::printf("held     feet %.3f to %.3f above the track over %d frames\n", held.lowestAbove,
                held.highestAbove, held.frames);
    EXPECT_GT(held.frames, 30);
    EXPECT_GT(held.lowestAbove, 1.0f) << "leaping, the runner is off the track";
}

// The whole loop on real levels: a win stores the next number at once and shows the win banner
// only; the tap goes on to the menu of the next level; a loss there shows the lose banner and
// the same level comes again, marked as restarted.
TEST_F(AutopilotTest, AWonLevelGoesOnAndALostOneComesAgain) {
    BootAt(1, Policy::Careful);
    auto* win = Find<Panels::FinishWin>();
    auto* lose = Find<Panels::FinishLose>();
    ASSERT_NE(win, nullptr);
    ASSERT_NE(lose, nullptr);
    PlayLevels(1);
    ASSERT_EQ(recorder->Records().size(), 1u);
    EXPECT_TRUE(recorder->Records()[0].won);
    EXPECT_EQ(engine::Preferences::GetInt(Managers::LevelsManager::levelStorageKey, 0), 2);
    EXPECT_TRUE(Controllers::GlobalStateMachine::IsFinishState());
    Run(1.0f);
    EXPECT_TRUE(win->IsCreated());
    EXPECT_FALSE(lose->IsCreated());

    // The careless pilot takes over: the tap goes on, level 2 is lost.
    auto careless = std::make_unique<Autopilot::Pilot>(Policy::Careless);
    engine::PlayerLoop::SetInputSource(careless.get());
    pilot = std::move(careless);
    for (int i = 0; i < 600 && !Controllers::GlobalStateMachine::IsMenuState(); ++i) {
        Frame();
    }
    EXPECT_EQ(Managers::LevelsManager::GetCurrentLevelIndex(), 2);
    PlayLevels(2);
    ASSERT_EQ(recorder->Records().size(), 2u);
    EXPECT_FALSE(recorder->Records()[1].won);
    Run(1.0f);
    EXPECT_TRUE(lose->IsCreated());
    EXPECT_FALSE(win->IsCreated());
    EXPECT_EQ(engine::Preferences::GetInt(Managers::LevelsManager::levelStorageKey, 0), 2);
    for (int i = 0; i < 600 && !Controllers::GlobalStateMachine::IsMenuState(); ++i) {
        Frame();
    }
    EXPECT_EQ(Managers::LevelsManager::GetCurrentLevelIndex(), 2);
    EXPECT_TRUE(Managers::LevelsManager::IsCurrentLevelRestarted());
}

// The boot builds no level's template: the level in play is built at its reset, and the next
// one when it comes up, whatever the number of levels.
TEST_F(AutopilotTest, ALevelsTemplateIsBuiltWhenItsLevelIsFirstPlayed) {
    BootAt(3, Policy::Careful);
    const auto& datas = Managers::LevelsManager::GetLevelDatas();
    ASSERT_GE(datas.size(), 5u);
    auto built = [&](size_t index) {
        return engine::Resources::IsLoaded(datas[index]->prefab.Path());
    };
    EXPECT_TRUE(built(2));
    for (size_t index = 0; index < datas.size(); ++index) {
        EXPECT_EQ(built(index), index == 2) << "level " << index + 1;
    }
    PlayLevels(1);
    ASSERT_EQ(recorder->Records().size(), 1u);
    ASSERT_TRUE(recorder->Records()[0].won);
    for (int i = 0; i < 600 && !Controllers::GlobalStateMachine::IsMenuState(); ++i) {
        Frame();
    }
    EXPECT_EQ(Managers::LevelsManager::GetCurrentLevelIndex(), 4);
    EXPECT_TRUE(built(3));
    EXPECT_FALSE(built(4));
}

// Heap bytes in use as each level ended, in order.
std::vector<long> bytesAtLevelEnd;
void RecordBytes(const Autopilot::LevelRecord&) {
    bytesAtLevelEnd.push_back(engine::testing::LiveBytes());
}
long PeakOf(std::vector<long>::const_iterator from, std::vector<long>::const_iterator to) {
    return *std::max_element(from, to);
}

// The level switch makes no more than the pools' first growth needs: after 50 levels the pools
// are as they were after the first, and once every level has been played (their templates
// loaded, the pools at their largest) a round over the levels ends with the heap as large as the
// same round did 50 levels before. The 2 KB allowed are what the numbers shown and stored move
// (some ±450 bytes measured over 200 levels); a leak of 45 bytes a level, over the 50 levels
// between the two rounds, shows.
TEST_F(AutopilotTest, FiftyLevelsInARowEndWithTheSamePoolSizesAndMemory) {
    BootAt(1, Policy::Careful);
    bytesAtLevelEnd.clear();
    bytesAtLevelEnd.reserve(1024);
    recorder->onRecord = RecordBytes;
    PlayLevels(1);
    ASSERT_EQ(recorder->Records().size(), 1u);
    const auto sizes = [] {
        std::vector<size_t> out;
        for (const Quoriel::Pool* pool :
             Quoriel::Managers::PoolsManager::GetPools<Quoriel::Entities::Node>()) {
            out.push_back(pool->GetElements().size());
        }
        return out;
    };
    const std::vector<size_t> after = sizes();
    const size_t round = Managers::LevelsManager::GetLevelDatas().size();
    ASSERT_GT(round, 0u);
    const size_t total = 2 * round + 50;
    PlayLevels(total, static_cast<int>(total) * 2200);
    ASSERT_EQ(recorder->Records().size(), total);
    EXPECT_EQ(sizes(), after);
    ASSERT_EQ(bytesAtLevelEnd.size(), total);
    const long before = PeakOf(bytesAtLevelEnd.begin() + static_cast<long>(round),
                               bytesAtLevelEnd.begin() + static_cast<long>(2 * round));
    const long last =
        PeakOf(bytesAtLevelEnd.end() - static_cast<long>(round), bytesAtLevelEnd.end());
    EXPECT_LE(last, before + 2048)
        << "bytes in use, the second round " << before << ", 50 levels later " << last;
}

// On level 1 the hold hint comes up before the good gates until the player has held through one,
// the release hint before the first bad gate (the hold hint giving way to it); both are stored
// in the preferences' file once learnt.
TEST_F(AutopilotTest, TheFirstLevelHintsShowUntilLearntAndAreStored) {
    BootAt(1, Policy::Careful);
    auto* hint = Find<Panels::FirstLevelHint>();
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->IsHoldShown()) << "not on the menu";
    int hold = 0;
    int release = 0;
    int holdAfterLearnt = 0;
    int both = 0;
    for (int i = 0; i < 6000 && recorder->Records().empty(); ++i) {
        const bool learnt =
            engine::Preferences::GetInt(Panels::FirstLevelHint::holdStorageKey, 0) == 1;
        Frame();
        hold += hint->IsHoldShown() ? 1 : 0;
        release += hint->IsReleaseShown() ? 1 : 0;
        holdAfterLearnt += learnt && hint->IsHoldShown() ? 1 : 0;
        both += hint->IsHoldShown() && hint->IsReleaseShown() ? 1 : 0;
    }
    ASSERT_EQ(recorder->Records().size(), 1u);
    EXPECT_TRUE(recorder->Records().back().won);
    EXPECT_GT(hold, 0) << "the hold hint came up";
    EXPECT_GT(release, 0) << "the release hint came up";
    EXPECT_EQ(holdAfterLearnt, 0) << "gone once held through a gate";
    EXPECT_EQ(both, 0);
    EXPECT_FALSE(hint->IsHoldShown() || hint->IsReleaseShown());
    EXPECT_EQ(engine::Preferences::GetInt("hints.hold", 0), 1);
    EXPECT_EQ(engine::Preferences::GetInt("hints.release", 0), 1);
    std::ifstream file(prefsFile);
    const std::string saved((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(saved.find("hints.hold"), std::string::npos) << saved;
    EXPECT_NE(saved.find("hints.release"), std::string::npos) << saved;
}

// What the store says after a restart decides: a learnt hint never comes up again, and no hint
// comes up past level 1.
TEST_F(AutopilotTest, StoredHintsAndLaterLevelsShowNoHint) {
    struct Case {
        const char* what;
        int level;
        bool holdLearnt;
        bool releaseLearnt;
        bool holdShows;
        bool releaseShows;
    };
    const Case cases[] = {
        {"level 1 after a restart with both learnt", 1, true, true, false, false},
        {"level 1 with only the hold learnt", 1, true, false, false, true},
        {"level 1 with only the release learnt", 1, false, true, true, false},
        {"level 2, nothing learnt", 2, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.holdLearnt) {
            engine::Preferences::SetInt("hints.hold", 1);
        }
        if (c.releaseLearnt) {
            engine::Preferences::SetInt("hints.release", 1);
        }
        BootAt(c.level, Policy::Careful);
        auto* hint = Find<Panels::FirstLevelHint>();
        ASSERT_NE(hint, nullptr);
        bool hold = false;
        bool release = false;
        for (int i = 0; i < 6000 && recorder->Records().empty(); ++i) {
            Frame();
            hold = hold || hint->IsHoldShown();
            release = release || hint->IsReleaseShown();
        }
        EXPECT_EQ(recorder->Records().size(), 1u);
        EXPECT_EQ(hold, c.holdShows);
        EXPECT_EQ(release, c.releaseShows);
    }
}

}  // namespace
}  // namespace Quoriel::Application::testing
