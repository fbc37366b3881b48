#include "engine/core/curve.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(CurveTest, EvaluatesEachInterpolationAndHoldsTheEnds) {
    using I = Curve::Interpolation;
    // Keys given out of order are sorted.
    const std::vector<Keyframe> keys = {{2, 0, 0, 0}, {0, 1, 0, 0}, {1, 3, 0, 0}};
    struct Case {
        I interpolation;
        float time;
        float value;
    };
    // Linear at 1.25 is 3 - 0.25 * 3 = 2.25. Constant keeps the left key's value until the next
    // key's exact time. Smooth with flat tangents weighs by 3t² - 2t³, which is 0.15625 at t =
    // 0.25, on a rise of 2.
    const Case cases[] = {
        {I::Linear, -1, 1},
        {I::Linear, 0, 1},
        {I::Linear, 0.5f, 2},
        {I::Linear, 1, 3},
        {I::Linear, 1.25f, 2.25f},
        {I::Linear, 5, 0},
        {I::Constant, 0.99f, 1},
        {I::Constant, 1, 3},
        {I::Constant, 1.5f, 3},
        {I::Smooth, 0.5f, 2},
        {I::Smooth, 0.25f, 1 + 2 * 0.15625f},
        {I::Smooth, 2, 0},
    };
    for (const Case& c : cases) {
        const Curve curve(keys, c.interpolation);
        EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-5)
            << "interpolation " << static_cast<int>(c.interpolation) << " at " << c.time;
    }
    EXPECT_EQ(Curve().Evaluate(3), 0.0f);
    EXPECT_EQ(Curve({{4, 7, 0, 0}}).Evaluate(0), 7.0f);
}

// Keys at the same time (a step) keep the order they were given in, as they are sorted.
TEST(CurveTest, KeysAtTheSameTimeKeepTheirOrder) {
    const Curve curve({{1, 5, 0, 0}, {2, 1, 0, 0}, {0, 0, 0, 0}, {1, 9, 0, 0}, {1, 7, 0, 0}});
    std::vector<float> values;
    for (const Keyframe& key : curve.Keys()) {
        values.push_back(key.value);
    }
    EXPECT_EQ(values, (std::vector<float>{0, 5, 9, 7, 1}));
}

TEST(CurveTest, SmoothSegmentsFollowTheTangents) {
    // Tangents equal to the slope make a smooth segment a straight line.
    const Curve line = Curve::Line(0, 1, 300, 0);
    // Without an interpolation argument the curve is smooth and uses its tangents.
    Curve smooth({{0, 1, -1.0f / 300, -1.0f / 300}, {300, 0, -1.0f / 300, -1.0f / 300}});
    for (float d : {0.0f, 30.0f, 150.0f, 299.0f}) {
        EXPECT_NEAR(line.Evaluate(d), 1 - d / 300, 1e-5);
        EXPECT_NEAR(smooth.Evaluate(d), 1 - d / 300, 1e-5);
    }
    // A steep leaving tangent overshoots early in the segment.
    Curve overshoot({{0, 0, 0, 10}, {1, 1, 0, 0}});
    // The tangent alone adds 10 * 0.147 at 0.3, so the value is about 1.69.
    EXPECT_GT(overshoot.Evaluate(0.3f), 1.0f);
    EXPECT_FLOAT_EQ(line.StartTime(), 0);
    EXPECT_FLOAT_EQ(line.EndTime(), 300);
}

}  // namespace
}  // namespace engine
