/*
 * Drives coroutine routines, the clock, the random source and generators through small, countable
 * runs. The routines append to a vector owned by the test, so its contents after each frame show
 * how far a body has come. Routines, time and random numbers are static state, which is why tests
 * reset or seed them before relying on exact values.
 */
#include "engine/core/routine.h"
#include "engine/core/generator.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "support/scene_fixture.h"

namespace engine {
namespace {

using RoutineTest = testing::SceneTest;

struct Host : Component {
    FLOSS_OBJECT(Host, Component, "Tests.Host")
};

// Appends one number per resumption and -1 at its end: with n = 3 it writes 0 at the start, then
// 1, 2 and -1 over three frames. The vector is held by reference across suspensions, so it must
// outlive the routine.
Routine Count(std::vector<int>& out, int n) {
    for (int i = 0; i < n; ++i) {
        out.push_back(i);
        co_await NextFrame{};
    }
    out.push_back(-1);
}

Routine Outer(std::vector<int>& out) {
    out.push_back(100);
    co_await Count(out, 2);
    out.push_back(200);
}

TEST_F(RoutineTest, ResumesOncePerFrameAndStopsWithItsOwner) {
    Host& host = ActiveScene().CreateObject("host").AddComponent<Host>();
    std::vector<int> out;
    host.StartRoutine(Count(out, 3));
    EXPECT_EQ(out, (std::vector<int>{0})) << "runs to its first suspension at once";
    Frame();
    EXPECT_EQ(out, (std::vector<int>{0, 1}));
    Frame();
    Frame();
    EXPECT_EQ(out, (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(Routines::Count(), 0u);

    out.clear();
    host.StartRoutine(Count(out, 5));
    Frame();
    host.Owner().SetActive(false);
    Frame();
    EXPECT_EQ(out, (std::vector<int>{0, 1})) << "deactivation stops the owner's routines";

    out.clear();
    host.Owner().SetActive(true);
    host.StartRoutine(Count(out, 5));
    // Destruction waits for the end of the frame, so the routine gets one more step and writes 1;
    // the second frame shows that nothing follows.
    Destroy(host.Owner());
    Frame();
    Frame();
    EXPECT_EQ(out, (std::vector<int>{0, 1}));
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndFirst) {
    std::vector<int> out;
    RoutineHandle h = Routines::Start(Outer(out), {});
    EXPECT_EQ(out, (std::vector<int>{100, 0}));
    Frame();
    Frame();
    // In the second frame the inner routine ends with -1 and the outer one goes on to 200 without
    // waiting for another frame.
    EXPECT_EQ(out, (std::vector<int>{100, 0, 1, -1, 200}));
    EXPECT_FALSE(Routines::IsRunning(h));
}

Routine Timed(std::vector<float>& out) {
    co_await WaitSeconds{0.5f};
    out.push_back(Time::TimeSinceStart());
    co_await WaitSecondsRealtime{0.5f};
    out.push_back(Time::UnscaledTime());
}

TEST_F(RoutineTest, WaitsFollowScaledOrUnscaledTime) {
    std::vector<float> out;
    Time::SetTimeScale(0.5f);
    Routines::Start(Timed(out), {});
    // The limit of 120 frames lets a wait that never ends fail at the size check instead of
    // hanging the test.
    for (int i = 0; i < 120 && out.size() < 2; ++i) {
        Frame(0.1f);
    }
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0], 0.5f, 1e-4f);  // scaled: 10 frames of 0.05 s
    EXPECT_NEAR(out[1], 1.5f, 1e-4f);  // then 5 frames of unscaled 0.1 s after 1.0 s
}

Routine Failing() {
    // Suspending first moves the throw out of Start and into the next frame's resumption.
    co_await NextFrame{};
    throw std::runtime_error("bad step");
}

TEST_F(RoutineTest, AnErrorEndsTheRoutineAndIsReported) {
    Log::ResetUnhandledCount();
    LogCapture log;
    RoutineHandle h = Routines::Start(Failing(), {});
    Frame();
    EXPECT_FALSE(Routines::IsRunning(h));
    EXPECT_EQ(Log::UnhandledCount(), 1);
    EXPECT_TRUE(log.Contains("bad step"));
    Log::ResetUnhandledCount();
}

TEST(TimeTest, FixedStepsComeOutOfAnAccumulator) {
    Time::Reset();
    auto steps = [](float dt) {
        Time::BeginFrame(dt);
        int n = 0;
        while (Time::NextFixedStep()) {
            ++n;
            EXPECT_FLOAT_EQ(Time::DeltaTime(), Time::FixedDeltaTime());
        }
        Time::EndFixedSteps();
        return n;
    };
    EXPECT_EQ(steps(1.0f / 60.0f), 1);
    EXPECT_EQ(steps(1.0f / 30.0f), 2);
    EXPECT_EQ(steps(1.0f / 120.0f), 0);
    // The 1/120 s left over from the call before adds up with this one to a full step of 1/60 s.
    EXPECT_EQ(steps(1.0f / 120.0f), 1);
    EXPECT_EQ(steps(10.0f), Time::kDefaultMaximumFixedSteps) << "a stall is capped";
    Time::SetTimeScale(0.5f);
    // Half of 1/60 s is too little for a step, so the 0 also shows that the stall's 10 s left no
    // backlog.
    EXPECT_EQ(steps(1.0f / 60.0f), 0);
    EXPECT_EQ(steps(1.0f / 60.0f), 1);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.5f / 60.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 60.0f);
    EXPECT_EQ(Time::FrameCount(), 7);
    Time::Reset();
}

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
    Random::InitState(42);
    std::vector<float> first;
    for (int i = 0; i < 100; ++i) {
        first.push_back(Random::Value());
    }
    Random::InitState(42);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(Random::Value(), first[i]);
    }
    int seen[3] = {};
    for (int i = 0; i < 3000; ++i) {
        float f = Random::Range(-2.0f, 3.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LE(f, 3.0f);
        // The integer range leaves out its upper bound, while the float range above is allowed to
        // reach it.
        int k = Random::Range(0, 3);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 3);
        ++seen[k];
    }
    for (int count : seen) {
        // 3000 draws over three values average 1000 each; 800 leaves room for chance, and the seed
        // makes the outcome repeat.
        EXPECT_GT(count, 800);
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

Generator<int> CountTo(int n, int& steps) {
    for (int i = 0; i < n; ++i) {
        // Counted before the yield, so steps tells how many values the body has been asked for.
        ++steps;
        co_yield i;
    }
}

TEST(GeneratorTest, YieldsLazilyOnceAndKeepsItsPosition) {
    int steps = 0;
    Generator<int> g = CountTo(4, steps);
    EXPECT_EQ(steps, 0) << "nothing runs before the first step";
    int value = -1;
    ASSERT_TRUE(g.Next(value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(steps, 1);
    std::vector<int> rest;
    for (int v : g) {
        rest.push_back(v);
    }
    EXPECT_EQ(rest, (std::vector<int>{1, 2, 3})) << "a walk continues where the last one stopped";
    EXPECT_FALSE(g.Next(value));
    EXPECT_EQ(steps, 4);
}

}  // namespace
}  // namespace engine
