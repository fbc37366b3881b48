// The particle family and the animation randomiser on the game's own effect templates.

#include <gtest/gtest.h>

#include "engine/particles/particle_system.h"
#include "game/effects/particles.h"
#include "game/gameplay_fixture.h"

namespace Quoriel::Application::Testing {
namespace {

using Entities::AnimatorRandomizer;
using Entities::CandyFliesParticles;
using Entities::ConfettyParticles;
using Entities::ParticleCandy;

using ParticlesTest = GameplayTest;

// Three seconds are 180 frames at 60 a second. The checks stand on both sides of that: after 178
// frames the effect is still out, after 182 it is back.
TEST_F(ParticlesTest, PlayWithANegativeLifetimeReturnsTheEffectToItsPoolAfterThreeSeconds) {
    auto& confetti = Quoriel::Managers::PoolsManager::CreateElement<ConfettyParticles>();
    confetti.Play(-1);
    EXPECT_TRUE(confetti.GetSystem()->IsPlaying());
    Frames(178);
    EXPECT_TRUE(confetti.IsCreated());
    Frames(4);
    // The element is read after it went back to the pool, so this relies on the pool keeping the
    // object and not destroying it.
    EXPECT_FALSE(confetti.IsCreated());
    EXPECT_TRUE(
        Quoriel::Managers::PoolsManager::GetPool<ConfettyParticles>().GetActiveElements().empty());
}

TEST_F(ParticlesTest, SwitchingTheFliesOnTwiceStartsThemOnce) {
    auto& flies = Quoriel::Managers::PoolsManager::CreateElement<CandyFliesParticles>();
    flies.SetEffectEnabled(true);
    // Moves the system's clock off zero, so that a restart by the second call would show up as a
    // changed time.
    flies.GetSystem()->Simulate(0.3f);
    const float time = flies.GetSystem()->Time();
    // Without this guard the comparison below could pass as 0 == 0 even if the effect had been
    // restarted.
    ASSERT_GT(time, 0.0f);
    flies.SetEffectEnabled(true);
    EXPECT_FLOAT_EQ(flies.GetSystem()->Time(), time);
    flies.SetEffectEnabled(false);
    EXPECT_FALSE(flies.GetSystem()->IsEmitting());
}

class CandySprayTest : public GameplayTest {
protected:
    void SetUp() override {
        // The base set-up runs first, as Place and Spawn work on what it prepares.
        GameplayTest::SetUp();
        Place("gate.strawberry", 10);
        Place("gate.mint", 20);
        player = &Spawn();
        spray = player->Owner().GetComponentInChildren<ParticleCandy>(true);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use `spray`
        // without checking it.
        ASSERT_NE(spray, nullptr);
    }
    // Neither pointer owns its object; both are set anew for each test.
    Player* player = nullptr;
    ParticleCandy* spray = nullptr;
};

TEST_F(CandySprayTest, FollowsTheCandysSizeHeightAndOuterColour) {
    spray->OnFrame();
    const CandyPart& candy = *player->GetCandy();
    const auto& shape = spray->GetSystem()->Shape();
    EXPECT_FLOAT_EQ(shape.radius, 2 * candy.GetRollSize() + spray->additionalRadius);
    EXPECT_FLOAT_EQ(shape.length, 2 * candy.GetRollHeight() + spray->additionalHeight);
    // This is half the shape's length: with a roll height of 1 and an additional height of 0.5,
    // the length is 2.5 and the position 1.25.
    EXPECT_FLOAT_EQ(spray->GetLocalPositionY(),
                    candy.GetRollHeight() + 0.5f * spray->additionalHeight);
    const engine::Color expected = candy.GetLastRoll()->GetResourceData().fluffySecondaryColor;
    EXPECT_FLOAT_EQ(spray->GetSystem()->Main().startColor.colorMax.g, expected.g);
}

TEST_F(CandySprayTest, RateRisesWithSizeAndIsTheMinimumWithoutAMaximumSize) {
    spray->minEmmisionRate = 10;
    spray->maxEmmisionRate = 50;
    const CandyPart& candy = *player->GetCandy();
    // The rate runs from minimum to maximum with size / maxRateAt, capped at 1. Twice the size
    // gives 10 + 40 * 0.5 = 30, and half the size gives a ratio of 2, capped to 50. Zero must give
    // the minimum and not a division by zero.
    const struct {
        float maxRateAt;
        float rate;
    } cases[] = {
        {0.0f, 10.0f},
        {candy.GetRollSize() * 2.0f, 30.0f},
        {candy.GetRollSize() * 0.5f, 50.0f},
    };
    for (const auto& c : cases) {
        spray->maxRateAt = c.maxRateAt;
        spray->OnFrame();
        EXPECT_NEAR(spray->GetSystem()->Emission().rateOverTime.constantMax, c.rate, 1e-4f)
            << c.maxRateAt;
    }
}

TEST_F(CandySprayTest, EmitsOnlyWhileTheCandySpinsFasterThanTheThreshold) {
    StartGame();
    Frames(60);  // full speed: the candy's spin is its raw speed
    ASSERT_FLOAT_EQ(player->GetCurrentSpeedFactor(), 1.0f);
    player->OnInteractionWithResourceTrigger(
        *track->Owner().GetComponentInChildren<Entities::ResourceTrigger>());
    const float spin = player->GetCandyRotationSpeed();
    // With no spin the first threshold would be -0.01, and a candy standing still would pass as
    // spinning.
    ASSERT_GT(spin, 0.0f);
    // The comparison is strict: a spin exactly at the threshold does not emit.
    const struct {
        float threshold;
        bool emits;
    } cases[] = {{spin - 0.01f, true}, {spin, false}, {spin + 1.0f, false}};
    for (const auto& c : cases) {
        spray->rotationSpeedToEmit = c.threshold;
        spray->OnFrame();
        EXPECT_EQ(spray->GetSystem()->Emission().enabled, c.emits) << c.threshold;
    }
}

TEST(AnimatorRandomizerTest, RoundsHalvesToTheEvenNumber) {
    // The halves tell this apart from std::round, which would turn 2.5 into 3 and -0.5 into -1.
    const std::pair<float, float> cases[] = {
        {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {1.4f, 1}, {1.6f, 2}};
    for (const auto& [value, rounded] : cases) {
        EXPECT_FLOAT_EQ(AnimatorRandomizer::RoundHalfEven(value), rounded) << value;
    }
}

class AnimatorRandomizerSceneTest : public engine::testing::SceneTest {
protected:
    // The two floats and the two flags stand side by side, so swapped arguments would still
    // compile.
    static AnimatorRandomizer::ValuesData Entry(const char* name, float start, float end,
                                                bool round, bool onStart) {
        AnimatorRandomizer::ValuesData data;
        data.valueName = name;
        data.startValue = start;
        data.endValue = end;
        data.roundValues = round;
        data.randomOnStart = onStart;
        return data;
    }
};

TEST_F(AnimatorRandomizerSceneTest, DrawsIntoTheControllerAndRefusesDuplicatesAndUnknownNames) {
    engine::SceneObject& object = ActiveScene().CreateObject("crowd");
    // Kept inactive until the parameter and the entry exist, because activation is what makes the
    // first draw.
    object.SetActive(false);
    auto& controller = object.AddComponent<engine::AnimationController>();
    controller.AddParameter({"Offset", engine::AnimatorParameterType::Float});
    auto& randomizer = object.AddComponent<AnimatorRandomizer>();
    randomizer.valuesDatas.push_back(Entry("Offset", 2.0f, 4.0f, true, true));
    object.SetActive(true);
    // Rounding leaves only three results in the range 2 to 4: a draw of 2.4, for example, becomes
    // 2.
    const float drawn = controller.GetFloat("Offset");
    EXPECT_TRUE(drawn == 2.0f || drawn == 3.0f || drawn == 4.0f) << drawn;
    // Writes the end of the range itself, so the result is exact and needs no range check.
    randomizer.SetRandomEndValue("Offset");
    EXPECT_FLOAT_EQ(controller.GetFloat("Offset"), 4.0f);
    EXPECT_THROW(randomizer.UpdateRandom("Speed"), KeyNotFoundException);

    engine::SceneObject& twice = ActiveScene().CreateObject("twice");
    // This object stays inactive and the creation hook is called by hand, so the exception arrives
    // right at EXPECT_THROW.
    twice.SetActive(false);
    auto& doubled = twice.AddComponent<AnimatorRandomizer>();
    doubled.valuesDatas.push_back(Entry("Offset", 0, 1, false, false));
    doubled.valuesDatas.push_back(Entry("Offset", 0, 1, false, false));
    EXPECT_THROW(doubled.OnObjectCreated(), Exception);
}

}  // namespace
}  // namespace Quoriel::Application::Testing
