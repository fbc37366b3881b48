// Whole runs headless, with physics on and scripted input: the runner, its candy and the
// elements of the track as the game's templates make them.

#include <gtest/gtest.h>

#include "engine/particles/particle_system.h"
#include "game/effects/particles.h"
#include "game/gameplay_fixture.h"

namespace Quoriel::Application::Testing {
namespace {

using Entities::Character;
using Entities::Impact;
using Entities::ResourceTrigger;

bool SameColor(const engine::Color& a, const engine::Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class GameplayScenarioTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        Events::PlayerLosed += onLosed;
        losses = 0;
    }
    void TearDown() override {
        Events::PlayerLosed -= onLosed;
        GameplayTest::TearDown();
    }
    // The candy's layers as the gates that made them (the start layer lends only the impact).
    static const ResourceTrigger& Gate(engine::SceneObject& object) {
        return *object.GetComponent<ResourceTrigger>();
    }

    static inline int losses = 0;
    Event<>::Subscriber onLosed{[] { ++losses; }};
};

TEST_F(GameplayScenarioTest, GatesABAMakeThreeLayersInThatOrderWithTheirColours) {
    engine::SceneObject& a = Place("gate.strawberry", 8);
    engine::SceneObject& b = Place("gate.mint", 16);
    Place("gate.lemon", 300);  // lends the start layer its impact
    AddControl();
    Player& player = Spawn();
    CandyPart& candy = *player.GetCandy();
    ASSERT_EQ(candy.GetRollsCount(), 1);

    Press();
    StartGame();
    RunUntil([&] { return player.GetPositionZ() > 20; });
    ASSERT_EQ(candy.GetRollsCount(), 3);
    // A again, once the runner is past B: every gate entered starts a layer.
    a.GetTransform().SetPosition({a.GetTransform().Position().x, 0, 26});
    RunUntil([&] { return player.GetPositionZ() > 32; });

    ASSERT_EQ(candy.GetRollsCount(), 4);
    const ResourceTrigger* expected[] = {&Gate(a), &Gate(b), &Gate(a)};
    for (int i = 1; i < 4; ++i) {
        const auto& data = candy.GetRoll(i)->GetResourceData();
        EXPECT_TRUE(
            SameColor(data.fluffyPrimaryColor, expected[i - 1]->resourceData.fluffyPrimaryColor))
            << "layer " << i;
        EXPECT_TRUE(SameColor(data.fluffySecondaryColor,
                              expected[i - 1]->resourceData.fluffySecondaryColor));
        EXPECT_EQ(candy.GetRoll(i)->GetIndex(), i);
        // Each layer starts at the size of the one below and has grown past it.
        EXPECT_FLOAT_EQ(candy.GetRoll(i)->GetStartSize(), candy.GetRoll(i - 1)->GetRollSize());
        EXPECT_GT(candy.GetRoll(i)->GetRollSize(), candy.GetRoll(i)->GetStartSize());
    }
    // The start layer shows the settings' colours and counts as positive.
    EXPECT_TRUE(SameColor(candy.GetRoll(0)->GetResourceData().fluffySecondaryColor,
                          settings->fluffySecondaryColor));
    EXPECT_TRUE(player.IsLastRollPositive());
    EXPECT_TRUE(player.IsRollState());
}

TEST_F(GameplayScenarioTest, TwoOverlappingGatesGrowTheCandyOncePerFrame) {
    Place("gate.strawberry", 10);
    Place("gate.mint", 10);  // the same volume: both report every step
    Place("gate.lemon", 300);
    AddControl();
    Player& player = Spawn();
    CandyPart& candy = *player.GetCandy();
    Press();
    StartGame();
    RunUntil([&] { return candy.GetRollsCount() > 1; });
    ASSERT_EQ(candy.GetRollsCount(), 2);

    // Inside both gates: one growth step a frame, never two.
    const float step = settings->rollRiseSpeed / 60.0f;
    int grown = 0;
    for (int i = 0; i < 10; ++i) {
        const float before = candy.GetRollSize();
        const float brake = std::min(before * candy.riseSpeedDecreaseFactor * 0.01f, step);
        Frames(1);
        if (candy.GetRollsCount() != 2) {
            break;
        }
        const float growth = candy.GetRollSize() - before;
        if (growth > 0) {
            EXPECT_NEAR(growth, step - brake, 1e-5f) << "frame " << i;
            ++grown;
        }
    }
    EXPECT_GE(grown, 5);
    RunUntil([&] { return player.GetPositionZ() > 16; });
    EXPECT_EQ(candy.GetRollsCount(), 2) << "the second gate overlapped the first all along";
}

TEST_F(GameplayScenarioTest, ABodyOnlyGateContactDampsAndSpinsButAddsNoLayer) {
    // Held, the runner leaps: a gate lowered until the top of its window is at the runner's
    // chest meets its body, while its candy passes over.
    Place("gate.strawberry", 12, -3.9f);
    Place("gate.mint", 300);
    AddControl();
    Player& player = Spawn();
    CandyPart& candy = *player.GetCandy();
    Press();
    StartGame();
    RunUntil([&] { return player.GetSpeedDampingFactor() < 1.0f; }, 300);

    EXPECT_FLOAT_EQ(player.GetSpeedDampingFactor(), settings->speedBreakFactor);
    EXPECT_GT(player.GetCandyRotationSpeed(), 0.0f);
    RunUntil([&] { return player.GetPositionZ() > 16; });
    EXPECT_EQ(candy.GetRollsCount(), 1);
    EXPECT_TRUE(player.IsRollState());
}

// A press shortly before a gate: the runner is still on its way up as its candy reaches the
// window, and the candy's contact must still make the layer, not only the spin and the slowdown.
class PressBeforeGateTest : public GameplayScenarioTest,
                            public testing::WithParamInterface<float> {};

TEST_P(PressBeforeGateTest, StillGivesTheLayer) {
    const float lead = GetParam();  // seconds between the press and the candy reaching the window
    constexpr float gateZ = 20.0f;
    constexpr float windowFront = gateZ - 0.6f;  // the window is 1.2 deep
    Place("gate.strawberry", gateZ);
    Place("gate.mint", 300);
    AddControl();
    Player& player = Spawn();
    CandyPart& candy = *player.GetCandy();
    StartGame();
    // The candy's front, where its capsule reaches; the run is at full speed by then.
    const auto front = [&] {
        return candy.GetTransform().Position().z + candy.GetCapsuleCollider()->Radius();
    };
    RunUntil(
        [&] { return front() + player.GetCurrentSpeed() * (lead + 1.0f / 60.0f) >= windowFront; });
    ASSERT_FLOAT_EQ(player.GetCurrentSpeedFactor(), 1.0f) << "still speeding up";
    ASSERT_EQ(candy.GetRollsCount(), 1) << "touched the gate before the press";
    Press();
    bool slowed = false;
    RunUntil([&] {
        slowed = slowed || player.GetSpeedDampingFactor() < 1.0f;
        return player.GetPositionZ() > gateZ + 4;
    });

    EXPECT_TRUE(slowed) << "no contact with the gate at all";
    EXPECT_EQ(candy.GetRollsCount(), 2);
    EXPECT_TRUE(player.IsLastRollPositive());
}

INSTANTIATE_TEST_SUITE_P(Leads, PressBeforeGateTest, testing::Values(0.25f, 0.2f, 0.1f, 0.05f),
                         [](const testing::TestParamInfo<float>& info) {
                             return std::to_string(static_cast<int>(info.param * 100.0f + 0.5f)) +
                                    "hundredths";
                         });

TEST_F(GameplayScenarioTest, DampingLastsUntilHalfASecondAfterTheLastContact) {
    Place("gate.strawberry", 10);
    Place("gate.mint", 300);
    AddControl();
    Player& player = Spawn();
    CandyPart& candy = *player.GetCandy();
    Press();
    StartGame();
    RunUntil([&] { return candy.GetRollsCount() > 1; });
    // While the candy stays inside, every frame is a contact; the last one is the last growth.
    long lastContact = Frame();
    float size = candy.GetRollSize();
    while (player.GetSpeedDampingFactor() < 1.0f && Frame() < lastContact + 120) {
        Frames(1);
        if (candy.GetRollSize() != size) {
            size = candy.GetRollSize();
            lastContact = Frame();
        }
    }
    EXPECT_FLOAT_EQ(player.GetSpeedDampingFactor(), 1.0f);
    EXPECT_NEAR(static_cast<double>(Frame() - lastContact), 30.0, 1.0);
}

TEST_F(GameplayScenarioTest, AnObstacleEndsTheRunInLosedAndRaisesPlayerLosedOnce) {
    Place("gate.strawberry", 5);
    Place("gate.mint", 300);
    Place("obstacle.high", 14, 7.3f);
    AddControl();
    Player& player = Spawn();
    Press();  // at the leap height, the bar is in the way
    StartGame();
    RunUntil([&] { return player.IsLosedState(); }, 400);

    ASSERT_TRUE(player.IsLosedState());
    EXPECT_EQ(losses, 1);
    EXPECT_FALSE(player.IsRollStateAvailable());
    EXPECT_FLOAT_EQ(player.GetCurrentSpeedFactor(), 0.0f);
    // Still touching the bar, still held: nothing changes any more.
    Frames(30);
    EXPECT_TRUE(player.IsLosedState());
    EXPECT_EQ(losses, 1);
}

TEST_F(GameplayScenarioTest, HoldingSwitchesToRollRunAtTheNextStateUpdateAndReleasingBack) {
    Place("gate.strawberry", 200);
    Place("gate.mint", 300);
    AddControl();
    Player& player = Spawn();

    // Held before the game starts: idle until the game state, then the run, then the roll-run.
    Press();
    Frames(2);
    ASSERT_TRUE(Entities::Control::isPointerDown);
    EXPECT_FALSE(player.IsRunState() || player.IsRollState());
    StartGame();
    EXPECT_TRUE(player.IsRunState());
    Frames(1);
    EXPECT_TRUE(player.IsRollState());

    // The roll-run drops the runner to the track within about a quarter second.
    Frames(15);
    EXPECT_LT(player.GetPositionY(), settings->controlledHeight + 0.5f);
    EXPECT_TRUE(player.IsGrounded());

    Release();
    Frames(1);
    EXPECT_FALSE(Entities::Control::isPointerDown);
    EXPECT_TRUE(player.IsRunState());
    EXPECT_FALSE(player.IsRollState());

    // A hold cut short by the application losing the focus ends the roll-run as a release does.
    Press();
    Frames(1);
    ASSERT_TRUE(player.IsRollState());
    engine::PlayerLoop::NotifyFocus(false);
    engine::PlayerLoop::NotifyFocus(true);
    Frames(1);
    EXPECT_FALSE(Entities::Control::isPointerDown);
    EXPECT_TRUE(player.IsRunState());
}

// Two things hold at once, the first lets go: the hold, and the roll-run, last until the second
// lets go too, and the release is said once.
TEST_F(GameplayScenarioTest, AHoldLastsWhileAnyKeyMouseOrTouchIsDown) {
    using Kind = engine::InputEvent::Kind;
    enum class Source { Space, Mouse, Touch };
    struct Case {
        const char* what;
        Source first, second;
    };
    const Case cases[] = {
        {"space, then the mouse; space goes first", Source::Space, Source::Mouse},
        {"the mouse, then space; the mouse goes first", Source::Mouse, Source::Space},
        {"the mouse, then a touch; the mouse goes first", Source::Mouse, Source::Touch},
        {"a touch, then the mouse; the touch goes first", Source::Touch, Source::Mouse},
    };
    auto send = [this](Source source, bool down) {
        engine::InputEvent e;
        if (source == Source::Space) {
            e.kind = down ? Kind::KeyDown : Kind::KeyUp;
            e.key = static_cast<int>(engine::Key::Space);
        } else {
            e.kind = down ? Kind::PointerDown : Kind::PointerUp;
            e.position = Centre();
            e.touchId = source == Source::Touch ? 3 : 0;
        }
        input.At(Frame() + 1, e);
        Frames(2);
    };
    int ups = 0;
    Event<>::Subscriber countUps{[&ups] { ++ups; }};
    Events::PointerUp += countUps;
    const bool multiTouch = engine::Input::MultiTouchEnabled();
    engine::Input::SetMultiTouchEnabled(
        true);  // the game turns it off; a second finger counts here
    Place("gate.mint", 300);
    AddControl();
    Player& player = Spawn();
    StartGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ups = 0;
        send(c.first, true);
        send(c.second, true);
        ASSERT_TRUE(player.IsRollState());
        send(c.first, false);
        EXPECT_TRUE(Entities::Control::isPointerDown);
        EXPECT_TRUE(player.IsRollState());
        EXPECT_EQ(ups, 0);
        send(c.second, false);
        EXPECT_FALSE(Entities::Control::isPointerDown);
        EXPECT_TRUE(player.IsRunState());
        EXPECT_EQ(ups, 1);
    }
    Events::PointerUp -= countUps;
    engine::Input::SetMultiTouchEnabled(multiTouch);
}

TEST_F(GameplayScenarioTest, ALayerShrinkingBelowItsStartIsRemovedAndTheColliderFollows) {
    Place("gate.strawberry", 6);
    Place("gate.mint", 300);
    AddControl();
    Player& player = Spawn();
    CandyPart& candy = *player.GetCandy();
    Press();
    StartGame();
    RunUntil([&] { return player.GetPositionZ() > 10; });
    ASSERT_EQ(candy.GetRollsCount(), 2);
    const float inner = candy.GetRoll(0)->GetRollSize();

    candy.ChangeRollSize(candy.GetLastRoll()->GetStartSize() - 0.01f);

    EXPECT_EQ(candy.GetRollsCount(), 1);
    EXPECT_FLOAT_EQ(candy.GetRollSize(), inner);
    EXPECT_FLOAT_EQ(candy.GetCapsuleCollider()->Radius(),
                    inner * candy.colliderScaleFactor + candy.colliderAdditionalSize);
    EXPECT_FLOAT_EQ(candy.GetCapsuleCollider()->Height(),
                    2.5f * candy.GetCapsuleCollider()->Radius());
}

// A level without a positive gate gives no start layer, and a layer's object can be destroyed
// under the candy: either way the candy reads as bare until the next gate starts a layer.
TEST_F(GameplayScenarioTest, ACandyWithoutALiveOuterLayerReadsAsBare) {
    Place("gate.mud", 300);  // negative: lends no start layer
    AddControl();
    Player& player = Spawn();
    Place("gate.strawberry", 6);
    CandyPart& candy = *player.GetCandy();
    const auto expectBare = [&](const char* why) {
        SCOPED_TRACE(why);
        EXPECT_EQ(candy.GetLastRoll(), nullptr);
        EXPECT_FALSE(player.IsLastRollPositive());
        EXPECT_EQ(candy.GetRollSize(), 0.0f);
        candy.ChangeRollSize(1.0f);  // nothing to grow
        EXPECT_EQ(candy.GetRollSize(), 0.0f);
    };
    ASSERT_EQ(candy.GetRollsCount(), 0);
    expectBare("no layer");

    Press();
    StartGame();
    RunUntil([&] { return candy.GetRollsCount() == 1; }, 300);
    ASSERT_NE(candy.GetLastRoll(), nullptr);
    engine::DestroyImmediate(candy.GetLastRoll()->Owner());
    ASSERT_EQ(candy.GetRollsCount(), 1);
    expectBare("outer layer destroyed");

    // The next gate's layer starts as over a bare stick.
    Place("gate.mint", player.GetPositionZ() + 8);
    RunUntil([&] { return candy.GetRollsCount() == 2; }, 300);
    ASSERT_NE(candy.GetLastRoll(), nullptr);
    EXPECT_EQ(candy.GetLastRoll()->GetStartSize(), 0.0f);
    EXPECT_TRUE(player.IsLastRollPositive());
}

// A candy too big to grow still keeps the layer a new gate makes: the braked growth is zero, not
// a rounding step below the layer's start.
TEST_F(GameplayScenarioTest, ANewLayerThatCannotGrowIsKept) {
    struct Case {
        float size;       // the candy's size when it enters the new gate
        float riseSpeed;  // per second; a 60th of it per step
        float brake;      // riseSpeedDecreaceFactor
    };
    // Growing sizes: a smaller one would shrink the last layer below its start.
    const Case cases[] = {{2.0f, 6.0f, 5.0f}, {2.0f, 6.0f, 50.0f}, {3.0f, 0.32f, 0.55f}};
    engine::SceneObject& gate = Place("gate.strawberry", 300);
    engine::SceneObject& other = Place("gate.mint", 400);
    Player& player = Spawn();
    CandyPart& candy = *player.GetCandy();
    const float riseSpeed = settings->rollRiseSpeed;
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", brake " << c.brake);
        settings->rollRiseSpeed = c.riseSpeed;
        candy.riseSpeedDecreaseFactor = c.brake;
        const int count = candy.GetRollsCount();
        candy.ChangeRollSize(c.size);
        candy.UpdateRoll(*(first ? gate : other).GetComponent<ResourceTrigger>());
        first = !first;
        EXPECT_EQ(candy.GetRollsCount(), count + 1);
        if (candy.GetRollsCount() != count + 1) {
            break;  // the settings asset is shared: put it back below
        }
        EXPECT_GE(candy.GetLastRoll()->GetRollSize(), candy.GetLastRoll()->GetStartSize());
        EXPECT_EQ(candy.GetLastRoll()->GetStartSize(), c.size);
    }
    settings->rollRiseSpeed = riseSpeed;
}

TEST_F(GameplayScenarioTest, FliesSwitchOnOnceANegativeLayerExists) {
    Place("gate.strawberry", 4);
    Place("gate.mud", 12);
    Place("gate.mint", 300);
    AddControl();
    Player& player = Spawn();
    CandyPart& candy = *player.GetCandy();
    auto flies =
        Quoriel::Managers::PoolsManager::GetPoolActiveElements<Entities::CandyFliesParticles>();
    ASSERT_EQ(flies.size(), 1u);
    Press();
    StartGame();
    RunUntil([&] { return player.GetPositionZ() > 9; });
    EXPECT_FALSE(candy.ContainsNegativeRolls());
    EXPECT_FALSE(flies[0]->IsEffectEnabled());

    RunUntil([&] { return candy.ContainsNegativeRolls(); }, 300);
    Frames(1);
    EXPECT_TRUE(flies[0]->IsEffectEnabled());
    EXPECT_EQ(candy.GetLastRoll()->GetRollType(), Impact::Negative);
    EXPECT_FALSE(player.IsLastRollPositive());
}

// The flies stay on the candy as it runs and grows: none further from the middle of its last
// layer than the floss's radius (twice the layer's size) and the swarm's reach beyond it.
TEST_F(GameplayScenarioTest, FliesStayCloseToTheCandyWhileItRuns) {
    Place("gate.mud", 4);
    Place("gate.strawberry", 30);
    Place("gate.mint", 300);
    AddControl();
    Player& player = Spawn();
    CandyPart& candy = *player.GetCandy();
    auto active =
        Quoriel::Managers::PoolsManager::GetPoolActiveElements<Entities::CandyFliesParticles>();
    ASSERT_EQ(active.size(), 1u);
    Entities::CandyFliesParticles& flies = *active[0];
    Press();
    StartGame();
    RunUntil([&] { return candy.ContainsNegativeRolls(); }, 300);
    ASSERT_TRUE(candy.ContainsNegativeRolls());
    float furthest = 0.0f;  // beyond the allowed distance, over the whole run
    int seen = 0;
    for (int frame = 0; frame < 360; ++frame) {
        Frames(1);
        const engine::ParticleSystem& system = *flies.GetSystem();
        const glm::vec3 centre = candy.GetLastRoll()->GetPosition();
        const float allowed = 2.0f * candy.GetRollSize() + flies.forceFieldEndRange;
        const glm::mat4 toWorld = system.SimulationToWorld();
        for (const engine::Particle& p : system.Particles()) {
            const glm::vec3 at = glm::vec3(toWorld * glm::vec4(p.position, 1.0f));
            furthest = std::max(furthest, glm::distance(at, centre) - allowed);
            ++seen;
        }
    }
    EXPECT_GT(seen, 1000);  // the swarm was there all along
    EXPECT_LE(furthest, 0.0f);
}

TEST_F(GameplayScenarioTest, TheFinishLineStopsTheRunnerAndIsReportedOnce) {
    Place("gate.strawberry", 4);
    Place("gate.mint", 300);
    Place("finish.line", 14, 3);
    int reached = 0, finished = 0;
    Event<>::Subscriber onReached{[&] { ++reached; }};
    Event<>::Subscriber onFinished{[&] { ++finished; }};
    Events::PlayerReachedFinishLine += onReached;
    Events::PlayerFinished += onFinished;
    Player& player = Spawn();
    StartGame();
    RunUntil([&] { return player.IsFinishLineReached(); }, 400);
    Frames(60);  // body and candy keep touching the line

    EXPECT_EQ(reached, 1);
    EXPECT_EQ(finished, 0) << "the verdict comes later, from the finish sequence";
    EXPECT_TRUE(player.IsFinishedState());
    EXPECT_FLOAT_EQ(player.GetCurrentSpeedFactor(), 0.0f);
    EXPECT_FLOAT_EQ(player.GetProgressAlongPath(), 1.0f);
    Events::PlayerReachedFinishLine -= onReached;
    Events::PlayerFinished -= onFinished;
}

TEST_F(GameplayScenarioTest, AToppingSticksToTheCandyAndGoesWithTheNextReset) {
    Place("gate.strawberry", 4);
    Place("gate.mint", 300);
    engine::SceneObject& topping = Place("topping", 12, 2.75f);
    topping.GetTransform().SetPosition(topping.GetTransform().Position() + glm::vec3(0.25f, 0, 0));
    AddControl();
    Player& player = Spawn();
    Press();
    StartGame();
    RunUntil([&] { return player.GetPositionZ() > 16; });

    // On the outermost layer, on its drawn surface.
    CandyPart& candy = *player.GetCandy();
    ASSERT_EQ(topping.GetTransform().Parent(), &candy.GetLastRoll()->GetTransform());
    EXPECT_LE(glm::distance(topping.GetTransform().Position(), candy.GetDrawnCenter()),
              candy.GetDrawnRadius() + 1e-4f);
    EXPECT_FALSE(topping.GetComponent<engine::Collider>()->Enabled());
    const engine::Weak<engine::SceneObject> stuck(topping);

    // The next level's player: the pre-reset returns it, the reset of the copy destroys it.
    Application::Managers::ElementsManager::OnPreReset();
    Spawn();
    Frames(1);
    EXPECT_EQ(stuck.Get(), nullptr);
}

}  // namespace
}  // namespace Quoriel::Application::Testing
