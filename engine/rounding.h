#pragma once

#include <cstdint>

namespace tollvane {

// Nearest integer, halves to the even neighbour.
std::int16_t RoundHalfEven(float value);

}  // namespace tollvane
