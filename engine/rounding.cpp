/*
 * Rounds to the nearest integer, with halves going to the even one: 2.5 gives 2 and 3.5 gives 4.
 */
#include "engine/rounding.h"

#include <cmath>

namespace tollvane {

std::int16_t RoundHalfEven(float value) {
    const float lower = std::floor(value);
    const float fraction = value - lower;
    const auto whole = static_cast<std::int16_t>(lower);
    // -0.5 floors to -1 with a fraction of 0.5, and -1 is odd, so the result is 0.
    if (fraction > 0.5f || (fraction == 0.5f && whole % 2 != 0)) {
        return static_cast<std::int16_t>(whole + 1);
    }
    return whole;
}

}  // namespace tollvane
