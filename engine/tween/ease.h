#pragma once

#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Overshoot of the back eases; amplitude and period of the elastic ones. kEaseDefault in their
// place picks the ease's own default.
inline constexpr float kEaseDefault = -1.0f;
inline constexpr float kDefaultOvershoot = 1.70158f;
inline constexpr float kDefaultElasticAmplitude = 1.0f;
inline constexpr float kDefaultElasticPeriod = 0.3f;

// Eased fraction for a linear fraction t in [0, 1]. Every ease maps 0 to 0 and 1 to 1; back and
// elastic eases leave [0, 1] in between. `overshootOrAmplitude` is the back eases' overshoot and
// the elastic eases' amplitude (values below 1 count as 1 there); `period` is the elastic
// period. Negative values (kEaseDefault) and a zero period take the defaults; other eases
// ignore both.
float Evaluate(Ease ease, float t, float overshootOrAmplitude = kEaseDefault, float period = 0.0f);

// The ease's name as written in code ("InOutSine"), for logs and settings files.
const char* EaseName(Ease ease);

}  // namespace engine
