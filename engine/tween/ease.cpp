/*
 * Turns an ease value into its name through a table indexed by the enum's number.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace engine {

const char* EaseName(Ease ease) {
    // Must keep the order of the Ease enum: InOutSine has value 3 and reads names[3]. Values past
    // the table's end give "Unknown".
    static constexpr const char* names[] = {
        "Linear",      "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
        "InOutQuad",   "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",  "OutQuart",
        "InOutQuart",  "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",
        "InOutExpo",   "InCirc",    "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
        "InOutBack",   "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
        "InOutBounce",
    };
    const auto i = static_cast<size_t>(ease);
    return i < std::size(names) ? names[i] : "Unknown";
}

}  // namespace engine
