/*
 * Declares the sound synthesizers; each returns one stream of 16-bit samples at kSampleRate.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace tollvane::assetgen {

inline constexpr int kSampleRate = 44100;

std::vector<std::int16_t> SynthChime();
std::vector<std::int16_t> SynthDeal();
std::vector<std::int16_t> SynthApplause();

}  // namespace tollvane::assetgen
