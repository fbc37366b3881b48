#include "engine/core/time.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

int StepsOf(float dt) {
    Time::BeginFrame(dt);
    int steps = 0;
    while (Time::NextFixedStep()) {
        ++steps;
    }
    Time::EndFixedSteps();
    return steps;
}

// A long frame catches up at most the cap of fixed steps and drops the rest, so the frame after
// it is not slower still; frames within the cap catch up fully.
TEST(FixedStepTest, CatchUpAfterALongFrameIsCapped) {
    struct Case {
        float timeScale;
        float dt;
        int steps;
    };
    const Case cases[] = {{1.0f, 1.0f / 60.0f, 1},
                          {1.0f, 0.1f, 6},
                          {1.0f, 0.3f, Time::kDefaultMaximumFixedSteps},
                          {4.0f, 0.1f, Time::kDefaultMaximumFixedSteps}};
    for (const Case& c : cases) {
        Time::Reset();
        Time::SetTimeScale(c.timeScale);
        EXPECT_EQ(StepsOf(c.dt), c.steps) << c.dt << " s at time scale " << c.timeScale;
        // The dropped time is not owed to the next frame.
        Time::SetTimeScale(1.0f);
        EXPECT_EQ(StepsOf(1.0f / 60.0f), 1) << c.dt << " s at time scale " << c.timeScale;
    }
    Time::Reset();
    Time::SetMaximumFixedSteps(20);
    EXPECT_EQ(StepsOf(0.3f), 18);
    Time::Reset();
    EXPECT_EQ(Time::MaximumFixedSteps(), Time::kDefaultMaximumFixedSteps);
}

}  // namespace
}  // namespace engine
