/*
 * Compares the easing curves with closed-form values. One parameterised suite checks chosen points
 * inside the curves, and another sweeps a range of enumerators to check both ends. Two plain tests
 * cover the midpoint of the symmetric curves and the optional overshoot argument of Evaluate.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct EasePoint {
    Ease ease;
    float t;
    float expected;
};

class EaseAtKnownPoints : public ::testing::TestWithParam<EasePoint> {};

TEST_P(EaseAtKnownPoints, MatchesTheFormula) {
    const EasePoint& p = GetParam();
    EXPECT_NEAR(Evaluate(p.ease, p.t), p.expected, 1e-5f) << EaseName(p.ease) << " at " << p.t;
}

// Out curves mirror In curves as 1 - in(1 - t): InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2, so
// OutCirc at 0.4 is 0.8. The first half of an InOut curve is the In curve at double speed and half
// height: InOutQuad at 0.25 is 0.5² / 2 = 0.125.
INSTANTIATE_TEST_SUITE_P(
    Eases, EaseAtKnownPoints,
    ::testing::Values(
        EasePoint{Ease::Linear, 0.3f, 0.3f},
        EasePoint{Ease::InSine, 0.5f, 1.0f - std::cos(kPi / 4.0f)},
        EasePoint{Ease::OutSine, 0.5f, std::sin(kPi / 4.0f)},
        EasePoint{Ease::InOutSine, 0.25f, (1.0f - std::cos(kPi / 4.0f)) / 2.0f},
        EasePoint{Ease::InOutSine, 0.5f, 0.5f},
        EasePoint{Ease::InOutSine, 0.75f, 1.0f - (1.0f - std::cos(kPi / 4.0f)) / 2.0f},
        EasePoint{Ease::InQuad, 0.5f, 0.25f}, EasePoint{Ease::OutQuad, 0.5f, 0.75f},
        EasePoint{Ease::InOutQuad, 0.25f, 0.125f}, EasePoint{Ease::InOutQuad, 0.75f, 0.875f},
        EasePoint{Ease::InCubic, 0.5f, 0.125f}, EasePoint{Ease::OutCubic, 0.5f, 0.875f},
        EasePoint{Ease::InQuart, 0.5f, 0.0625f}, EasePoint{Ease::OutQuart, 0.5f, 0.9375f},
        EasePoint{Ease::InQuint, 0.5f, 0.03125f}, EasePoint{Ease::OutQuint, 0.5f, 0.96875f},
        EasePoint{Ease::InExpo, 0.5f, 0.03125f}, EasePoint{Ease::OutExpo, 0.5f, 0.96875f},
        EasePoint{Ease::InCirc, 0.6f, 0.2f}, EasePoint{Ease::OutCirc, 0.4f, 0.8f},
        // t² ((s + 1) t − s) with the standard overshoot: dips below zero first.
        EasePoint{Ease::InBack, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
        EasePoint{Ease::OutBack, 0.5f, 1.0f - 0.25f * (2.70158f * 0.5f - 1.70158f)},
        EasePoint{Ease::OutBounce, 0.5f, 7.5625f * std::pow(0.5f - 1.5f / 2.75f, 2.0f) + 0.75f},
        EasePoint{Ease::InBounce, 0.5f,
                  1.0f - (7.5625f * std::pow(0.5f - 1.5f / 2.75f, 2.0f) + 0.75f)},
        // 2^(10(t−1)) sin((t − 1 − p/4) 2π / p) at t = 0.5, p = 0.3, negated.
        EasePoint{Ease::InElastic, 0.5f,
                  -std::pow(2.0f, -5.0f) * std::sin((-0.5f - 0.075f) * 2.0f * kPi / 0.3f)}));

class EaseEnds : public ::testing::TestWithParam<int> {};

TEST_P(EaseEnds, StartsAtZeroAndEndsAtOne) {
    const auto ease = static_cast<Ease>(GetParam());
    // The bare exponential 2^(10(t - 1)) is still about 0.00098 at t = 0, well outside this
    // tolerance, so such a curve has to reach its ends exactly.
    EXPECT_NEAR(Evaluate(ease, 0.0f), 0.0f, 1e-6f) << EaseName(ease);
    EXPECT_NEAR(Evaluate(ease, 1.0f), 1.0f, 1e-6f) << EaseName(ease);
}

// Range leaves out its end value, hence the + 1. The sweep relies on consecutive enumerators, and
// one placed after InOutBounce would not be covered.
INSTANTIATE_TEST_SUITE_P(Eases, EaseEnds,
                         ::testing::Range(static_cast<int>(Ease::Linear),
                                          static_cast<int>(Ease::InOutBounce) + 1));

TEST(EaseTest, SymmetricInOutEasesMeetHalfwayAtAHalf) {
    for (Ease e :
         {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
          Ease::InOutExpo, Ease::InOutCirc, Ease::InOutBack, Ease::InOutBounce}) {
        EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-5f) << EaseName(e);
    }
}

TEST(EaseTest, OvershootShapesTheBackEases) {
    // No overshoot turns InBack into a plain cubic.
    EXPECT_NEAR(Evaluate(Ease::InBack, 0.5f, 0.0f), 0.125f, 1e-6f);
    // At t = 0.2 an overshoot of 3 gives 0.04 * (4 * 0.2 - 3) = -0.088, while the default of
    // 1.70158 gives about -0.046, so the larger value dips further.
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f, 3.0f), Evaluate(Ease::InBack, 0.2f));
}

}  // namespace
}  // namespace engine
